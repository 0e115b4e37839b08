#include "playerarea.h"

#include "cwmpplayer4.h"
#include "playerpair.h"
#include "transportbar.h"
#include "videowidget.h"

#include <QPalette>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

PlayerArea::PlayerArea(CWMPPlayer4& player, QWidget* parent)
    : PlayerArea(player, new TransportBar(player), parent)
{}

PlayerArea::PlayerArea(PlayerPair& pair, QWidget* parent)
    : PlayerArea(pair.primary(), new TransportBar(pair), parent)
{}

PlayerArea::PlayerArea(CWMPPlayer4& player, TransportBar* transport, QWidget* parent)
    : QWidget(parent), m_transport(transport)
{
    m_transport->setParent(this);
    setObjectName(u"playerArea"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QWidget* picture = nullptr;
    if (player.backend() == PlayerBackend::Video) {
        m_video = new VideoWidget(player, this);
        picture = m_video;
    } else {
        // A player without video output still shows the black area the form expects.
        picture = new QWidget(this);
        picture->setAutoFillBackground(true);
        QPalette black = picture->palette();
        black.setColor(QPalette::Window, Qt::black);
        picture->setPalette(black);
    }
    picture->setObjectName(u"videoArea"_s);
    layout->addWidget(picture, 1);
    layout->addWidget(m_transport);
}
