#pragma once

#include "taskrecord.h"

// What the task commands need from the main view's task list (control 1001). The list shows
// rows in any filter or sort; each displayed row knows the position in "song.ini" of the task
// it shows, which is how a command finds the same task again after reloading.
class TaskListAccess
{
public:
    virtual ~TaskListAccess() = default;

    // Number of rows on screen now.
    virtual int rowCount() const = 0;
    // The texts of the displayed row (Notes empty); an empty record for a row that is not there.
    virtual TaskRecord rowRecord(int row) const = 0;
    // The task's position in the task file (FileInfo<n>), -1 for a row that is not there.
    virtual int rowFilePosition(int row) const = 0;
    // Refill the list with every task of the task file, in file order (the "所有" filter).
    virtual void showAllTasks() = 0;
    // Take one row off the screen only; the file and the table stay as they are.
    virtual void removeDisplayedRow(int row) = 0;
    // The row that last received the selection anchor, by mouse or keyboard; -1 for none.
    virtual int selectionMark() const = 0;
};
