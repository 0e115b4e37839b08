#include "outputrouter.h"

#include "snapcastfeed.h"
#include "systemvolume.h"

#include <QMetaObject>

using namespace Qt::Literals::StringLiterals;

OutputRouter::OutputRouter(QString dataDir, SystemVolume systemVolume, QObject* parent)
    : QObject(parent), m_dataDir(std::move(dataDir)), m_systemVolume(std::move(systemVolume)),
      m_snapserverConf(AudioOutputSettings::defaultSnapserverConf()),
      m_feed(std::make_unique<SnapcastFeed>())
{
    if (!m_systemVolume)
        m_systemVolume = [](int v) {
            SetSystemVolume(v);
        };
    m_status = statusText();
}

OutputRouter::~OutputRouter()
{
    m_feed->stop();
}

void OutputRouter::load()
{
    const AudioOutputSettings previous = m_settings;
    m_settings = AudioOutputSettings::read(m_dataDir);
    const bool feedNeeded = m_settings.kind == AudioOutputSettings::Kind::Broadcast;
    QString host;
    quint16 port = 0;
    const bool addressOk = AudioOutputSettings::splitStream(m_settings.stream, host, port);
    if (!feedNeeded || !addressOk) {
        m_feed->setWanted(false);
        m_connected = false;
    } else if (m_feed->isRunning() && previous.stream == m_settings.stream) {
        m_feed->setWanted(true);
    } else {
        m_connected = false;
        // The handler runs on the feed's thread; the change is taken up on this one (a call
        // queued to a router that has gone meanwhile is dropped by Qt).
        m_feed->start(host, port, [this](bool) {
            QMetaObject::invokeMethod(this, &OutputRouter::onConnection, Qt::QueuedConnection);
        });
    }
    update();
}

bool OutputRouter::apply(const AudioOutputSettings& settings)
{
    if (!settings.write(m_dataDir))
        return false;
    load();
    return true;
}

void OutputRouter::onConnection()
{
    // Read afresh: a late report from a feed that was stopped or moved meanwhile is stale.
    m_connected = m_feed->isRunning() && m_feed->isWanted() && m_feed->isConnected();
    update();
}

bool OutputRouter::broadcasting() const
{
    return m_settings.kind == AudioOutputSettings::Kind::Broadcast && m_connected;
}

AudioRoute OutputRouter::route()
{
    AudioRoute r;
    if (broadcasting())
        r.pcmPath = m_feed->beginItem();
    // No FIFO (a full runtime folder): this item plays here.
    if (r.pcmPath.isEmpty())
        r.device = m_settings.device.toUtf8();
    return r;
}

void OutputRouter::cut()
{
    if (m_feed->isRunning())
        m_feed->cut();
}

void OutputRouter::setVolume(int volume)
{
    m_volume = qBound(0, volume, 65535);
    m_feed->setVolume(m_volume);
    if (!broadcasting())
        m_systemVolume(m_volume);
}

void OutputRouter::setStreamVolume(int volume)
{
    m_feed->setVolume(qBound(0, volume, 65535));
}

int OutputRouter::leadMs() const
{
    return broadcasting() ? qMax(0, m_settings.effectiveLatencyMs(m_snapserverConf) - kLeadTrimMs)
                          : 0;
}

QString OutputRouter::statusText() const
{
    if (m_settings.kind == AudioOutputSettings::Kind::Broadcast && !m_connected)
        return u"全校广播不可用，已改为本机播放"_s;
    return u"声音输出："_s + AudioOutputSettings::kindText(m_settings.kind);
}

void OutputRouter::update()
{
    const bool now = broadcasting();
    if (m_wasBroadcasting && !now) {
        // What plays from here on is heard on this computer, at the task's volume.
        if (m_volume >= 0)
            m_systemVolume(m_volume);
        emit broadcastLost();
    }
    m_wasBroadcasting = now;
    const QString status = statusText();
    if (status != m_status) {
        m_status = status;
        emit statusChanged(status);
    }
    const int lead = leadMs();
    if (lead != m_lead) {
        m_lead = lead;
        emit leadChanged(lead);
    }
}
