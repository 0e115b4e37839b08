#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// A task's start or end text as the timetable reads it: exactly "HH:MM:SS" or
// "YYYY-MM-DD HH:MM:SS" with a real date and a real time of day. Anything else (also
// "8:56:00" or "24:00:00") is unreadable and never starts or ends anything.
struct TaskMoment
{
    enum class Kind
    {
        Unreadable,
        TimeOfDay,
        Full
    };
    Kind kind = Kind::Unreadable;
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;

    bool readable() const { return kind != Kind::Unreadable; }
    int secondOfDay() const { return hour * 3600 + minute * 60 + second; }
};

TaskMoment readTaskMoment(const QString& text);

// The first moment after `after` at which the local clock reads the time of day of `clock`.
// A time that a change of the UTC offset skips on some day comes on a later day.
qint64 nextMomentWithClock(qint64 after, const TaskMoment& clock);
// The last moment before `before` at which the local clock reads that time of day, looking
// back two days at most.
std::optional<qint64> lastMomentWithClock(qint64 before, const TaskMoment& clock);
// The first moment whose local text is that of a full moment; none when the local time
// never reads it (a time skipped by a change of the UTC offset).
std::optional<qint64> momentOfFull(const TaskMoment& full);

// The end of an occasion that starts at startSecs: the first moment after it whose text is
// the end text. None when the occasion has no end (end unreadable, the same text as the
// start, a full moment not after the start, or a full moment after a time-of-day start).
std::optional<qint64> occasionEnd(qint64 startSecs, const TaskMoment& start, const TaskMoment& end);

// Whether a task's play date ("每天", "指定的一天" or weekday names) passes a weekday,
// 0 = Sunday.
bool playDatePasses(const QString& device, int dayOfWeek);

// The play-day rule: occasions start on a date that is no holiday and whose weekday is not
// checked as a rest day, unless the date is a make-up workday.
constexpr bool isPlayDay(bool holiday, bool restDay, bool makeUpWorkday)
{
    return !holiday && (!restDay || makeUpWorkday);
}
