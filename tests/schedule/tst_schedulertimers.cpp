#include "localmoment.h"
#include "momenttext.h"
#include "schedulertimers.h"
#include "simulatedtime.h"

#include <QTest>

#include <ctime>

using namespace Qt::Literals::StringLiterals;

namespace {

struct Handled
{
    unsigned id;
    qint64 secs;
    qint64 atMs;
};

// 2024-05-01 08:00:00 in Asia/Shanghai.
constexpr qint64 kStartSecs = 1714521600;

class Rig
{
public:
    explicit Rig(qint64 startMs) : clock(startMs), base(clock), timers(clock, base)
    {
        timers.setSecondHandler([this](qint64 s, bool takeUp) {
            log.push_back({0, s, clock.nowMs()});
            // The first second after the start takes up what is under way; a jump too.
            if (takeUp && started)
                ++jumps;
            started = true;
        });
        timers.setHandler([this](unsigned id) {
            log.push_back({id, clock.nowMs() / 1000, clock.nowMs()});
        });
        timers.startSeconds();
    }
    // Seconds handed to timer id, in order.
    QList<qint64> seconds(unsigned id) const
    {
        QList<qint64> out;
        for (const Handled& h : log) {
            if (h.id == id)
                out.push_back(h.secs);
        }
        return out;
    }
    static QList<qint64> range(qint64 first, qint64 last)
    {
        QList<qint64> out;
        for (qint64 s = first; s <= last; ++s)
            out.push_back(s);
        return out;
    }

    SimulatedClock clock;
    ManualTimerFacility base;
    SchedulerTimers timers;
    std::vector<Handled> log;
    int jumps = 0;
    bool started = false;
};

} // namespace

class TestSchedulerTimers final : public QObject
{
    Q_OBJECT

private slots:
    void everySecondOnceInOrderJustAfterItBegins();
    void lateTimerHandsOverSkippedSeconds();
    void mergedExpiriesHandleNothingTwice();
    void clockSteps_data();
    void clockSteps();
    void stoppedSecondsCatchUpWhenStartedAgain();
    void otherIdsStayPeriodic();
    void leadHandsSecondsEarly();
    void daylightSavingInBerlin();
};

void TestSchedulerTimers::everySecondOnceInOrderJustAfterItBegins()
{
    Rig rig(kStartSecs * 1000 + 400);
    rig.base.advanceBy(10'000);
    QCOMPARE(rig.seconds(0), Rig::range(kStartSecs + 1, kStartSecs + 10));
    QCOMPARE(rig.log.size(), size_t(10));
    for (size_t i = 0; i < rig.log.size(); ++i)
        QCOMPARE(rig.log[i].atMs - rig.log[i].secs * 1000, qint64(2));
    QVERIFY(rig.timers.secondsRunning());
    QVERIFY(!rig.timers.isArmed(SchedulerTimers::kSecondDriverId));
}

void TestSchedulerTimers::lateTimerHandsOverSkippedSeconds()
{
    Rig rig(kStartSecs * 1000);
    rig.base.advanceBy(1500);
    // The event loop was busy for 4.2 s: the timer fires once, late.
    rig.clock.setNowMs(rig.clock.nowMs() + 4200);
    rig.base.advanceBy(0);
    QCOMPARE(rig.seconds(0), Rig::range(kStartSecs + 1, kStartSecs + 5));
    rig.base.advanceBy(3000);
    QCOMPARE(rig.seconds(0), Rig::range(kStartSecs + 1, kStartSecs + 8));
    QCOMPARE(rig.jumps, 0);
}

void TestSchedulerTimers::mergedExpiriesHandleNothingTwice()
{
    Rig rig(kStartSecs * 1000 + 10);
    // Extra expiries of the driver within each second, as a window system may deliver.
    rig.base.arm(SchedulerTimers::kSecondDriverId, 250);
    rig.base.advanceBy(5000);
    QCOMPARE(rig.seconds(0), Rig::range(kStartSecs, kStartSecs + 5));
}

void TestSchedulerTimers::clockSteps_data()
{
    QTest::addColumn<qint64>("stepMs");
    QTest::addColumn<int>("jumps");
    QTest::addColumn<int>("expectedAfterStep"); // handled seconds in the 10 s after the step
    // Back 30 s: nothing until the clock is past the last handled second again.
    QTest::newRow("back 30 s") << qint64(-30'000) << 0 << 0;
    // Forward 2 minutes: every skipped second is handled, then the 10 s after.
    QTest::newRow("forward 2 min") << qint64(120'000) << 0 << 130;
    // Forward 3 hours: start afresh from the current second, the catch-up is told.
    QTest::newRow("forward 3 h") << qint64(3 * 3600'000) << 1 << 10;
    QTest::newRow("back 3 h") << qint64(-3 * 3600'000) << 1 << 10;
    QTest::newRow("back 5 min exactly") << qint64(-300'000) << 0 << 0;
    QTest::newRow("forward 5 min exactly") << qint64(300'000) << 0 << 310;
}

void TestSchedulerTimers::clockSteps()
{
    QFETCH(qint64, stepMs);
    Rig rig(kStartSecs * 1000 + 500);
    rig.base.advanceTo((kStartSecs + 20) * 1000 + 500);
    QCOMPARE(rig.seconds(0), Rig::range(kStartSecs + 1, kStartSecs + 20));
    rig.log.clear();
    rig.base.stepWallClock(stepMs);
    rig.base.advanceBy(10'000);
    QTEST(rig.jumps, "jumps");
    const QList<qint64> after = rig.seconds(0);
    QTEST(int(after.size()), "expectedAfterStep");
    // Never a second twice, always in increasing order.
    for (qsizetype i = 1; i < after.size(); ++i)
        QVERIFY(after[i] > after[i - 1]);
    if (stepMs < 0 && rig.jumps == 0) {
        rig.base.advanceBy(stepMs < -100'000 ? 300'000 : 30'000);
        QCOMPARE(rig.seconds(0).front(), kStartSecs + 21);
    }
}

void TestSchedulerTimers::stoppedSecondsCatchUpWhenStartedAgain()
{
    Rig rig(kStartSecs * 1000 + 500);
    rig.base.advanceBy(2000);
    rig.timers.stopSeconds();
    QVERIFY(!rig.base.isArmed(SchedulerTimers::kSecondDriverId));
    rig.base.advanceBy(20'000);
    QCOMPARE(rig.seconds(0), Rig::range(kStartSecs + 1, kStartSecs + 2));
    // Started again, the seconds in between are handled, none twice, the first of them
    // taking up what is under way.
    rig.timers.startSeconds();
    rig.base.advanceBy(1000);
    QCOMPARE(rig.seconds(0), Rig::range(kStartSecs + 1, kStartSecs + 23));
    QCOMPARE(rig.jumps, 1);
}

void TestSchedulerTimers::otherIdsStayPeriodic()
{
    Rig rig(kStartSecs * 1000 + 500);
    rig.timers.arm(9, 3000);
    QVERIFY(rig.timers.isArmed(9));
    rig.base.advanceBy(9000);
    QCOMPARE(rig.seconds(9), (QList<qint64>{kStartSecs + 3, kStartSecs + 6, kStartSecs + 9}));
    rig.timers.kill(9);
    rig.base.advanceBy(9000);
    QCOMPARE(rig.seconds(9).size(), 3);
}

void TestSchedulerTimers::leadHandsSecondsEarly()
{
    Rig rig(kStartSecs * 1000 + 100);
    rig.timers.setLeadMs(1000);
    rig.base.advanceBy(3000);
    // Second s is handed over 2 ms into the wall second before it.
    QCOMPARE(rig.seconds(0), Rig::range(kStartSecs + 2, kStartSecs + 4));
    for (const Handled& h : rig.log)
        QCOMPARE(h.atMs - (h.secs - 1) * 1000, qint64(2));
}

void TestSchedulerTimers::daylightSavingInBerlin()
{
    const QByteArray oldTz = qgetenv("TZ");
    qputenv("TZ", "Europe/Berlin");
    tzset();
    auto wallTexts = [](const Rig& rig) {
        QStringList out;
        for (qint64 s : rig.seconds(0))
            out.push_back(formatFullMoment(toLocalMoment(s)));
        return out;
    };
    {
        // Autumn: 03:00 CEST becomes 02:00 CET; 02:00:00..02:59:59 would come twice.
        const qint64 from = fromLocalMoment(LocalMoment{2024, 10, 27, 1, 30, 0, 0});
        Rig rig(from * 1000 + 500);
        rig.base.advanceTo((from + 3 * 3600) * 1000 + 500);
        const QStringList texts = wallTexts(rig);
        QCOMPARE(texts.size(), 2 * 3600);
        QCOMPARE(texts.count(u"2024-10-27 02:30:00"_s), 1);
        QCOMPARE(texts.first(), u"2024-10-27 01:30:01"_s);
        QCOMPARE(texts.last(), u"2024-10-27 03:30:00"_s);
        for (qsizetype i = 1; i < texts.size(); ++i)
            QVERIFY(texts[i] > texts[i - 1]);
    }
    {
        // Spring: 02:00 CET becomes 03:00 CEST; every real second is handled once.
        const qint64 from = fromLocalMoment(LocalMoment{2024, 3, 31, 1, 30, 0, 0});
        Rig rig(from * 1000 + 500);
        rig.base.advanceTo((from + 3600) * 1000 + 500);
        const QStringList texts = wallTexts(rig);
        QCOMPARE(texts.size(), 3600);
        QVERIFY(texts.contains(u"2024-03-31 01:59:59"_s));
        QCOMPARE(texts.at(texts.indexOf(u"2024-03-31 01:59:59"_s) + 1), u"2024-03-31 03:00:00"_s);
        QCOMPARE(rig.jumps, 0);
    }
    qputenv("TZ", oldTz);
    tzset();
}

QTEST_APPLESS_MAIN(TestSchedulerTimers)
#include "tst_schedulertimers.moc"
