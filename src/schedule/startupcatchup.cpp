#include "startupcatchup.h"

#include "taskrecord.h"

namespace {

QString momentToday(const QString& stored, const QString& today)
{
    return stored.size() == 8 ? today + u' ' + stored : stored;
}

bool passesToday(const TaskRecord& t, const QString& today, const QString& weekdayName)
{
    if (t.Device == u"指定的一天")
        return t.Time.size() == 19 && t.Time.startsWith(today);
    return t.Device == u"每天" || (!weekdayName.isEmpty() && t.Device.contains(weekdayName));
}

} // namespace

int findTaskUnderWay(const TaskTable& tasks, const QString& nowFull, const QString& weekdayName)
{
    const QString today = nowFull.left(10);
    // The latest start of today that the start check would have made; that task would have
    // replaced every earlier one, so it alone is a candidate.
    int latest = -1;
    QString latestStart;
    for (int i = 0; i < tasks.size(); ++i) {
        const TaskRecord& t = tasks.at(i);
        if (t.Time.isEmpty() || !passesToday(t, today, weekdayName))
            continue;
        const QString start = momentToday(t.Time, today);
        // Only well-formed moments compare as times.
        if (start.size() == 19 && start < nowFull && (latest < 0 || start > latestStart)) {
            latest = i;
            latestStart = start;
        }
    }
    if (latest < 0)
        return -1;
    const QString end = momentToday(tasks.at(latest).Duration, today);
    if (end.size() != 19 || end <= latestStart || end <= nowFull)
        return -1;
    return latest;
}
