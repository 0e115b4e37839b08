#include "taskfilter.h"

#include "calendar.h"
#include "localmoment.h"

using namespace Qt::Literals::StringLiterals;

namespace {

int keyOf(const LocalMoment& m)
{
    return DateKey(m.year, m.month, m.day);
}

} // namespace

FilterDay FilterDay::at(qint64 nowSecs)
{
    const LocalMoment today = toLocalMoment(nowSecs);
    FilterDay day;
    day.todayKey = keyOf(today);
    day.weekEndKey = keyOf(toLocalMoment(nowSecs + 7 * 86400));
    day.monthEndKey = keyOf(toLocalMoment(nowSecs + 31 * 86400));
    day.weekdayName = ChineseWeekdayName(DayOfWeek(today.year, today.month, today.day));
    return day;
}

bool PassesFilter(TaskFilter filter, const QString& time, const QString& device,
                  const FilterDay& day)
{
    if (filter == TaskFilter::All)
        return true;
    if (time.size() == 8) {
        if (filter != TaskFilter::Today)
            return true;
        return (!day.weekdayName.isEmpty() && device.contains(day.weekdayName)) ||
               device == u"每天";
    }
    if (time.size() != 19)
        return false;
    const int key = DateKeyOfMoment(time);
    if (key < 0)
        return false;
    switch (filter) {
    case TaskFilter::Today:
        return key == day.todayKey;
    case TaskFilter::Week:
        return key >= day.todayKey && key <= day.weekEndKey;
    case TaskFilter::Month:
        return key >= day.todayKey && key <= day.monthEndKey;
    case TaskFilter::All:
        break;
    }
    return true;
}
