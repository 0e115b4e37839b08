#include "tasktimecheck.h"

#include "calendar.h"
#include "localmoment.h"
#include "momenttext.h"
#include "timetablerules.h"

using namespace Qt::Literals::StringLiterals;

namespace {

using Kind = TaskMoment::Kind;

// The weekdays (0 = Sunday) on which a task can start.
std::array<bool, 7> startDays(const TaskRecord& t, const TaskMoment& start)
{
    std::array<bool, 7> days{};
    if (start.kind == Kind::Full) {
        days[static_cast<size_t>(DayOfWeek(start.year, start.month, start.day))] = true;
        return days;
    }
    for (int d = 0; d < 7; ++d)
        days[static_cast<size_t>(d)] = playDatePasses(t.Device, d);
    return days;
}

bool sameStartSecond(const TaskRecord& a, const TaskRecord& b)
{
    const TaskMoment sa = readTaskMoment(a.Time);
    const TaskMoment sb = readTaskMoment(b.Time);
    if (!sa.readable() || !sb.readable() || sa.secondOfDay() != sb.secondOfDay())
        return false;
    if (sa.kind == Kind::Full && sb.kind == Kind::Full)
        return a.Time == b.Time;
    const std::array<bool, 7> da = startDays(a, sa);
    const std::array<bool, 7> db = startDays(b, sb);
    for (size_t d = 0; d < 7; ++d) {
        if (da[d] && db[d])
            return true;
    }
    return false;
}

// Seconds from start to end, -1 when the task has no end.
qint64 runLength(const TaskRecord& t)
{
    const TaskMoment start = readTaskMoment(t.Time);
    const TaskMoment end = readTaskMoment(t.Duration);
    if (start.kind == Kind::Full && end.kind == Kind::Full) {
        const auto s = momentOfFull(start);
        const auto e = momentOfFull(end);
        return s && e && *e > *s ? *e - *s : -1;
    }
    if (!start.readable() || end.kind != Kind::TimeOfDay)
        return -1;
    const int length = (end.secondOfDay() - start.secondOfDay() + 86400) % 86400;
    return length == 0 ? -1 : length;
}

QString quoted(const QString& name)
{
    return u"“"_s + name + u"”"_s;
}

} // namespace

QString TaskTimeCheck::endEqualsStartMessage()
{
    return u"结束时间不能与开始时间相同"_s;
}

TaskTimeCheck checkTaskTimes(const TaskRecord& row, const TaskTable& table, int ownSlot)
{
    TaskTimeCheck check;
    const TaskMoment start = readTaskMoment(row.Time);
    const TaskMoment end = readTaskMoment(row.Duration);
    if (!start.readable() || !end.readable())
        return check;
    if (start.secondOfDay() == end.secondOfDay() &&
        (start.kind == Kind::TimeOfDay || row.Time.left(10) == row.Duration.left(10))) {
        check.verdict = TaskTimeCheck::Verdict::EndEqualsStart;
        return check;
    }
    if (end.secondOfDay() < start.secondOfDay() &&
        (start.kind == Kind::TimeOfDay || row.Time.left(10) == row.Duration.left(10))) {
        check.verdict = TaskTimeCheck::Verdict::EndsNextDay;
        check.nextDayRow = row;
        if (end.kind == Kind::Full) {
            LocalMoment next{end.year, end.month, end.day + 1, 12, 0, 0, 0};
            next = toLocalMoment(fromLocalMoment(next));
            check.nextDayRow.Duration = formatDate(next) + row.Duration.mid(10);
        }
        check.question = u"结束时间 %1 早于开始时间 %2。\n要让这个任务在第二天的 %1 结束吗？"_s.arg(
            row.Duration.right(8), row.Time.right(8));
    }

    const TaskRecord& mine =
        check.verdict == TaskTimeCheck::Verdict::EndsNextDay ? check.nextDayRow : row;
    const qint64 myLength = runLength(mine);
    for (int slot = 0; slot < table.taskCount(); ++slot) {
        const TaskRecord& other = table.at(slot);
        if (slot == ownSlot || !sameStartSecond(mine, other))
            continue;
        const qint64 otherLength = runLength(other);
        if (otherLength < 0)
            continue;
        const bool mineEarlierInList = ownSlot >= 0 && ownSlot < slot;
        const QString me = quoted(mine.Name);
        const QString them = quoted(other.Name);
        if (myLength == otherLength) {
            check.sameSecondNote =
                u"%1与%2在同一秒开始，也在同一秒结束：只播放列表中靠前的%3。"_s.arg(
                    me, them, mineEarlierInList ? me : them);
        } else {
            const bool mineFirst = myLength < otherLength;
            check.sameSecondNote =
                u"%1与%2在同一秒开始：先播放结束较早的%3，它结束后再播放%4。"_s.arg(
                    me, them, mineFirst ? me : them, mineFirst ? them : me);
        }
        break;
    }
    return check;
}
