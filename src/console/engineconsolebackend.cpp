#include "engineconsolebackend.h"

#include "announcement.h"
#include "clock.h"
#include "datasession.h"
#include "engine.h"
#include "outputrouter.h"
#include "playbackcontroller.h"
#include "playrecord.h"
#include "taskname.h"
#include "webconsole.h"
#include "zonegroups.h"
#include "zones.h"

using namespace Qt::Literals::StringLiterals;

EngineConsoleBackend::EngineConsoleBackend(Engine& engine, QObject* parent)
    : QObject(parent), m_engine(engine)
{
    m_console = new WebConsole(engine.dataDir(), *this, this);
    connect(&engine, &Engine::nextActionChanged, m_console, &WebConsole::notifyChanged);
    connect(&engine, &Engine::outputStatusChanged, m_console, &WebConsole::notifyChanged);
    connect(&engine.playback(), &PlaybackController::currentTaskTextChanged, m_console,
            &WebConsole::notifyChanged);
    connect(&engine, &Engine::emergencyChanged, m_console, &WebConsole::notifyChanged);
    connect(&engine, &Engine::announcementEnded, m_console, &WebConsole::notifyChanged);
    connect(&engine.playback(), &PlaybackController::tickerTextChanged, m_console,
            &WebConsole::notifyChanged);
    // The zones and the rooms' states on 概览.
    connect(&engine.output(), &OutputRouter::zonesChanged, m_console, &WebConsole::notifyChanged);
    connect(&engine.zoneGroups(), &ZoneGroups::roomsChanged, m_console, &WebConsole::notifyChanged);
}

EngineConsoleBackend::~EngineConsoleBackend()
{
    delete m_console;
    m_console = nullptr;
}

void EngineConsoleBackend::start()
{
    m_console->start();
}

DataSession& EngineConsoleBackend::session() const
{
    return m_engine.session();
}

qint64 EngineConsoleBackend::nowMs() const
{
    return m_engine.clock().nowMs();
}

ConsoleBackend::NowPlaying EngineConsoleBackend::nowPlaying() const
{
    const Engine::NowPlaying n = m_engine.nowPlaying();
    return {n.task, n.item, n.positionSecs, n.manual};
}

QString EngineConsoleBackend::nextActionText() const
{
    return m_engine.nextActionText();
}

QString EngineConsoleBackend::outputStatusText() const
{
    return m_engine.outputStatusText();
}

QList<ConsoleBackend::ZoneNow> EngineConsoleBackend::zonesNowPlaying() const
{
    QList<ZoneNow> list;
    for (const Engine::ZonePlaying& z : m_engine.zonesNowPlaying())
        list.append({z.zone, {z.now.task, z.now.item, z.now.positionSecs, z.now.manual}});
    return list;
}

QList<ConsoleBackend::Room> EngineConsoleBackend::rooms() const
{
    QList<Room> list;
    for (const ZoneGroups::Room& r : m_engine.zoneGroups().rooms())
        list.append({r.name, r.zone, r.connected});
    return list;
}

void EngineConsoleBackend::stopCurrent()
{
    m_engine.stopCurrent();
    // What 立即播放 started is the form's own playlist, which the timetable does not hold.
    if (m_engine.playback().playingManually())
        m_engine.playback().StopPlayback();
    m_console->notifyChanged();
}

bool EngineConsoleBackend::playNow(const QString& taskName, QString* reason)
{
    const TaskTable& tasks = m_engine.session().tasks();
    const TaskRecord* found = nullptr;
    for (int i = 0; i < tasks.taskCount(); ++i)
        if (TrimmedTaskName(tasks.at(i).Name) == TrimmedTaskName(taskName))
            found = &tasks.at(i);
    if (!found) {
        *reason = u"没有名为“%1”的任务。"_s.arg(taskName);
        return false;
    }
    // Played as the form's own playlist: a start of the timetable takes over as usual.
    PlaybackController& playback = m_engine.playback();
    playback.LoadTaskPlaylist(found->Name, found->Recurrence);
    playback.manualPlay();
    m_engine.record().add(PlayRecord::TaskStart, found->Name, u"网页：立即播放"_s);
    m_console->notifyChanged();
    return true;
}

quint64 EngineConsoleBackend::announce(const QString& text, const QStringList& zones, bool chime,
                                       int times, QString* reason)
{
    AnnouncementRequest request;
    request.kind = AnnouncementRequest::Kind::Text;
    request.text = text;
    request.zones = zones;
    request.chime = chime;
    request.times = times;
    request.source = AnnouncementWords::FromWeb;
    const quint64 id = m_engine.announce(request, reason);
    m_console->notifyChanged();
    return id;
}

bool EngineConsoleBackend::startEmergency(const QString& text, QString* reason)
{
    AnnouncementRequest request;
    request.kind = AnnouncementRequest::Kind::Text;
    request.text = text;
    request.source = AnnouncementWords::FromWeb;
    return m_engine.startEmergency(request, reason);
}

bool EngineConsoleBackend::stopEmergency()
{
    return m_engine.stopEmergency(AnnouncementWords::FromWeb);
}

bool EngineConsoleBackend::emergencyActive() const
{
    return m_engine.emergencyActive();
}

QStringList EngineConsoleBackend::zoneNames() const
{
    QStringList names;
    for (const Zone& zone : m_engine.output().zones().zones())
        names.append(zone.name);
    return names;
}

void EngineConsoleBackend::record(const QString& kind, const QString& task, const QString& detail)
{
    m_engine.record().add(kind, task, detail);
}
