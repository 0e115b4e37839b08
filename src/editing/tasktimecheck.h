#pragma once

#include "taskrecord.h"

#include <QString>

// What the task dialogs say about a task's start and end before they save it: an end equal
// to the start is refused, an end before the start is a task that ends the next day (asked
// first), and a start in the same second as another task on a shared play day gets a
// notice saying which of the two plays first.
struct TaskTimeCheck
{
    enum class Verdict
    {
        Ok,
        EndEqualsStart,
        EndsNextDay, // ask; on yes store `nextDayRow`
    };
    Verdict verdict = Verdict::Ok;
    TaskRecord nextDayRow;
    QString question;       // for EndsNextDay
    QString sameSecondNote; // empty when no other task starts in the same second

    static QString endEqualsStartMessage();
};

// `ownSlot` is the slot of the task being changed in `table`, -1 for a new task (which goes
// after every stored one).
TaskTimeCheck checkTaskTimes(const TaskRecord& row, const TaskTable& table, int ownSlot);
