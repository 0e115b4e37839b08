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
class Engine;
class EngineConsoleBackend;
class MediaPlayer;
class HolidayImportCommand;
class HolidayPanel;
class OptionBoxes;
class PlaybackController;
class PlaybackPanel;
class PlayRecord;
class OutputRouter;
class PowerOffRequester;
class Scheduler;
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
    // A player in place of libmpv, where the sound is not what a test looks at.
    MediaPlayer* player = nullptr;
    // The window program itself: its start and end go into the play record ("窗口"), and
    // what other programs write to the folder is followed from the first read on.
    QString face;
    bool followFolder = false;
    // Directories searched for "skin.qss".
    QStringList skinDirectories;
};

// The main form: every control of the window, a face on the engine that plays the timetable.
// The control groups live in panels of their own; the view creates them, brings them to life
// in OnInitialUpdate() and routes commands to them.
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
    Engine& engine() const { return *m_engine; }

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
    PlaybackController& controller() const;
    Scheduler& scheduler() const;
    PlayRecord& playRecord() const;
    ViewToolTips* toolTips() const { return m_toolTips; }
    ScreenSaverInhibitor* screenSaver() const { return m_screenSaver; }
    const HiddenControls& hiddenControls() const { return m_hidden; }
    OutputRouter& output() const;
    QString outputStatusText() const;
    // "声音输出…": the dialog, and the choice taken up from the next item.
    void chooseOutput();
    void editZones();
    void setUpConsole();
    QSize formSize() const;
    // The message when no program opens the help document at `path`.
    static QString helpNotOpenedMessage(const QString& path);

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
    void warnOfUnstorablePlaylists();
    void helpNotOpened(const QString& path);
    void setUpTicker();
    void setUpToolTips();
    // What the session reloaded or an edit changed, shown by the controls that show it.
    void showChanged(DataSession::Parts parts);

    ViewEnvironment m_env;
    DialogUnits m_units;
    FormStretch m_stretch;
    std::unique_ptr<DataSession> m_ownSession;
    TaskListPanel* m_taskList;
    HolidayPanel* m_holidayPanel;
    SystemPanel* m_system;
    PlaybackPanel* m_playback;
    HiddenControls m_hidden;
    OptionBoxes* m_options;
    ViewToolTips* m_toolTips;
    ScreenSaverInhibitor* m_screenSaver;
    ShellCommands* m_shell;
    std::unique_ptr<Engine> m_engine;
    // The web console on the engine; goes before it.
    std::unique_ptr<EngineConsoleBackend> m_console;
    std::unique_ptr<TaskEditor> m_editor;
    TaskCommands* m_taskCommands;
    std::unique_ptr<BackupCommands> m_backup;
    HolidayImportCommand* m_holidayImport;
};
