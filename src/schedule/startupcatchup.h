#pragma once

#include <QString>

class TaskTable;

// The slot of the task to resume when the program starts (or the clock jumps) in the middle
// of a task's interval, or -1. Moments are built as text: a time of day is put on today's
// date, a full moment is taken as it is. The candidate is the slot with the latest start
// before now whose play date passes today as in the start check (a one-date task only on
// its own date), the lowest slot on a tie: had the program been running, that start would
// have replaced any earlier one. It is resumed when its end follows both its start and now;
// otherwise nothing is, since an earlier task would no longer be playing either.
int findTaskUnderWay(const TaskTable& tasks, const QString& nowFull, const QString& weekdayName);
