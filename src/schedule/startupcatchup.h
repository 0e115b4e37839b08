#pragma once

#include <QString>

class TaskTable;

// The slot of the task to resume when the program starts (or the clock jumps) in the middle
// of a task's interval, or -1. A slot is under way when its start moment lies before now and
// its end moment after now, both built as text: a time of day is put on today's date, a full
// moment is taken as it is. Its play date must pass today as in the start check, a one-date
// task only on its own date, and a task whose end does not follow its start never counts.
// Among the slots under way the latest start wins, the lowest slot on a tie.
int findTaskUnderWay(const TaskTable& tasks, const QString& nowFull, const QString& weekdayName);
