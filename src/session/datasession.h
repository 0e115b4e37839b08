#pragma once

#include "datafolderwatcher.h"
#include "holidaytable.h"
#include "schedulerformstate.h"
#include "taskrecord.h"
#include "zones.h"

#include <QHash>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

struct SaveFailure;

// The data of one data folder as the running program holds it: the tasks with their
// playlists, the holidays and make-up workdays, the options of "复选控制.ini" and the
// shutdown time. The window's panels, the scheduler, the playback and the headless program
// all work on this one copy. It loads the files, reloads them when another program changed
// them (telling its listeners only what really changed), and offers every edit as a narrow
// operation that saves first and changes the copy only once the file holds the change; each
// edit is told in one change notice. No widget: Qt Core only.
class DataSession final : public QObject, public SchedulerFormState
{
    Q_OBJECT
public:
    enum Part
    {
        Tasks = 0x1,
        Holidays = 0x2,
        Options = 0x4,
        ShutdownTime = 0x8,
        Playlists = 0x10,
        Zones = 0x20, // "zones.conf" and "zone-tasks.conf"
        All = Tasks | Holidays | Options | ShutdownTime | Playlists | Zones,
    };
    Q_DECLARE_FLAGS(Parts, Part)

    // What a task edit came to. TaskMoved: the task file no longer holds the shown task at
    // its position (another program changed it); nothing was written.
    enum class TaskEdit
    {
        Saved,
        TaskNotSaved,
        PlaylistNotSaved,
        TaskMoved
    };

    explicit DataSession(QString dataDir, QObject* parent = nullptr);

    const QString& dataDir() const { return m_dataDir; }

    // The scheduler's tables; they change only by the edits and reloads below.
    const TaskTable& tasks() const { return m_tasks; }
    // For tests that play another program writing the files with the store's functions.
    TaskTable& tasks() { return m_tasks; }
    const HolidayTable& holidays() const { return m_holidays; }

    // The playlist of the task of that name (compared trimmed, as playlist files are named):
    // what its file held at the last load, reload or edit; none for a name no task has.
    QStringList playlist(const QString& taskName) const;

    // The zones and which task plays in which of them, as their files held them at the last
    // load, reload or edit.
    const ZoneSet& zones() const { return m_zones; }

    // The options as the file holds them; only exactly "1" is on.
    bool option(QStringView key) const { return m_options.value(key.toString(), false); }
    const QMap<QString, bool>& options() const { return m_options; }

    // What the scheduler reads in every second.
    bool restDayChecked(int dayOfWeek) const override;
    bool shutdownEnabled() const override;
    QString shutdownTime() const override { return m_shutdownTime; }

    // Reads the files of these parts; every listener hears of each. A program that runs
    // only once over the data (tavolet-cli plan) may leave out the playlists.
    void load(Parts parts = All);
    // Reads every file again and tells the listeners of the parts that differ from what is
    // held; returns those parts (none when another program wrote what was there already).
    Parts reload();

    // The edits. Each saves first; on success the copy changes and the listeners hear of it,
    // on failure nothing changes and the result is false.
    bool setOption(QStringView key, bool on);
    bool setShutdownTime(const QString& time);
    // Replaces "date.ini" with both lists in one save.
    bool writeCalendar(const QStringList& holidays, const QStringList& workdays);
    // The date becomes a make-up workday and leaves the holidays.
    bool addWorkday(const QStringList& holidays, const QStringList& workdays, const QString& date);
    // The dates of an imported calendar added to the lists as shown, in one save (see
    // AddCalendarDates); `added` gets the number of dates that were new.
    bool importCalendar(const QStringList& holidayOrder, const QStringList& workdayOrder,
                        const QStringList& holidays, const QStringList& workdays,
                        int* added = nullptr);
    // Every "*.ini" of a backup folder copied into the data folder, then everything reloaded,
    // also after a partial copy; false when some file could not be copied, and `failure`
    // then tells why (as lastSaveFailure() had it before the reload).
    bool importBackup(const QString& folder, SaveFailure* failure = nullptr);

    // The task edits: each reloads the task file, changes one row, writes the whole file,
    // then the playlist file. A task that could not be saved leaves no playlist behind.
    TaskEdit addTask(const TaskRecord& task, const QStringList& playlist);
    // `shown` is the task as the list showed it; the change is made only while the file
    // still holds that task at that position.
    TaskEdit modifyTask(int filePosition, const TaskRecord& shown, const TaskRecord& task,
                        const QStringList& playlist);
    // Removes the task and, unless another task still uses the same name, its playlist file.
    TaskEdit deleteTask(int filePosition, const TaskRecord& shown);
    // The zones a task plays in (empty or {"全校"}: every zone), in one cycle of the zone
    // files: read afresh, change that task's line only, write atomically, so that what other
    // programs wrote meanwhile stays. Nothing is written when the files hold that already.
    // Refused: a zone not defined (now), or a task the task file does not hold; `reason` says
    // why in words for the user. NotSaved: the files could not be written (lastSaveFailure()).
    enum class ZoneEdit
    {
        Saved,
        Refused,
        NotSaved
    };
    ZoneEdit setTaskZones(const QString& task, const QStringList& zones, QString* reason = nullptr);

    // Whether the task file holds `shown` at that position now (Notes aside).
    bool stillStored(int filePosition, const TaskRecord& shown) const;

    // From now on, changes that other programs make to the files are reloaded as they come
    // (see DataFolderWatcher). What changed since the first load began is reloaded too.
    void followFolder(const DataFolderWatcher::Options& options);
    DataFolderWatcher* watcher() const { return m_watcher; }

signals:
    void changed(DataSession::Parts parts);

private:
    Parts readAll(Parts which, bool force);
    Parts zonesAfterEdit();
    void playlistsAfterEdit(const QString& taskName);
    QHash<QString, QStringList> readPlaylists() const;

    QString m_dataDir;
    TaskTable m_tasks;
    HolidayTable m_holidays;
    QMap<QString, bool> m_options;
    QString m_shutdownTime;
    QHash<QString, QStringList> m_playlists; // by trimmed task name
    ZoneSet m_zones;
    DataFolderWatcher::Picture m_firstPicture;
    bool m_loaded = false;
    DataFolderWatcher* m_watcher = nullptr;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(DataSession::Parts)
