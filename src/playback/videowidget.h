#pragma once

#include <QOpenGLWidget>

class CWMPPlayer4;
struct mpv_render_context;

// The video picture of the player, drawn through libmpv's render API into this widget.
// Audio-only items leave it black.
class VideoWidget final : public QOpenGLWidget
{
    Q_OBJECT
public:
    explicit VideoWidget(CWMPPlayer4& player, QWidget* parent = nullptr);
    ~VideoWidget() override;

    bool hasRenderContext() const { return m_render != nullptr; }

protected:
    void initializeGL() override;
    void paintGL() override;

private:
    void freeRenderContext();

    CWMPPlayer4* m_player;
    mpv_render_context* m_render = nullptr;
    QMetaObject::Connection m_contextGone;
};
