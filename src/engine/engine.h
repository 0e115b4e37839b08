#pragma once

#include "playerbackend.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <future>
#include <memory>
#include <vector>

class Announcements;
class LiveSound;
struct AnnouncementRequest;
class Clock;
class CWMPPlayer4;
class DataSession;
class MediaPlayer;
class NextAction;
class OutputRouter;
class PlaybackController;
class Performances;
class PlayerPair;
class PlayerWarmUp;
class PlayRecord;
class PowerOffRequester;
class RecordingPlayer;
class RecordingPort;
class Scheduler;
class SchedulerTimers;
class TimerFacility;
class ZoneGroups;

// What the engine runs on. Every member left empty gets the real thing: the wall clock, Qt
// timers, logind's power-off, a session of its own on dataDir, and libmpv's player.
struct EngineEnvironment
{
    QString dataDir;
    const Clock* clock = nullptr;
    TimerFacility* timers = nullptr;
    PowerOffRequester* power = nullptr;
    DataSession* session = nullptr;
    // A player in place of libmpv, for tests where the sound is not what they test; the
    // output router then only keeps the volume.
    MediaPlayer* player = nullptr;
    // The announcements' own player, likewise; default: a libmpv player made at the first
    // announcement, on the same output.
    MediaPlayer* announcementPlayer = nullptr;
    // With zones, the player of each further performance (lane 1, 2, …) when several
    // occasions play at once, likewise; default: a libmpv player (sound only) made when
    // first needed, and kept. With a player seam and none given here, only one plays.
    std::function<MediaPlayer*(int lane)> performerPlayer;
    PlayerOptions playerOptions;
    // Who runs the engine, in the record's start and end lines: "窗口", "无窗口"; none
    // recorded without one (a form under test).
    QString face;
    // Follow what other programs write to the folder from start() on.
    bool followFolder = true;
};

// The timetable and its playback, built once for every face: the data session, the player
// behind the output router, the play record with its recording player, the playback
// controller and the scheduler on its timers. The window, the program without a window and
// the web console show what it tells them and hand it the user's commands. Qt Core only.
class Engine final : public QObject
{
    Q_OBJECT
public:
    explicit Engine(EngineEnvironment environment, QObject* parent = nullptr);
    // stop(), when it has not run yet.
    ~Engine() override;

    // Records the start, loads the data, follows the folder, reads "output.conf" and starts
    // the seconds; then, from the event loop, reads the media libraries in with a silent
    // item of their own, so that the first task of the day starts on time.
    void start();
    // Stops the seconds, stops playback, closes the player and records the end, in that
    // order; once. The program's quit: an emergency running is ended and its rooms given
    // their own volume back first (bounded by ZoneGroups::kQuitGiveBackMs). The engine
    // destroyed without stop() leaves that to the next start, as a killed program does.
    void stop();
    bool running() const { return m_started && !m_stopped; }

    const QString& dataDir() const { return m_env.dataDir; }
    const Clock& clock() const { return *m_env.clock; }
    DataSession& session() const { return *m_env.session; }
    PlayRecord& record() const { return *m_record; }
    OutputRouter& output() const { return *m_output; }
    PlaybackController& playback() const { return *m_controller; }
    Scheduler& scheduler() const { return *m_scheduler; }
    SchedulerTimers& timers() const { return *m_timers; }
    // The zones on the Snapcast side: the rooms, their states, the groups set for the zones.
    ZoneGroups& zoneGroups() const { return *m_zoneGroups; }
    // The occasions playing at once with zones, each on a player and a lane of its own.
    Performances& performances() const { return *m_port; }
    // The libmpv player, for the video area and the device list; null with a player seam.
    CWMPPlayer4* mediaPlayer() const { return m_mpv.get(); }
    // It and the second player beside it, for the transport bar (null with a player seam).
    PlayerPair* playerPair() const { return m_pair.get(); }

    struct NowPlaying
    {
        QString task; // "手动播放" for the form's own playlist
        QString item;
        double positionSecs = 0.0;
        bool manual = false;
    };
    // What is heard now; empty task and item when nothing plays.
    NowPlaying nowPlaying() const;
    // What one zone hears now.
    struct ZonePlaying
    {
        QString zone;
        NowPlaying now; // empty task and item: nothing plays in this zone
    };
    // What every zone hears now, in the zones' order; empty without zones. With the
    // broadcast, each zone hears the occasion that holds it (several play at once); on this
    // computer's output the occasion that holds the speakers plays in the zones its task
    // covers. The form's own playlist plays in every zone.
    QList<ZonePlaying> zonesNowPlaying() const;
    // What the timetable does next today ("下一个：08:00:00 升旗（12 分钟后）").
    QString nextActionText() const { return m_nextActionText; }
    QString outputStatusText() const;

    // "停止当前播放": the announcement playing ends and every occasion under way is
    // dismissed; an emergency broadcast goes on.
    void stopCurrent();

    // Announcements (文字广播, a sound file) and the emergency broadcast, above the timetable.
    Announcements& announcements() const { return *m_announcements; }
    // The announcement's id, or 0 with the reason.
    quint64 announce(const AnnouncementRequest& request, QString* error);
    bool endAnnouncement(const QString& source, quint64 id = 0);
    bool startEmergency(const AnnouncementRequest& request, QString* error);
    bool stopEmergency(const QString& source);
    bool emergencyActive() const;
    // Whether the live voice to these zones would be heard on this computer's own device:
    // the output is this computer's (or the broadcast cannot be reached), or the zones take
    // in the zone of "本机". Such a request needs allowLocal (feedback).
    bool liveHeardHere(const QStringList& zones) const;

signals:
    void nextActionChanged(const QString& text);
    void outputStatusChanged(const QString& text);
    // A word for the user, for example why the power-off did not happen.
    void statusMessage(const QString& text);
    void emergencyChanged(bool active);
    void announcementEnded(quint64 id, const QString& how);

private:
    void showNextAction(qint64 nowSecs);
    void halt(bool giveRoomsBack);
    // The timetable decides per zone while the broadcast is chosen and zones are defined.
    void applyZones();
    struct Performer;
    Performer* makePerformer(int lane);

    // The feed lane of an announcement to some zones (also the live voice's): above every
    // performer's.
    static const int kAnnouncementLane;
    MediaPlayer* announcementPlayer();
    std::unique_ptr<LiveSound> startLive(const AnnouncementRequest& request,
                                         std::function<void(const QString&)> lost, QString* error);
    void raiseForEmergency();
    void restoreAfterEmergency();

    EngineEnvironment m_env;
    std::unique_ptr<Clock> m_ownClock;
    std::unique_ptr<TimerFacility> m_ownTimers;
    std::unique_ptr<PowerOffRequester> m_ownPower;
    std::unique_ptr<DataSession> m_ownSession;
    std::unique_ptr<CWMPPlayer4> m_mpv;
    // The libmpv player and a second one beside it, on which what comes next is prepared.
    std::unique_ptr<PlayerPair> m_pair;
    bool m_routingHeld = false; // the route asked is for the prepared item
    MediaPlayer* m_player = nullptr;
    // Before the controller, which works on the recording player until its own end.
    std::unique_ptr<PlayRecord> m_record;
    std::unique_ptr<RecordingPlayer> m_recordingPlayer;
    std::unique_ptr<OutputRouter> m_output;
    std::unique_ptr<SchedulerTimers> m_timers;
    std::unique_ptr<PlaybackController> m_controller;
    std::unique_ptr<Performances> m_port;
    std::vector<std::unique_ptr<Performer>> m_performers; // lanes 1, 2, …
    std::unique_ptr<CWMPPlayer4> m_announceMpv;
    // The zones of an announcement to some zones, heard on a lane of its own (0: none).
    quint64 m_announceLaneZones = 0;
    std::unique_ptr<Announcements> m_announcements;
    // This computer's mixer as it was before the emergency, read as it is raised.
    std::future<qint64> m_mixerBeforeEmergency;
    int m_volumeBeforeEmergency = -1; // the output's (the broadcast stream's)
    // What an announcement to every zone found and gives back after it.
    bool m_announceVolumeRaised = false;
    int m_volumeBeforeAnnouncement = -1;
    qint64 m_mixerBeforeAnnouncement = -1;
    std::unique_ptr<RecordingPort> m_recordingPort;
    std::unique_ptr<Scheduler> m_scheduler;
    std::unique_ptr<NextAction> m_nextAction;
    std::unique_ptr<ZoneGroups> m_zoneGroups;
    std::unique_ptr<PlayerWarmUp> m_warmUp;
    QString m_nextActionText;
    bool m_started = false;
    bool m_stopped = false;
};
