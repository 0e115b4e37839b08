#pragma once

#include "datafolderwatcher.h"
#include "holidaytable.h"
#include "schedulerformstate.h"
#include "taskrecord.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

// The data of one data folder as the running program holds it: the tasks, the holidays and
// make-up workdays, the options of "复选控制.ini" and the shutdown time. The window's panels,
// the scheduler and the headless program all work on this one copy. It loads the files,
// reloads them when another program changed them (telling its listeners only what really
// changed), and offers the edits as narrow operations that save first and change the copy
// only once the file holds the change. No widget: Qt Core only.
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
        All = Tasks | Holidays | Options | ShutdownTime,
    };
    Q_DECLARE_FLAGS(Parts, Part)

    explicit DataSession(QString dataDir, QObject* parent = nullptr);

    const QString& dataDir() const { return m_dataDir; }

    // The scheduler's tables. The edit cycles of the task and holiday commands change them
    // in place, together with the file.
    TaskTable& tasks() { return m_tasks; }
    const TaskTable& tasks() const { return m_tasks; }
    HolidayTable& holidays() { return m_holidays; }
    const HolidayTable& holidays() const { return m_holidays; }

    // The options as the file holds them; only exactly "1" is on.
    bool option(const QString& key) const { return m_options.value(key, false); }
    const QMap<QString, bool>& options() const { return m_options; }

    // What the scheduler reads in every second.
    bool restDayChecked(int dayOfWeek) const override;
    bool shutdownEnabled() const override;
    QString shutdownTime() const override { return m_shutdownTime; }

    // Reads every file; every listener hears of every part.
    void load();
    // Reads every file again and tells the listeners of the parts that differ from what is
    // held; returns those parts (none when another program wrote what was there already).
    Parts reload();

    // The edits. Each saves first; on success the copy changes and the listeners hear of it,
    // on failure nothing changes and the result is false.
    bool setOption(const QString& key, bool on);
    bool setShutdownTime(const QString& time);
    // Replaces "date.ini" with both lists in one save.
    bool writeCalendar(const QStringList& holidays, const QStringList& workdays);
    // The date becomes a make-up workday and leaves the holidays.
    bool addWorkday(const QStringList& holidays, const QStringList& workdays, const QString& date);

    // From now on, changes that other programs make to the files are reloaded as they come
    // (see DataFolderWatcher).
    void followFolder(const DataFolderWatcher::Options& options);
    DataFolderWatcher* watcher() const { return m_watcher; }

signals:
    void changed(DataSession::Parts parts);

private:
    Parts readAll(bool force);

    QString m_dataDir;
    TaskTable m_tasks;
    HolidayTable m_holidays;
    QMap<QString, bool> m_options;
    QString m_shutdownTime;
    DataFolderWatcher* m_watcher = nullptr;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(DataSession::Parts)
