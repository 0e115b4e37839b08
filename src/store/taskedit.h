#pragma once

#include "taskrecord.h"

#include <QList>
#include <QString>

// A row of the main window's task list: the task and its position in "song.ini" (its
// FileInfo number), which stays right while the list is filtered or sorted, so that an edit
// reaches the task that was selected.
struct TaskListRow
{
    TaskRecord record;
    int filePosition = -1;

    friend bool operator==(const TaskListRow&, const TaskListRow&) = default;
};

// The edit cycle, one operation for each command: reload every task from the file, change
// one row, write the whole file in one atomic save, reload the table. `rowsAfter` receives
// the rows as the file now holds them. On failure (the save failed, or the position names
// no task) the result is false and nothing is changed: not the file, the table or the rows.
// The list has no column for Notes, so it is written empty, as the list rows carry it.
bool AddTask(const QString& dir, const TaskRecord& task, TaskTable& table,
             QList<TaskListRow>* rowsAfter = nullptr);
// Columns 0 to 5 (Name .. Recurrence) of the task at filePosition are replaced.
bool ModifyTask(const QString& dir, int filePosition, const TaskRecord& task, TaskTable& table,
                QList<TaskListRow>* rowsAfter = nullptr);
bool DeleteTask(const QString& dir, int filePosition, TaskTable& table,
                QList<TaskListRow>* rowsAfter = nullptr);
