#include "transportbar.h"

#include "cwmpplayer4.h"
#include "playerpair.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QStyle>
#include <QToolButton>

#include <limits>

using namespace Qt::Literals::StringLiterals;

TransportBar::TransportBar(CWMPPlayer4& player, QWidget* parent)
    : TransportBar(player, nullptr, parent)
{}

TransportBar::TransportBar(PlayerPair& pair, QWidget* parent)
    : TransportBar(pair.playing(), &pair, parent)
{}

TransportBar::TransportBar(CWMPPlayer4& player, PlayerPair* pair, QWidget* parent)
    : QWidget(parent), m_pair(pair), m_playPause(new QToolButton(this)),
      m_stop(new QToolButton(this)), m_seek(new QSlider(Qt::Horizontal, this)),
      m_time(new QLabel(this))
{
    m_playPause->setObjectName(u"playPause"_s);
    m_stop->setObjectName(u"stop"_s);
    m_seek->setObjectName(u"seek"_s);
    m_time->setObjectName(u"time"_s);
    m_stop->setIcon(style()->standardIcon(QStyle::SP_MediaStop));
    m_stop->setToolTip(u"停止"_s);
    m_seek->setRange(0, 0);
    m_seek->setTracking(false);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_playPause);
    layout->addWidget(m_stop);
    layout->addWidget(m_seek, 1);
    layout->addWidget(m_time);

    connect(m_playPause, &QToolButton::clicked, this,
            [this] { m_player->setPaused(!m_player->isPaused()); });
    // The pair's own close also drops what it wrote ahead behind the item.
    connect(m_stop, &QToolButton::clicked, this, [this] {
        if (m_pair)
            m_pair->close();
        else
            m_player->close();
    });
    // Only the user's own moves seek: a drag when it is released, clicks and keys at once.
    connect(m_seek, &QSlider::sliderReleased, this,
            [this] { m_player->seek(m_seek->sliderPosition()); });
    connect(m_seek, &QSlider::actionTriggered, this, [this](int action) {
        if (action != QAbstractSlider::SliderMove)
            m_player->seek(m_seek->sliderPosition());
    });
    if (m_pair)
        connect(m_pair, &PlayerPair::playingChanged, this, [this] { follow(m_pair->playing()); });
    follow(player);
}

void TransportBar::follow(CWMPPlayer4& player)
{
    disconnect(m_stateChanged);
    disconnect(m_positionChanged);
    m_player = &player;
    m_stateChanged = connect(m_player, &CWMPPlayer4::stateChanged, this, &TransportBar::refresh);
    m_positionChanged =
        connect(m_player, &CWMPPlayer4::positionChanged, this, &TransportBar::showPosition);
    refresh();
}

void TransportBar::refresh()
{
    const bool playing = m_player->isOpen() && !m_player->isPaused();
    m_playPause->setIcon(
        style()->standardIcon(playing ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
    m_playPause->setToolTip(playing ? u"暂停"_s : u"播放"_s);
    m_playPause->setEnabled(m_player->isOpen());
    m_stop->setEnabled(m_player->isOpen());
    m_seek->setEnabled(m_player->isOpen() && m_player->duration() > 0.0);
    showPosition(m_player->currentPosition());
}

namespace {

// Whole seconds for the slider and the time text. A broken file may report any duration
// (NaN, negative, or beyond what an int holds); the bar shows it bounded instead.
int wholeSeconds(double secs)
{
    if (!(secs > 0.0))
        return 0;
    return secs >= std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                                   : static_cast<int>(secs);
}

} // namespace

void TransportBar::showPosition(double secs)
{
    const double total = m_player->isOpen() ? m_player->duration() : 0.0;
    if (!m_seek->isSliderDown()) {
        const QSignalBlocker block(m_seek);
        m_seek->setRange(0, wholeSeconds(total));
        m_seek->setValue(wholeSeconds(secs));
    }
    m_time->setText(timeText(secs) + u" / "_s + timeText(total));
}

QString TransportBar::timeText(double secs)
{
    const int whole = wholeSeconds(secs);
    const QString minutes = QString::number(whole / 60).rightJustified(2, u'0');
    return minutes + u':' + QString::number(whole % 60).rightJustified(2, u'0');
}
