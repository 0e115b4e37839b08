#pragma once

#include "datasession.h"
#include "taskrecord.h"

#include <QList>
#include <QString>
#include <QStringList>

class TaskListAccess;

// The task changes behind the editing dialogs and commands, without any widget: the name
// rules, and add, modify and delete, each one edit of the data session (reload, change one
// row, write the whole task file, then the playlist file; the session's tables and its
// change notice follow). A change that cannot be saved leaves the files, the session and
// the list as they were.
class TaskEditor
{
public:
    enum class NameCheck
    {
        Ok,
        Empty,
        Unsafe,
        TooLong, // its playlist file name would be longer than a file name can be here
        Duplicate
    };
    // TaskMoved: the task file no longer holds the shown task at its position (another window
    // of the program changed it); nothing was written.
    using Result = DataSession::TaskEdit;

    TaskEditor(DataSession& session, TaskListAccess& list);

    // What the dialogs say when a name is refused; empty for Ok.
    static QString nameCheckMessage(NameCheck check, const QString& name);
    // What they say when the shown task is no longer stored where it was.
    static QString movedTaskMessage();

    const QString& dataDir() const { return m_session.dataDir(); }
    const TaskTable& table() const { return m_session.tasks(); }
    // The zones as the session holds them (see TaskZones for the 播放分区 field's rules).
    const ZoneSet& zones() const { return m_session.zones(); }
    TaskListAccess& list() const { return m_list; }

    // A new task's name: not empty, usable as a playlist file name, not held by another task.
    NameCheck checkNewName(const QString& name) const;
    // A changed task's name: its own stored name is accepted (unless it is too long to name a
    // playlist file here), and so is an empty one.
    NameCheck checkChangedName(int filePosition, const QString& name) const;

    // Why a name is refused as TooLong, with the limit ("任务名称太长：最多 83 个汉字…").
    static QString tooLongMessage(const QString& name);
    // The tasks whose playlists cannot be stored on this system because their names are too
    // long (a task file from Windows), named with what to do; empty when there is none.
    static QString unstorablePlaylistsMessage(const QList<TaskRecord>& tasks);

    // The task at a position of the task file as stored now; empty when there is none.
    TaskRecord storedTask(int filePosition) const;
    int storedTaskCount() const;
    QStringList readPlaylist(const QString& taskName) const;

    Result addTask(const TaskRecord& task, const QStringList& playlist);
    // `shown` is the task as the list showed it; the change is made only while the file still
    // holds that task at that position.
    Result modifyTask(int filePosition, const TaskRecord& shown, const TaskRecord& task,
                      const QStringList& playlist);
    // Removes the task and, unless another task still uses the same name, its playlist file.
    Result deleteTask(int filePosition, const TaskRecord& shown);
    bool stillStored(int filePosition, const TaskRecord& shown) const;
    // The zones the task of that name plays in (empty: 全校); see DataSession::setTaskZones.
    DataSession::ZoneEdit setTaskZones(const QString& taskName, const QStringList& zones,
                                       QString* reason = nullptr);

private:
    bool nameHeldByOther(const QString& name, int exceptPosition) const;

    DataSession& m_session;
    TaskListAccess& m_list;
};
