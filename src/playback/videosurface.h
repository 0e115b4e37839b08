#pragma once

#include <QOpenGLWindow>

class CWMPPlayer4;
struct mpv_render_context;

// The video picture drawn through libmpv's render API into a window of its own. It lives
// inside a window container, so only this window is composed through OpenGL and the rest of
// the form stays raster-painted.
class VideoSurface final : public QOpenGLWindow
{
    Q_OBJECT
public:
    explicit VideoSurface(CWMPPlayer4& player);
    ~VideoSurface() override;

    bool hasRenderContext() const { return m_render != nullptr; }

signals:
    // The render context exists: the player may now send its picture here.
    void renderContextReady();

protected:
    void initializeGL() override;
    void paintGL() override;

private:
    void freeRenderContext();

    CWMPPlayer4* m_player;
    mpv_render_context* m_render = nullptr;
};
