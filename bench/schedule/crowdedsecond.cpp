// A task table whose tasks all start at the same second (a school's timetable copied for every
// class, or a generated file): the next action the window shows at start-up, which previews
// the day up to that second; the scheduler's own round at that second; and the start-up rule
// while they are all under way. Beside each, as a reference in the same run, the same number
// of tasks spread over the day (one start per second from 00:00:00 on).
// usage: tavolet-bench-crowdedsecond [tasks...]        (default: 1000 10000 100000)
#include "holidaytable.h"
#include "localmoment.h"
#include "nextaction.h"
#include "schedulerformstate.h"
#include "taskrecord.h"
#include "timetable.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace {

class NoOptions final : public SchedulerFormState
{
public:
    bool restDayChecked(int) const override { return false; }
    bool shutdownEnabled() const override { return false; }
    QString shutdownTime() const override { return {}; }
};

QString clockText(int secondOfDay)
{
    return u"%1:%2:%3"_s.arg(secondOfDay / 3600, 2, 10, QChar(u'0'))
        .arg(secondOfDay / 60 % 60, 2, 10, QChar(u'0'))
        .arg(secondOfDay % 60, 2, 10, QChar(u'0'));
}

// crowded: every task at 08:00:00 for five minutes; otherwise one a second from midnight on.
QList<TaskRecord> tasks(int count, bool crowded)
{
    QList<TaskRecord> out;
    out.reserve(count);
    for (int i = 0; i < count; ++i) {
        const int start = crowded ? 8 * 3600 : i % 86400;
        out.append({u"任务%1"_s.arg(i),
                    clockText(start),
                    clockText((start + 300) % 86400),
                    u"50000"_s,
                    u"每天"_s,
                    u"顺序播放"_s,
                    {}});
    }
    return out;
}

double millis(const std::function<void()>& run)
{
    QElapsedTimer t;
    t.start();
    run();
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("TZ", "Asia/Shanghai");
    QList<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.append(std::max(1, std::atoi(argv[i])));
    if (sizes.isEmpty())
        sizes = {1000, 10000, 100000};
    // 2026-12-25, a Friday: the window starts at 03:00, the tasks start at 08:00.
    const qint64 early = fromLocalMoment(LocalMoment{2026, 12, 25, 3, 0, 0, 0});
    const qint64 eight = fromLocalMoment(LocalMoment{2026, 12, 25, 8, 0, 0, 0});
    const HolidayTable holidays;
    const NoOptions form;
    std::printf("%-8s %-9s %14s %14s %14s\n", "tasks", "starts", "next_action_ms", "round_ms",
                "take_up_ms");
    for (const int n : sizes) {
        for (const bool crowded : {false, true}) {
            TaskTable table;
            table.assign(tasks(n, crowded));
            // The start-up at 03:00: the window's status line looks ahead to the first start.
            NextAction next(table, holidays, form);
            const double preview = millis([&] { next.textAt(early); });
            // The scheduler's round at 08:00:00 (the crowd's second), the second before seen.
            Timetable timetable(table, holidays, form);
            timetable.handleSecond(eight - 1, true);
            const double round = millis([&] { timetable.handleSecond(eight); });
            // The start-up rule a minute later, with what started under way.
            Timetable later(table, holidays, form);
            const double takeUp = millis([&] { later.handleSecond(eight + 60, true); });
            std::printf("%-8d %-9s %14.1f %14.1f %14.1f\n", n, crowded ? "crowded" : "spread",
                        preview, round, takeUp);
            std::fflush(stdout);
        }
    }
    return 0;
}
