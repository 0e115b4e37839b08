#include "timetablerules.h"

#include "calendar.h"
#include "localmoment.h"
#include "taskrecord.h"

#include <algorithm>

namespace {

bool readDigits(const QString& text, qsizetype at, int count, int& value)
{
    value = 0;
    for (int i = 0; i < count; ++i) {
        const QChar c = text.at(at + i);
        if (c < u'0' || c > u'9')
            return false;
        value = value * 10 + (c.unicode() - u'0');
    }
    return true;
}

bool readClock(const QString& text, qsizetype at, TaskMoment& m)
{
    return readDigits(text, at, 2, m.hour) && text.at(at + 2) == u':' &&
           readDigits(text, at + 3, 2, m.minute) && text.at(at + 5) == u':' &&
           readDigits(text, at + 6, 2, m.second) && m.hour < 24 && m.minute < 60 && m.second < 60;
}

int daysInMonth(int year, int month)
{
    static constexpr int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : lengths[month - 1];
}

// The moments of one local date whose clock reads that time, earliest first: none in a gap,
// two in an hour that a fall-back of the offset repeats.
int momentsOnDate(int year, int month, int day, const TaskMoment& clock, qint64 out[2])
{
    const LocalMoment wanted{year, month, day, clock.hour, clock.minute, clock.second, 0};
    const qint64 t = fromLocalMoment(wanted);
    int n = 0;
    // mktime may settle on either reading of a repeated time: look an hour to each side.
    for (qint64 c : {t - 3600, t, t + 3600}) {
        LocalMoment lm = toLocalMoment(c);
        lm.utcOffsetSecs = 0;
        if (lm == wanted && (n == 0 || out[n - 1] != c) && n < 2)
            out[n++] = c;
    }
    return n;
}

} // namespace

TaskMoment readTaskMoment(const QString& text)
{
    TaskMoment m;
    if (text.size() == 8) {
        if (readClock(text, 0, m))
            m.kind = TaskMoment::Kind::TimeOfDay;
        return m;
    }
    if (text.size() != 19 || text.at(4) != u'-' || text.at(7) != u'-' || text.at(10) != u' ')
        return m;
    if (!readDigits(text, 0, 4, m.year) || !readDigits(text, 5, 2, m.month) ||
        !readDigits(text, 8, 2, m.day) || !readClock(text, 11, m))
        return m;
    if (m.year < 1 || m.month < 1 || m.month > 12 || m.day < 1 ||
        m.day > daysInMonth(m.year, m.month))
        return m;
    m.kind = TaskMoment::Kind::Full;
    return m;
}

qint64 nextMomentWithClock(qint64 after, const TaskMoment& clock)
{
    const LocalMoment base = toLocalMoment(after);
    for (int k = 0; k < 4; ++k) {
        // mktime normalises the day beyond the month's end.
        const LocalMoment date = toLocalMoment(
            fromLocalMoment(LocalMoment{base.year, base.month, base.day + k, 12, 0, 0, 0}));
        qint64 found[2];
        const int n = momentsOnDate(date.year, date.month, date.day, clock, found);
        for (int i = 0; i < n; ++i) {
            if (found[i] > after)
                return found[i];
        }
    }
    // Only a broken time zone gets here; a day later is the best guess.
    return after + 86400;
}

std::optional<qint64> lastMomentWithClock(qint64 before, const TaskMoment& clock)
{
    const LocalMoment base = toLocalMoment(before);
    for (int k = 0; k < 3; ++k) {
        const LocalMoment date = toLocalMoment(
            fromLocalMoment(LocalMoment{base.year, base.month, base.day - k, 12, 0, 0, 0}));
        qint64 found[2];
        const int n = momentsOnDate(date.year, date.month, date.day, clock, found);
        for (int i = n - 1; i >= 0; --i) {
            if (found[i] < before)
                return found[i];
        }
    }
    return std::nullopt;
}

std::optional<qint64> momentOfFull(const TaskMoment& full)
{
    qint64 found[2];
    if (full.kind != TaskMoment::Kind::Full ||
        momentsOnDate(full.year, full.month, full.day, full, found) == 0)
        return std::nullopt;
    return found[0];
}

std::optional<qint64> occasionEnd(qint64 startSecs, const TaskMoment& start, const TaskMoment& end)
{
    using Kind = TaskMoment::Kind;
    if (!start.readable() || !end.readable())
        return std::nullopt;
    if (end.kind == Kind::TimeOfDay) {
        if (start.kind == Kind::TimeOfDay && start.secondOfDay() == end.secondOfDay())
            return std::nullopt;
        return nextMomentWithClock(startSecs, end);
    }
    if (start.kind == Kind::TimeOfDay)
        return std::nullopt;
    const std::optional<qint64> at = momentOfFull(end);
    if (!at || *at <= startSecs)
        return std::nullopt;
    return at;
}

bool playDatePasses(const QString& device, int dayOfWeek)
{
    return device == PlayDateText::EveryDay || device == PlayDateText::OneDay ||
           device.contains(ChineseWeekdayName(dayOfWeek));
}
