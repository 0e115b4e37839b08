#pragma once

#include "datasession.h"
#include "dialogunits.h"
#include "formstretch.h"
#include "hiddencontrols.h"

#include <QWidget>

#include <functional>
#include <memory>

class BackupCommands;
class Clock;
class NextAction;
class CWMPPlayer4;
class HolidayImportCommand;
class HolidayPanel;
class OptionBoxes;
class OutputRouter;
class PlaybackController;
class PlaybackPanel;
class PlaybackPortAdapter;
class PlayRecord;
class RecordingPlayer;
class RecordingPort;
class PowerOffRequester;
class Scheduler;
class SchedulerTimers;
class ScreenSaverInhibitor;
class ShellCommands;
class SystemPanel;
class TaskCommands;
class TaskEditor;
class TaskListPanel;
class TimerFacility;
class UserPrompts;
class ViewToolTips;

// What the view runs on. Every member left empty gets the real thing: the wall clock, Qt
// timers, logind's power-off, the real message boxes. Tests pass simulated time and answers.
struct ViewEnvironment
{
    QString dataDir;
    const Clock* clock = nullptr;
    TimerFacility* timers = nullptr;
    PowerOffRequester* power = nullptr;
    UserPrompts* prompts = nullptr;
    // The loaded data of dataDir; the view makes its own when none is given.
    DataSession* session = nullptr;
    // Directories searched for "skin.qss".
    QStringList skinDirectories;
};

// The main form: every control of the window, the task and holiday tables, the scheduler and
// the playback of the whole program. The control groups live in panels of their own; the view
// creates them, brings them to life in OnInitialUpdate() and routes commands to them.
class CTavoletView final : public QWidget
{
    Q_OBJECT
public:
    explicit CTavoletView(ViewEnvironment environment, QWidget* parent = nullptr);
    ~CTavoletView() override;

    // Once, after the frame has created the view: restores every state and starts the scheduler.
    void OnInitialUpdate();
    // Reads again everything OnInitialUpdate() read from the data folder (tasks, holidays,
    // make-up workdays, options, shutdown time), after an import or another program changed
    // the files. The lists follow, and the scheduler works on what was reloaded from its
    // next second.
    void reloadData();
    DataSession& session() const { return *m_env.session; }

    // Runs a command of the menus, toolbar or form; false when the view has no handler for it.
    bool onCommand(int id);
    bool hasCommand(int id) const;

    const QString& dataDir() const { return m_env.dataDir; }
    const TaskTable& taskTable() const { return m_env.session->tasks(); }
    const HolidayTable& holidayTable() const { return m_env.session->holidays(); }
    TaskListPanel* taskList() const { return m_taskList; }
    HolidayPanel* holidays() const { return m_holidayPanel; }
    SystemPanel* system() const { return m_system; }
    PlaybackPanel* playback() const { return m_playback; }
    PlaybackController& controller() const { return *m_controller; }
    Scheduler& scheduler() const { return *m_scheduler; }
    PlayRecord& playRecord() const { return *m_record; }
    ViewToolTips* toolTips() const { return m_toolTips; }
    ScreenSaverInhibitor* screenSaver() const { return m_screenSaver; }
    const HiddenControls& hiddenControls() const { return m_hidden; }
    OutputRouter& output() const { return *m_output; }
    QString outputStatusText() const;
    // "声音输出…": the dialog, and the choice taken up from the next item.
    void chooseOutput();
    QSize formSize() const;

signals:
    // A text for status pane 0 (for example a refused power-off).
    void statusMessage(const QString& text);
    // What the timetable does next today, for status pane 0 and the tray icon's tip.
    void nextActionChanged(const QString& text);
    // Where the sound goes now, for the status bar.
    void outputStatus(const QString& text);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void createOptionBoxes();
    void setUpTicker();
    void setUpToolTips();
    // What the session reloaded or an edit changed, shown by the controls that show it.
    void showChanged(DataSession::Parts parts);

    ViewEnvironment m_env;
    DialogUnits m_units;
    FormStretch m_stretch;
    std::unique_ptr<DataSession> m_ownSession;
    std::unique_ptr<Clock> m_ownClock;
    std::unique_ptr<TimerFacility> m_ownTimers;
    std::unique_ptr<PowerOffRequester> m_ownPower;
    TaskListPanel* m_taskList;
    HolidayPanel* m_holidayPanel;
    SystemPanel* m_system;
    PlaybackPanel* m_playback;
    HiddenControls m_hidden;
    OptionBoxes* m_options;
    ViewToolTips* m_toolTips;
    ScreenSaverInhibitor* m_screenSaver;
    ShellCommands* m_shell;
    std::unique_ptr<CWMPPlayer4> m_player;
    // Before the controller, which works on the recording player until its own end.
    std::unique_ptr<PlayRecord> m_record;
    std::unique_ptr<RecordingPlayer> m_recordingPlayer;
    OutputRouter* m_output;
    std::unique_ptr<SchedulerTimers> m_timers;
    std::unique_ptr<PlaybackController> m_controller;
    std::unique_ptr<PlaybackPortAdapter> m_port;
    std::unique_ptr<RecordingPort> m_recordingPort;
    std::unique_ptr<Scheduler> m_scheduler;
    std::unique_ptr<NextAction> m_nextAction;
    QString m_nextActionText;
    std::unique_ptr<TaskEditor> m_editor;
    TaskCommands* m_taskCommands;
    std::unique_ptr<BackupCommands> m_backup;
    HolidayImportCommand* m_holidayImport;
};
