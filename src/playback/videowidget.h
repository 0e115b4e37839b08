#pragma once

#include <QTimer>
#include <QWidget>

class CWMPPlayer4;
class VideoSurface;

// The player's picture place: a plain black widget. Only while the open item has video (and
// the platform can make an OpenGL context) does it hold an OpenGL surface for the picture;
// idle and audio-only items need no OpenGL at all.
class VideoWidget final : public QWidget
{
    Q_OBJECT
public:
    explicit VideoWidget(CWMPPlayer4& player, QWidget* parent = nullptr);
    ~VideoWidget() override;

    // The OpenGL surface, while there is one.
    VideoSurface* surface() const { return m_surface; }

    // Whether this platform can make an OpenGL context at all (not so offscreen).
    static bool openGLAvailable();

private:
    void follow();
    void attach();
    void detach();

    CWMPPlayer4* m_player;
    VideoSurface* m_surface = nullptr;
    QWidget* m_container = nullptr;
    // Between two video items of a playlist the surface is kept instead of re-created.
    QTimer m_detachDelay;
};
