#include "videosurface.h"

#include "cwmpplayer4.h"

#include <QMetaObject>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <mpv/render_gl.h>

namespace {

void* procAddress(void*, const char* name)
{
    QOpenGLContext* context = QOpenGLContext::currentContext();
    return context ? reinterpret_cast<void*>(context->getProcAddress(name)) : nullptr;
}

} // namespace

VideoSurface::VideoSurface(CWMPPlayer4& player)
    : QOpenGLWindow(QOpenGLWindow::NoPartialUpdate), m_player(&player)
{
    // The render context must go before the player's core does.
    connect(&player, &CWMPPlayer4::aboutToTerminate, this, [this] {
        freeRenderContext();
        m_player = nullptr;
    });
}

VideoSurface::~VideoSurface()
{
    // QOpenGLWindow destroys its context after this destructor.
    freeRenderContext();
}

void VideoSurface::initializeGL()
{
    if (!m_player || !m_player->handle() || m_render)
        return;
    mpv_opengl_init_params gl{procAddress, nullptr};
    char api[] = MPV_RENDER_API_TYPE_OPENGL;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_API_TYPE, api},
        {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &gl},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    if (mpv_render_context_create(&m_render, m_player->handle(), params) < 0) {
        m_render = nullptr;
        return;
    }
    // Called on one of mpv's threads whenever a new frame is due: only queue a repaint.
    mpv_render_context_set_update_callback(
        m_render,
        [](void* self) {
            auto* surface = static_cast<VideoSurface*>(self);
            QMetaObject::invokeMethod(
                surface, [surface] { surface->update(); }, Qt::QueuedConnection);
        },
        this);
    QMetaObject::invokeMethod(this, &VideoSurface::renderContextReady, Qt::QueuedConnection);
}

void VideoSurface::paintGL()
{
    QOpenGLFunctions* gl = context()->functions();
    gl->glClearColor(0.0F, 0.0F, 0.0F, 1.0F);
    gl->glClear(GL_COLOR_BUFFER_BIT);
    if (!m_render)
        return;
    const qreal ratio = devicePixelRatio();
    mpv_opengl_fbo fbo{static_cast<int>(defaultFramebufferObject()),
                       static_cast<int>(width() * ratio), static_cast<int>(height() * ratio), 0};
    int flipY = 1;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_OPENGL_FBO, &fbo},
        {MPV_RENDER_PARAM_FLIP_Y, &flipY},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    mpv_render_context_render(m_render, params);
}

void VideoSurface::freeRenderContext()
{
    if (!m_render)
        return;
    // The output must let go of the context first, and the context is freed while current.
    if (m_player)
        m_player->setVideoOutput(false);
    const bool current = context() != nullptr;
    if (current)
        makeCurrent();
    mpv_render_context_free(m_render);
    m_render = nullptr;
    if (current)
        doneCurrent();
}
