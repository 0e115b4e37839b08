#pragma once

#include "holidaytable.h"
#include "taskrecord.h"

#include <QList>
#include <QString>
#include <QStringList>

// One save of a user's edit: each step writes exactly one data file, so that after a crash
// every file can be judged on its own as "before" or "after" its step.
struct EditStep
{
    enum class Kind
    {
        AddTask,
        ModifyTask,
        DeleteTask,
        WritePlaylist,
        DeletePlaylist,
        AddHoliday,
        DeleteHoliday,
        WriteOption,
        WriteShutdownTime,
    };

    Kind kind = Kind::AddTask;
    int position = -1;   // task position in the file, or holiday index in the list
    TaskRecord task;     // added or modified task
    QString name;        // playlist owner or option key
    QStringList entries; // playlist lines
    QString text;        // holiday date or shutdown time
    bool on = false;     // option value
    QString file;        // the data file this step saves
};

// A reproducible run of user edits (add, modify, delete with their playlists, holiday
// changes, option and shutdown-time writes), and the tasks the file must hold after each
// step: tasksAfter[s] is the list after steps 0 .. s-1.
struct EditScript
{
    QList<EditStep> steps;
    QList<QList<TaskRecord>> tasksAfter;
};

EditScript makeEditScript(quint32 seed, int edits);

// Carries out steps on a data directory through the store's own operations, with the
// in-memory tables the program keeps, loaded from the directory when made.
class EditRunner
{
public:
    explicit EditRunner(QString dir);
    bool run(const EditStep& step);

private:
    QString m_dir;
    TaskTable m_tasks;
    HolidayTable m_holidays;
    QStringList m_holidayOrder;
};
