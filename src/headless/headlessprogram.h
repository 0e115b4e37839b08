#pragma once

#include <QString>

#include <memory>

class CWMPPlayer4;
class DataSession;
class LogindPowerOff;
class MemoryPlaybackForm;
class OutputRouter;
class PlaybackController;
class PlaybackPortAdapter;
class PlayRecord;
class RecordingPlayer;
class RecordingPort;
class PlayerWarmUp;
class QtTimerFacility;
class Scheduler;
class SchedulerTimers;
class SystemClock;

// The timetable and its playback without a window: the data folder's session, the scheduler
// on the wall clock, the player into the sound server, the power-off through logind. It needs
// no display server, only the event loop of a QCoreApplication.
class HeadlessProgram final
{
public:
    explicit HeadlessProgram(QString dataDir);
    // Stops the seconds and closes the player.
    ~HeadlessProgram();

    // Loads the data, starts the scheduler and follows outside changes to the files.
    void start();
    DataSession& session() const { return *m_session; }
    PlayRecord& playRecord() const { return *m_record; }

private:
    QString m_dataDir;
    std::unique_ptr<SystemClock> m_clock;
    std::unique_ptr<QtTimerFacility> m_qtTimers;
    std::unique_ptr<LogindPowerOff> m_power;
    std::unique_ptr<DataSession> m_session;
    // Where each item's sound goes ("output.conf"); outlives the player that asks it.
    std::unique_ptr<OutputRouter> m_output;
    std::unique_ptr<CWMPPlayer4> m_player;
    // Before the controller, which works on the recording player until its own end.
    std::unique_ptr<PlayRecord> m_record;
    std::unique_ptr<RecordingPlayer> m_recordingPlayer;
    std::unique_ptr<SchedulerTimers> m_timers;
    std::unique_ptr<MemoryPlaybackForm> m_form;
    std::unique_ptr<PlaybackController> m_controller;
    std::unique_ptr<PlaybackPortAdapter> m_port;
    std::unique_ptr<RecordingPort> m_recordingPort;
    std::unique_ptr<Scheduler> m_scheduler;
    std::unique_ptr<PlayerWarmUp> m_warmUp;
};

// `tavolet --headless`: holds the data folder as the window does (a second program on the
// same folder does not start), runs until SIGTERM or SIGINT, reloads on SIGHUP. Returns the
// exit status: 0 after a stop by signal, 3 when another program holds the folder.
int runHeadless(int argc, char* argv[]);
