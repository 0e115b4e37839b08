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
    int best = -1;
    QString bestStart;
    for (int i = 0; i < tasks.size(); ++i) {
        const TaskRecord& t = tasks.at(i);
        if (t.Time.isEmpty() || t.Duration.isEmpty() || !passesToday(t, today, weekdayName))
            continue;
        const QString start = momentToday(t.Time, today);
        const QString end = momentToday(t.Duration, today);
        // Only well-formed moments compare as times.
        if (start.size() != 19 || end.size() != 19 || end <= start)
            continue;
        if (start < nowFull && end > nowFull && (best < 0 || start > bestStart)) {
            best = i;
            bestStart = start;
        }
    }
    return best;
}
