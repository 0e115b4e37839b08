#pragma once

#include <QString>
#include <QtGlobal>

// The four contents of the task list: all tasks, today's, the coming week's and month's.
enum class TaskFilter
{
    All,
    Today,
    Week,
    Month
};

// The calendar facts one fill of the list tests against, taken once at the moment of the
// command: today's date key (yyyymmdd), the keys 7 and 31 days of seconds later, and today's
// Chinese weekday name.
struct FilterDay
{
    int todayKey = 0;
    int weekEndKey = 0;
    int monthEndKey = 0;
    QString weekdayName;

    static FilterDay at(qint64 nowSecs);
};

// Whether a task with the given start text and play date is listed. Weekly and every-day
// tasks (an 8-character time) are listed by Week and Month whatever their weekdays, by Today
// when the play date names today or is "每天"; one-date tasks (19 characters) by the range of
// their date; a start text of any other length only by All.
bool PassesFilter(TaskFilter filter, const QString& time, const QString& device,
                  const FilterDay& day);
