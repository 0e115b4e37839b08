#include "engine.h"

#include "announcements.h"
#include "clock.h"
#include "cwmpplayer4.h"
#include "datasession.h"
#include "logindpoweroff.h"
#include "nextaction.h"
#include "outputrouter.h"
#include "performances.h"
#include "playbackcontroller.h"
#include "playerpair.h"
#include "playerwarmup.h"
#include "playrecord.h"
#include "qttimerfacility.h"
#include "recordingplayer.h"
#include "recordingport.h"
#include "scheduler.h"
#include "schedulertimers.h"
#include "snapcastfeed.h"
#include "systemvolume.h"
#include "zonecover.h"
#include "zonegroups.h"

#include <QDir>
#include <QTimer>

#include <cstdlib>
#include <utility>

using namespace Qt::Literals::StringLiterals;

const int Engine::kAnnouncementLane = SnapcastFeed::kMaxLanes - 1;
static_assert(SnapcastFeed::kMaxLanes - 1 >= Performances::kMaxPerformers);

struct Engine::Performer
{
    std::unique_ptr<CWMPPlayer4> mpv;
    std::unique_ptr<RecordingPlayer> recording;
    std::unique_ptr<QtTimerFacility> timers;
    std::unique_ptr<PlaybackController> controller;
};

Engine::Engine(EngineEnvironment environment, QObject* parent)
    : QObject(parent), m_env(std::move(environment))
{
    if (!m_env.clock)
        m_env.clock = (m_ownClock = std::make_unique<SystemClock>()).get();
    if (!m_env.timers)
        m_env.timers = (m_ownTimers = std::make_unique<QtTimerFacility>()).get();
    if (!m_env.power)
        m_env.power = (m_ownPower = std::make_unique<LogindPowerOff>()).get();
    if (!m_env.session)
        m_env.session = (m_ownSession = std::make_unique<DataSession>(m_env.dataDir)).get();
    DataSession& session = *m_env.session;
    const QString& dir = m_env.dataDir;

    m_player = m_env.player;
    if (!m_player) {
        m_mpv = std::make_unique<CWMPPlayer4>(m_env.playerOptions);
        // The second player is made when something is first prepared beside the first. It
        // plays sound only: the video area shows the first.
        PlayerOptions second = m_env.playerOptions;
        if (second.backend == PlayerBackend::Video)
            second.backend = PlayerBackend::SoundServer;
        m_pair = std::make_unique<PlayerPair>(
            *m_mpv, [second] { return std::make_unique<CWMPPlayer4>(second); });
        m_player = m_pair.get();
    }
    m_timers = std::make_unique<SchedulerTimers>(*m_env.clock, *m_env.timers);
    // Each entry carries the second it belongs to, also when seconds are handled in a burst.
    m_record = std::make_unique<PlayRecord>(dir, [this, clock = m_env.clock] {
        return m_timers ? m_timers->momentMs() : clock->nowMs();
    });
    m_recordingPlayer = std::make_unique<RecordingPlayer>(*m_player, *m_record);
    // The output of every item, its volume, and the lead of the seconds for a broadcast.
    m_output = std::make_unique<OutputRouter>(dir);
    if (m_pair) {
        PlayerPair::Routes routes;
        // With zones the window's performance is lane 0 of the feed, following its zones;
        // the form's own playlist is heard everywhere.
        routes.route = [this](RouteUse use) {
            m_routingHeld = use == RouteUse::Held;
            const QString task =
                m_routingHeld ? m_controller->preparedTaskName() : m_controller->openingTaskName();
            const AudioRoute route = m_port && m_port->zoned() && !m_controller->playingManually()
                                         ? m_output->routeLane(0, task, use)
                                         : m_output->route(use);
            m_routingHeld = false;
            return route;
        };
        routes.broadcasting = [this] {
            return m_output->broadcasting();
        };
        routes.cut = [this](const QByteArray& path) {
            m_output->cutItem(path);
        };
        routes.release = [this](const QByteArray& path) {
            m_output->releaseItem(path);
        };
        routes.heardSecs = [this](const QByteArray& path) {
            return m_output->heardSecs(path);
        };
        m_pair->setRoutes(std::move(routes));
        connect(m_output.get(), &OutputRouter::broadcastLost, m_pair.get(),
                &PlayerPair::rerouteCurrent);
    }
    connect(m_output.get(), &OutputRouter::leadChanged, this,
            [this](int ms) { m_timers->setLeadMs(ms); });
    connect(m_output.get(), &OutputRouter::statusChanged, this, &Engine::outputStatusChanged);
    // The broadcast lost or back, a damaged "output.conf": in the record as well.
    connect(m_output.get(), &OutputRouter::statusChanged, this,
            [this](const QString& text) { m_record->add(PlayRecord::OutputChanged, {}, text); });
    PlaybackController::Hooks hooks;
    hooks.setSystemVolume = [this](qint64 v) {
        m_output->setVolume(static_cast<int>(v));
    };
    m_controller = std::make_unique<PlaybackController>(*m_recordingPlayer, *m_timers, dir, hooks);
    // Each broadcast item goes to the zones its task covers; the form's own playlist everywhere.
    m_output->setTaskProvider([this] {
        if (m_routingHeld)
            return m_controller->preparedTaskName();
        return m_controller->playingManually() ? QString() : m_controller->openingTaskName();
    });
    // A task's playlist as the session loaded it: no file is read at the start second.
    m_controller->setPlaylistSource(
        [&session](const QString& taskName) { return session.playlist(taskName); });
    Performances::Hooks performing;
    performing.make = [this](int lane) {
        Performer* p = makePerformer(lane);
        return p ? Performances::Performer{p->controller.get(), p->recording.get()}
                 : Performances::Performer{};
    };
    performing.setLaneZones = [this](int lane, quint64 zones) {
        m_output->setLaneZones(lane, zones);
    };
    performing.setTask = [this](int lane, const QString& task) {
        if (lane == 0)
            m_recordingPlayer->setTask(task);
        else if (lane <= int(m_performers.size()))
            m_performers[size_t(lane - 1)]->recording->setTask(task);
    };
    m_port = std::make_unique<Performances>(*m_controller, *m_recordingPlayer, performing);
    // Announcements stand between the timetable and its playback: while one is on, what the
    // timetable plays is cut and kept, and given back after it.
    Announcements::Hooks announceHooks;
    announceHooks.raiseForEmergency = [this] {
        raiseForEmergency();
    };
    announceHooks.restoreAfterEmergency = [this] {
        restoreAfterEmergency();
    };
    // The volume it found is given back after it: this computer's mixer (the person's own
    // setting, when the sound is heard here) and the broadcast stream's.
    announceHooks.setVolume = [this](int v) {
        if (!m_announceVolumeRaised) {
            m_announceVolumeRaised = true;
            m_volumeBeforeAnnouncement = m_output->volume();
            m_mixerBeforeAnnouncement = m_output->broadcasting() ? -1 : GetSystemVolume();
        }
        m_output->setVolume(v);
    };
    announceHooks.restoreVolume = [this] {
        if (!std::exchange(m_announceVolumeRaised, false))
            return;
        m_output->restoreVolume(m_volumeBeforeAnnouncement);
        if (m_mixerBeforeAnnouncement >= 0)
            SetSystemVolume(m_mixerBeforeAnnouncement);
    };
    announceHooks.zoneKnown = [this](const QString& zone) {
        return m_output->zones().indexOf(zone) >= 0;
    };
    // With zones in use an announcement to some zones takes only those, and is heard on a
    // lane of its own: the music's volume and the other zones stay as they are.
    announceHooks.zoneMask = [this](const QStringList& names) {
        const ZoneSet& zones = m_output->zones();
        if (m_output->settings().kind != AudioOutputSettings::Kind::Broadcast || zones.isEmpty() ||
            names.contains(ZoneSet::kWholeCampus))
            return kEveryZone;
        quint64 mask = 0;
        for (const QString& name : names) {
            const int z = zones.indexOf(name);
            if (z >= 0 && z < 63)
                mask |= quint64(1) << z;
        }
        return mask ? mask : kEveryZone;
    };
    announceHooks.setOwnLane = [this](quint64 zones) {
        m_announceLaneZones = zones;
        m_output->setLaneVolume(kAnnouncementLane, Announcements::kAnnouncementVolume);
        m_output->setLaneZones(kAnnouncementLane, zones);
    };
    announceHooks.nowMs = [clock = m_env.clock] {
        return clock->nowMs();
    };
    announceHooks.startLive = [this](const AnnouncementRequest& request,
                                     Announcements::Hooks::LostHandler lost, QString* error) {
        return startLive(request, std::move(lost), error);
    };
    m_announcements = std::make_unique<Announcements>(
        *m_port, [this] { return announcementPlayer(); }, *m_record, announceHooks);
    connect(m_announcements.get(), &Announcements::announcementEnded, this,
            &Engine::announcementEnded);
    m_recordingPort =
        std::make_unique<RecordingPort>(*m_announcements, *m_record, m_recordingPlayer.get());
    m_scheduler = std::make_unique<Scheduler>(*m_timers, session.tasks(), session.holidays(),
                                              session, *m_recordingPort, *m_env.power);
    m_scheduler->setStatusReporter([this](const QString& message) {
        m_record->add(PlayRecord::PowerOffRefused, {}, message);
        emit statusMessage(message);
    });
    // An occasion an edit or another program makes under way is taken up at once.
    connect(&session, &DataSession::changed, this, [this](DataSession::Parts parts) {
        if (parts & DataSession::Tasks)
            m_scheduler->tasksChanged();
        // Once the seconds have told the next bell, it follows an edit at once, not at the
        // next second.
        if (!m_nextActionText.isEmpty() && !m_stopped)
            showNextAction(m_env.clock->nowSecs());
    });
    // The scheduled shutdown waits for the emergency broadcast's end.
    m_scheduler->setPowerOffHold([this] { return m_announcements->emergencyActive(); });
    connect(m_announcements.get(), &Announcements::emergencyChanged, this, [this](bool active) {
        emit emergencyChanged(active);
        if (!active)
            m_scheduler->releaseHeldPowerOff();
    });
    // The zones' groups follow the zones and the broadcast's server; a start whose zones
    // have rooms that are not connected says which, in the record and the status bar.
    m_zoneGroups = std::make_unique<ZoneGroups>();
    connect(m_output.get(), &OutputRouter::zonesChanged, this, [this] {
        m_zoneGroups->setZones(m_output->zones());
        applyZones();
    });
    // Another output chosen: the zones apply to the broadcast only.
    connect(m_output.get(), &OutputRouter::statusChanged, this, [this] { applyZones(); });
    connect(m_output.get(), &OutputRouter::itemRouted, this, [this](const QString& task) {
        if (task.isEmpty() || m_output->zones().isEmpty())
            return;
        const QStringList missing = m_zoneGroups->missingRooms(task);
        if (missing.isEmpty())
            return;
        const QString text = u"未连接："_s + missing.join(u'、');
        m_record->add(PlayRecord::OutputChanged, task, text);
        emit statusMessage(text);
    });
    // The rooms raised for the emergency broadcast and given back after it, in the record.
    connect(m_zoneGroups.get(), &ZoneGroups::roomsRaised, this, [this](const QStringList& rooms) {
        m_record->add(PlayRecord::OutputChanged, u"紧急广播"_s,
                      u"房间音量调到 100%，原为：%1"_s.arg(rooms.join(u'、')));
    });
    connect(m_zoneGroups.get(), &ZoneGroups::roomsRestored, this,
            [this](const QStringList& rooms, bool fromLastRun) {
                m_record->add(PlayRecord::OutputChanged, u"紧急广播"_s,
                              (fromLastRun ? u"房间音量已还原（程序上次在紧急广播中退出）：%1"_s
                                           : u"房间音量已还原：%1"_s)
                                  .arg(rooms.join(u'、')));
            });
    // The rooms' own settings during the emergency, also on disk: a program killed meanwhile
    // gives them back at its next start.
    if (!m_env.dataDir.isEmpty())
        m_zoneGroups->setStateFile(QDir(m_env.dataDir).filePath(u"emergency-rooms.json"_s));
    m_nextAction = std::make_unique<NextAction>(session.tasks(), session.holidays(), session);
    m_scheduler->setSecondListener([this](qint64 s) { showNextAction(s); });
}

Engine::Performer* Engine::makePerformer(int lane)
{
    if (lane != int(m_performers.size()) + 1)
        return nullptr;
    auto p = std::make_unique<Performer>();
    MediaPlayer* player = m_env.performerPlayer ? m_env.performerPlayer(lane) : nullptr;
    if (!player && !m_env.player) {
        PlayerOptions options = m_env.playerOptions;
        options.backend = PlayerBackend::SoundServer;
        p->mpv = std::make_unique<CWMPPlayer4>(options);
        p->mpv->setRouteProvider(
            [this, lane] {
                return m_output->routeLane(
                    lane, m_performers[size_t(lane - 1)]->controller->openingTaskName());
            },
            [this, lane] { m_output->cutLane(lane); });
        p->mpv->setHeardSecsProvider([this, lane] { return m_output->laneHeardSecs(lane); });
        player = p->mpv.get();
    }
    if (!player)
        return nullptr;
    p->recording = std::make_unique<RecordingPlayer>(*player, *m_record);
    // Its own timers: the 3-second check of a player that reports nothing.
    p->timers = std::make_unique<QtTimerFacility>();
    PlaybackController::Hooks hooks;
    hooks.setSystemVolume = [this, lane](qint64 v) {
        m_output->setLaneVolume(lane, static_cast<int>(v));
    };
    p->controller =
        std::make_unique<PlaybackController>(*p->recording, *p->timers, m_env.dataDir, hooks);
    DataSession& session = *m_env.session;
    p->controller->setPlaylistSource(
        [&session](const QString& taskName) { return session.playlist(taskName); });
    m_performers.push_back(std::move(p));
    return m_performers.back().get();
}

void Engine::applyZones()
{
    const ZoneSet& zones = m_output->zones();
    if (m_output->settings().kind != AudioOutputSettings::Kind::Broadcast || zones.isEmpty()) {
        m_scheduler->setZones(0, {});
        return;
    }
    m_scheduler->setZones(decidedZones(zones),
                          [zones](const QString& task) { return zoneCover(zones, task); });
}

void Engine::showNextAction(qint64 nowSecs)
{
    const QString text = m_nextAction->textAt(nowSecs);
    if (text != m_nextActionText)
        emit nextActionChanged(m_nextActionText = text);
}

Engine::~Engine()
{
    halt(false);
}

void Engine::start()
{
    if (m_started)
        return;
    m_started = true;
    std::srand(static_cast<unsigned>(m_env.clock->nowSecs()));
    if (!m_env.face.isEmpty())
        m_record->add(PlayRecord::ProgramStart, {}, m_env.face);
    m_env.session->load();
    if (m_env.followFolder)
        m_env.session->followFolder(DataFolderWatcher::optionsFromEnvironment());
    m_output->load();
    m_zoneGroups->setZones(m_output->zones());
    applyZones();
    if (m_output->settings().kind == AudioOutputSettings::Kind::Broadcast) {
        QString host;
        quint16 port = 0;
        if (AudioOutputSettings::splitStream(m_output->settings().control, host, port))
            m_zoneGroups->setServer(host, port);
    }
    if (!m_output->settingsProblem().isEmpty())
        m_record->add(PlayRecord::OutputChanged, {}, m_output->statusText());
    m_scheduler->start();
    if (m_mpv) {
        // The announcements' player is made now, not at the first announcement: an
        // emergency is heard within its bound the first time too.
        announcementPlayer();
        m_warmUp = std::make_unique<PlayerWarmUp>();
        QTimer::singleShot(0, m_warmUp.get(), &PlayerWarmUp::start);
    }
}

void Engine::stop()
{
    halt(true);
}

void Engine::halt(bool giveRoomsBack)
{
    if (!m_started || m_stopped)
        return;
    m_stopped = true;
    m_timers->stopSeconds();
    // An emergency running: its rooms get their own volume back before the program goes
    // (within a bound: a server that does not answer leaves them to the next start).
    const bool emergency = m_announcements->stopEmergency({});
    m_announcements->endAnnouncement({});
    if (emergency && giveRoomsBack)
        m_zoneGroups->waitGivenBack(ZoneGroups::kQuitGiveBackMs);
    m_recordingPort->stopPlayback();
    m_player->dropPrepared();
    m_player->close();
    if (!m_env.face.isEmpty())
        m_record->add(PlayRecord::ProgramEnd, {}, m_env.face);
}

Engine::NowPlaying Engine::nowPlaying() const
{
    NowPlaying now;
    const double position = m_player->currentPosition();
    if (position <= 0.0)
        return now;
    now.manual = m_controller->playingManually();
    now.task = now.manual ? u"手动播放"_s : m_controller->currentTaskName();
    now.item = m_controller->currentItem();
    now.positionSecs = position;
    return now;
}

QList<Engine::ZonePlaying> Engine::zonesNowPlaying() const
{
    const ZoneSet& zones = m_output->zones();
    const NowPlaying now = nowPlaying();
    if (m_port->zoned() && !now.manual) {
        // Each zone hears the performance of the occasion that holds it.
        QList<ZonePlaying> list;
        const QList<Performances::Playing> playing = m_port->playing();
        for (int i = 0; i < zones.zones().size(); ++i) {
            NowPlaying heard;
            for (const Performances::Playing& p : playing) {
                if ((p.zones & (quint64(1) << i)) && p.positionSecs > 0.0) {
                    heard.task = p.task;
                    heard.item = p.item;
                    heard.positionSecs = p.positionSecs;
                }
            }
            list.append({zones.zones().at(i).name, heard});
        }
        return list;
    }
    QList<int> covered;
    if (now.manual) {
        for (int i = 0; i < zones.zones().size(); ++i)
            covered.append(i);
    } else if (!now.task.isEmpty()) {
        covered = zones.coveredZones(now.task);
    }
    QList<ZonePlaying> list;
    for (int i = 0; i < zones.zones().size(); ++i)
        list.append({zones.zones().at(i).name, covered.contains(i) ? now : NowPlaying{}});
    return list;
}

QString Engine::outputStatusText() const
{
    return m_output->statusText();
}

void Engine::stopCurrent()
{
    m_announcements->endAnnouncement(m_env.face);
    m_scheduler->dismissAll();
}

MediaPlayer* Engine::announcementPlayer()
{
    if (m_env.announcementPlayer)
        return m_env.announcementPlayer;
    if (!m_announceMpv) {
        m_announceMpv = std::make_unique<CWMPPlayer4>(m_env.playerOptions);
        m_announceMpv->setRouteProvider(
            [this] {
                return m_announceLaneZones
                           ? m_output->routeLane(kAnnouncementLane, {})
                           : m_output->routeToZones(m_announcements->currentZones());
            },
            [this] {
                if (m_announceLaneZones)
                    m_output->cutLane(kAnnouncementLane);
                else
                    m_output->cut();
            });
    }
    return m_announceMpv.get();
}

quint64 Engine::announce(const AnnouncementRequest& request, QString* error)
{
    return m_announcements->announce(request, error);
}

bool Engine::endAnnouncement(const QString& source, quint64 id)
{
    return m_announcements->endAnnouncement(source, id);
}

bool Engine::startEmergency(const AnnouncementRequest& request, QString* error)
{
    return m_announcements->startEmergency(request, error);
}

bool Engine::stopEmergency(const QString& source)
{
    return m_announcements->stopEmergency(source);
}

bool Engine::emergencyActive() const
{
    return m_announcements->emergencyActive();
}

void Engine::raiseForEmergency()
{
    // Every room at full loudness (muted or turned-down ones raised) and this computer's
    // mixer, given back after it. The mixer on a thread of its own: opening it costs round
    // trips to the sound server that the alarm's first sound does not wait for.
    if (m_zoneGroups)
        m_zoneGroups->setEmergency(true);
    m_volumeBeforeEmergency = m_output->volume();
    if (m_output->broadcasting())
        m_output->setVolume(65535);
    else
        m_output->setStreamVolume(65535);
    m_mixerBeforeEmergency =
        std::async(std::launch::async, [] { return ExchangeSystemVolume(65535); });
}

void Engine::restoreAfterEmergency()
{
    if (m_zoneGroups)
        m_zoneGroups->setEmergency(false);
    m_output->restoreVolume(m_volumeBeforeEmergency);
    if (!m_mixerBeforeEmergency.valid())
        return;
    const qint64 before = m_mixerBeforeEmergency.get();
    if (before >= 0)
        SetSystemVolume(before);
}
