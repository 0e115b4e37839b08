#include "outputrouter.h"

#include "localzoneoutput.h"
#include "snapcastfeed.h"
#include "systemvolume.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaObject>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

OutputRouter::OutputRouter(QString dataDir, SystemVolume systemVolume, QObject* parent)
    : QObject(parent), m_dataDir(std::move(dataDir)), m_systemVolume(std::move(systemVolume)),
      m_local(std::make_unique<LocalZoneOutput>()), m_feed(std::make_unique<SnapcastFeed>())
{
    m_feed->setStreamTap([local = m_local.get()](const char* data, qsizetype bytes, qint64 at) {
        local->push(data, bytes, at);
    });
    if (!m_systemVolume)
        m_systemVolume = [](int v) {
            SetSystemVolume(v);
        };
    m_serverConfig.path = AudioOutputSettings::defaultSnapserverConf();
    m_status = statusText();
    m_zoneWatch = new QTimer(this);
    m_zoneWatch->setInterval(1000);
    connect(m_zoneWatch, &QTimer::timeout, this, &OutputRouter::checkZoneFiles);
}

void OutputRouter::loadZones()
{
    QString problem;
    m_zones = ZoneSet::read(m_dataDir, &problem);
    if (!problem.isEmpty())
        qWarning("tavolet: %s", qPrintable(problem));
    for (int z = 0; z < int(m_zones.zones().size()); ++z)
        m_feed->setZoneVolume(z, m_zones.zones()[z].volume);
    m_feed->setTapZone(m_zones.indexOf(m_zones.localZone()));
}

// The local zone's sound plays here only while the rooms hear the broadcast: without it,
// every item plays here as it always has.
void OutputRouter::updateLocalZone()
{
    m_local->setDevice(m_settings.device);
    m_local->setDelayMs(m_settings.effectiveLatencyMs(m_serverConfig.path));
    m_local->setActive(broadcasting() && m_zones.indexOf(m_zones.localZone()) >= 0);
}

// Size and time of both files: a change by the window, the command line or another computer.
void OutputRouter::checkZoneFiles()
{
    QString stamp;
    for (const QString& name : {ZoneSet::fileName(), ZoneSet::assignmentsFileName()}) {
        const QFileInfo info(QDir(m_dataDir).filePath(name));
        stamp += QString::number(info.size()) + u':' +
                 QString::number(info.lastModified().toMSecsSinceEpoch()) + u';';
    }
    if (stamp == m_zoneStamp)
        return;
    m_zoneStamp = stamp;
    const QList<quint16> before = zonePorts();
    loadZones();
    // Another count of zones needs other sources: the feed starts again with them.
    if (zonePorts() != before && m_feed->isRunning())
        load();
    updateLocalZone();
    emit zonesChanged();
}

QList<quint16> OutputRouter::zonePorts() const
{
    QList<quint16> ports;
    QString host;
    quint16 port = 0;
    if (!AudioOutputSettings::splitStream(m_settings.stream, host, port))
        return ports;
    for (int z = 0; z < int(m_zones.zones().size()) && port + 1 + z <= 65535; ++z)
        ports.append(quint16(port + 1 + z));
    return ports;
}

QStringList OutputRouter::zoneSourceLines(int zones) const
{
    QStringList lines;
    QString host;
    quint16 port = 0;
    if (!AudioOutputSettings::splitStream(m_settings.stream, host, port))
        return lines;
    lines << u"source = tcp://%1:%2?name=%3&mode=server"_s.arg(host).arg(port).arg(
        ZoneSet::mainStream());
    for (int z = 0; z < zones && port + 1 + z <= 65535; ++z)
        lines << u"source = tcp://%1:%2?name=%3&mode=server"_s.arg(host)
                     .arg(port + 1 + z)
                     .arg(ZoneSet::streamOf(z));
    return lines;
}

void OutputRouter::setSnapserverConf(const QString& path)
{
    m_fixedConfig = true;
    m_serverConfig.path = path;
    m_serverConfig.origin = u"指定的文件"_s;
    m_serverConfig.bufferMs = AudioOutputSettings::snapserverBufferMs(path);
    update();
}

void OutputRouter::locateConfig()
{
    if (m_fixedConfig || m_settings.kind != AudioOutputSettings::Kind::Broadcast)
        return;
    m_serverConfig = AudioOutputSettings::locateServerConfig(m_settings.stream);
}

QString OutputRouter::latencyText() const
{
    const int ms = m_settings.effectiveLatencyMs(m_serverConfig.path);
    if (m_settings.latencyMs >= 0)
        return u"广播延迟 %1 毫秒（声音输出中设定）"_s.arg(ms);
    const QString from = m_serverConfig.bufferMs >= 0
                             ? u"snapserver 配置 %1 的 buffer"_s.arg(m_serverConfig.path)
                             : u"%1 未设 buffer，按 snapserver 默认值"_s.arg(m_serverConfig.path);
    return u"广播延迟 %1 毫秒（%2，来自%3）"_s.arg(ms).arg(from, m_serverConfig.origin);
}

OutputRouter::~OutputRouter()
{
    m_feed->stop();
    m_local->setActive(false);
}

void OutputRouter::load()
{
    const AudioOutputSettings previous = m_settings;
    m_settings = AudioOutputSettings::read(m_dataDir, &m_problem);
    if (!m_problem.isEmpty())
        qWarning("tavolet: %s", qPrintable(m_problem));
    locateConfig();
    const QList<quint16> portsBefore = zonePorts();
    loadZones();
    m_zoneWatch->start();
    const bool feedNeeded = m_settings.kind == AudioOutputSettings::Kind::Broadcast;
    QString host;
    quint16 port = 0;
    const bool addressOk = AudioOutputSettings::splitStream(m_settings.stream, host, port);
    if (!feedNeeded || !addressOk) {
        m_feed->setWanted(false);
        m_connected = false;
    } else if (m_feed->isRunning() && previous.stream == m_settings.stream &&
               zonePorts() == portsBefore) {
        m_feed->setWanted(true);
    } else {
        m_connected = false;
        m_feed->setZonePorts(zonePorts());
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
    // The server may have been started again with another configuration.
    if (m_connected)
        locateConfig();
    update();
}

bool OutputRouter::broadcasting() const
{
    return m_settings.kind == AudioOutputSettings::Kind::Broadcast && m_connected;
}

AudioRoute OutputRouter::route(RouteUse use)
{
    const QString task = m_taskOf ? m_taskOf() : QString();
    quint64 streams = SnapcastFeed::kEveryStream;
    if (broadcasting() && !m_zones.isEmpty() && !task.isEmpty() && !m_zones.coversEveryZone(task)) {
        streams = 0;
        for (int z : m_zones.coveredZones(task))
            streams |= quint64(1) << z;
    }
    return routeTo(streams, task, use);
}

AudioRoute OutputRouter::routeToZones(const QStringList& zones)
{
    quint64 streams = SnapcastFeed::kEveryStream;
    if (!m_zones.isEmpty() && !zones.isEmpty() && !zones.contains(ZoneSet::kWholeCampus)) {
        streams = 0;
        for (const QString& zone : zones) {
            const int z = m_zones.indexOf(zone);
            if (z >= 0)
                streams |= quint64(1) << z;
        }
    }
    return routeTo(streams, {});
}

AudioRoute OutputRouter::routeTo(quint64 streams, const QString& task, RouteUse use)
{
    AudioRoute r;
    if (broadcasting()) {
        r.pcmPath = m_feed->beginItem(streams, use);
        if (!r.pcmPath.isEmpty())
            emit itemRouted(task);
    }
    m_itemBroadcast = !r.pcmPath.isEmpty();
    // No FIFO (a full runtime folder): this item plays here.
    if (r.pcmPath.isEmpty())
        r.device = m_settings.device.toUtf8();
    return r;
}

AudioRoute OutputRouter::routeLane(int lane, const QString& task, RouteUse use)
{
    if (lane < 0 || lane >= SnapcastFeed::kMaxLanes || lane >= 64)
        return routeTo(SnapcastFeed::kEveryStream, task, use);
    AudioRoute r;
    const bool intoFeed = broadcasting() || (lane > 0 && m_feed->isRunning());
    if (intoFeed) {
        r.pcmPath = m_feed->beginLaneItem(lane, use);
        if (!r.pcmPath.isEmpty() && broadcasting())
            emit itemRouted(task);
    }
    const quint64 bit = quint64(1) << lane;
    m_laneBroadcast = r.pcmPath.isEmpty() ? m_laneBroadcast & ~bit : m_laneBroadcast | bit;
    if (lane == 0)
        m_itemBroadcast = !r.pcmPath.isEmpty();
    if (r.pcmPath.isEmpty())
        r.device = m_settings.device.toUtf8();
    return r;
}

void OutputRouter::cutLane(int lane)
{
    if (m_feed->isRunning())
        m_feed->cutLane(lane);
}

double OutputRouter::laneHeardSecs(int lane) const
{
    if (lane < 0 || lane >= 64 || !(m_laneBroadcast & (quint64(1) << lane)))
        return -1;
    return m_feed->newestLaneItemSecs(lane);
}

void OutputRouter::setLaneZones(int lane, quint64 zones)
{
    m_feed->setLaneStreams(lane, zones);
}

void OutputRouter::setLaneVolume(int lane, int volume)
{
    if (lane > 0)
        m_feed->setLaneVolume(lane, qBound(0, volume, 65535));
}

void OutputRouter::cut()
{
    if (m_feed->isRunning())
        m_feed->cut();
}

void OutputRouter::cutItem(const QByteArray& pcmPath)
{
    if (m_feed->isRunning())
        m_feed->cutItem(pcmPath);
}

void OutputRouter::releaseItem(const QByteArray& pcmPath)
{
    m_feed->releaseItem(pcmPath);
}

double OutputRouter::heardSecs(const QByteArray& pcmPath) const
{
    return m_feed->itemSecs(pcmPath);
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

void OutputRouter::restoreVolume(int volume)
{
    m_volume = volume < 0 ? -1 : qBound(0, volume, 65535);
    m_feed->setVolume(m_volume < 0 ? 65535 : m_volume);
}

double OutputRouter::heardSecs() const
{
    return m_itemBroadcast ? m_feed->newestItemSecs() : -1;
}

int OutputRouter::leadMs() const
{
    return broadcasting()
               ? qMax(0, m_settings.effectiveLatencyMs(m_serverConfig.path) - kLeadTrimMs)
               : 0;
}

QString OutputRouter::statusText() const
{
    QString text;
    if (m_settings.kind == AudioOutputSettings::Kind::Broadcast && !m_connected)
        text = m_feed->isRunning() && !m_feed->hasAnswered()
                   ? u"声音输出：全校广播 (Snapcast)，正在连接…"_s
                   : u"全校广播不可用，已改为本机播放"_s;
    else
        text = u"声音输出："_s + AudioOutputSettings::kindText(m_settings.kind);
    if (!m_problem.isEmpty())
        text += u"（%1，已按默认设置）"_s.arg(m_problem);
    return text;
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
    updateLocalZone();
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
