#include "videowidget.h"

#include "cwmpplayer4.h"
#include "videosurface.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QPalette>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int kDetachDelayMs = 1000;

} // namespace

VideoWidget::VideoWidget(CWMPPlayer4& player, QWidget* parent) : QWidget(parent), m_player(&player)
{
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    m_detachDelay.setSingleShot(true);
    m_detachDelay.setInterval(kDetachDelayMs);
    connect(&m_detachDelay, &QTimer::timeout, this, [this] {
        if (!m_player || !m_player->hasVideo())
            detach();
    });
    connect(&player, &CWMPPlayer4::videoChanged, this, &VideoWidget::follow);
    connect(&player, &CWMPPlayer4::stateChanged, this, &VideoWidget::follow);
    // The surface frees its render context on the same signal; afterwards nothing here may
    // reach the player.
    connect(&player, &CWMPPlayer4::aboutToTerminate, this, [this] {
        m_detachDelay.stop();
        m_player = nullptr;
    });
}

VideoWidget::~VideoWidget()
{
    detach();
}

bool VideoWidget::openGLAvailable()
{
    static const bool available = [] {
        QOpenGLContext context;
        if (!context.create())
            return false;
        QOffscreenSurface surface;
        surface.setFormat(context.format());
        surface.create();
        if (!surface.isValid() || !context.makeCurrent(&surface))
            return false;
        context.doneCurrent();
        return true;
    }();
    return available;
}

void VideoWidget::follow()
{
    if (!m_player)
        return;
    if (!m_player->hasVideo()) {
        if (m_surface && !m_detachDelay.isActive())
            m_detachDelay.start();
        return;
    }
    m_detachDelay.stop();
    if (!m_surface)
        attach();
}

void VideoWidget::attach()
{
    // Without OpenGL the item plays on without a picture.
    if (!openGLAvailable())
        return;
    auto* surface = new VideoSurface(*m_player);
    m_surface = surface;
    connect(surface, &VideoSurface::renderContextReady, this, [this] {
        if (m_player && m_player->hasVideo())
            m_player->setVideoOutput(true);
    });
    // The container owns the surface and destroys it with itself.
    m_container = QWidget::createWindowContainer(surface, this);
    m_container->setObjectName(u"videoSurface"_s);
    layout()->addWidget(m_container);
    m_container->show();
}

void VideoWidget::detach()
{
    m_detachDelay.stop();
    if (!m_container)
        return;
    delete m_container;
    m_container = nullptr;
    m_surface = nullptr;
}
