// The scheduler's second cycle on the real clock and real Qt timers for a given time, with a
// table of every-day tasks each due in its own second: reports how many seconds each check
// second handled, missed or handled twice, how late after the second began, and the task starts.
// usage: tavolet-soak-scheduler [seconds] [tasks]
#include "soakrecorder.h"

#include "clock.h"
#include "holidaytable.h"
#include "localmoment.h"
#include "momenttext.h"
#include "playbackport.h"
#include "poweroffrequester.h"
#include "qttimerfacility.h"
#include "scheduler.h"
#include "schedulerformstate.h"
#include "schedulertimers.h"
#include "taskrecord.h"

#include <QCoreApplication>
#include <QTimer>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace {

qint64 wallUs()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

class IdleForm final : public SchedulerFormState
{
public:
    bool restDayChecked(int) const override { return false; }
    bool shutdownEnabled() const override { return false; }
    QString shutdownTime() const override { return QString(); }
};

// Task "t<n>" is due n seconds after the first due second.
class CountingPlayback final : public PlaybackPort, public PowerOffRequester
{
public:
    CountingPlayback(const Clock& clock, SoakRecorder& rec, qint64 firstDue)
        : m_clock(clock), m_rec(rec), m_firstDue(firstDue)
    {}
    void playOccasion(const OccasionPlay& play) override
    {
        m_rec.started(m_clock.nowSecs(), m_firstDue + play.taskName.mid(1).toLongLong());
    }
    void resumeOccasion(const OccasionPlay&) override {}
    void interruptOccasion(quint64) override {}
    void forgetOccasion(quint64) override {}
    void stopPlayback() override {}
    void closePlayer() override {}
    void requestPowerOff(Done done) override { done(false, QString()); }

private:
    const Clock& m_clock;
    SoakRecorder& m_rec;
    qint64 m_firstDue;
};

double cpuSecs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    const auto secs = [](const timeval& t) {
        return t.tv_sec + t.tv_usec / 1e6;
    };
    return secs(u.ru_utime) + secs(u.ru_stime);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qint64 runSecs = args.size() > 1 ? args.at(1).toLongLong() : 600;
    const int taskCount = args.size() > 2 ? args.at(2).toInt() : 10000;

    SystemClock clock;
    const qint64 firstDue = clock.nowSecs() + 2;
    const qint64 lastDue = firstDue + runSecs - 1;
    QList<TaskRecord> rows;
    for (int i = 0; i < taskCount; ++i) {
        const QString at = formatFullMoment(toLocalMoment(firstDue + i)).mid(11);
        const QString end = formatFullMoment(toLocalMoment(firstDue + i + 43200)).mid(11);
        rows.push_back({u"t%1"_s.arg(i), at, end, u"30000"_s, u"每天"_s, u"顺序播放"_s, {}});
    }
    TaskTable tasks;
    tasks.assign(rows);
    HolidayTable holidays;
    IdleForm form;
    SoakRecorder rec;
    CountingPlayback playback(clock, rec, firstDue);

    QtTimerFacility base;
    SchedulerTimers timers(clock, base);
    Scheduler scheduler(timers, tasks, holidays, form, playback, playback);
    timers.setSecondHandler([&](qint64 secs, bool takeUp) {
        rec.handled(0, secs, wallUs());
        scheduler.handleSecond(secs, takeUp);
    });
    scheduler.start();

    // Stop half a second into the second after the last one due.
    QTimer stop;
    stop.setTimerType(Qt::PreciseTimer);
    stop.setSingleShot(true);
    QObject::connect(&stop, &QTimer::timeout, &app, &QCoreApplication::quit);
    stop.start(static_cast<int>((lastDue + 1) * 1000 + 500 - clock.nowMs()));
    const double cpu0 = cpuSecs();
    app.exec();
    const double cpu = cpuSecs() - cpu0;

    const SoakRecorder::Figures f = rec.figures(firstDue, lastDue);
    std::printf("tasks in table        %d\n", taskCount);
    std::printf("seconds               %lld\n", static_cast<long long>(f.seconds));
    std::printf("handled once by all   %lld\n", static_cast<long long>(f.handled));
    std::printf("missed                %lld\n", static_cast<long long>(f.missed));
    std::printf("doubled               %lld\n", static_cast<long long>(f.doubled));
    std::printf("a second or more late %lld\n", static_cast<long long>(f.lateOver1s));
    std::printf("lateness ms           median %.2f  p99 %.2f  max %.2f\n", f.medianMs, f.p99Ms,
                f.maxMs);
    std::printf("over 10 ms, over 20 ms %lld, %lld\n", static_cast<long long>(f.over10ms),
                static_cast<long long>(f.over20ms));
    std::printf("task starts           %lld of %lld due, %lld in a wrong second\n",
                static_cast<long long>(f.starts),
                static_cast<long long>(std::min<qint64>(f.seconds, taskCount)),
                static_cast<long long>(f.startsWrong));
    std::printf("cpu                   %.3f ms per second\n", cpu * 1000.0 / f.seconds);
    return f.missed == 0 && f.doubled == 0 ? 0 : 1;
}
