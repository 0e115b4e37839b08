#include "schedulerrig.h"
#include "shutdowntimesetting.h"

#include <QTest>

class TestCatchUpAndShutdown final : public QObject
{
    Q_OBJECT

private slots:
    void catchUpAtStart_data();
    void catchUpAtStart();
    void catchUpLooksOnceAndAfterALargeJump();
    void shutdownAtItsSecond_data();
    void shutdownAtItsSecond();
    void refusedPowerOffKeepsScheduling();
    void noCatchUpAfterThePowerOffRequest_data();
    void noCatchUpAfterThePowerOffRequest();
    void grantedPowerOffLeavesTimersOff();
    void shutdownPickerTexts();
};

void TestCatchUpAndShutdown::catchUpAtStart_data()
{
    QTest::addColumn<QString>("startAt");
    QTest::addColumn<QList<TaskRecord>>("tasks");
    QTest::addColumn<int>("playState");
    QTest::addColumn<QString>("expected"); // empty: nothing is started
    const TaskRecord shop = task(u"商场"_s, u"09:00:00"_s, u"21:00:00"_s);
    // 2024-05-01 is a Wednesday.
    QTest::newRow("under way") << u"2024-05-01 12:00:00"_s << QList<TaskRecord>{shop} << 0
                               << u"商场"_s;
    QTest::newRow("before it") << u"2024-05-01 08:00:00"_s << QList<TaskRecord>{shop} << 0
                               << QString();
    QTest::newRow("after it") << u"2024-05-01 21:00:05"_s << QList<TaskRecord>{shop} << 0
                              << QString();
    QTest::newRow("something plays")
        << u"2024-05-01 12:00:00"_s << QList<TaskRecord>{shop} << 3 << QString();
    QTest::newRow("wrong weekday")
        << u"2024-05-01 12:00:00"_s
        << QList<TaskRecord>{task(u"周一"_s, u"09:00:00"_s, u"21:00:00"_s, u"周一"_s)} << 0
        << QString();
    QTest::newRow("right weekday")
        << u"2024-05-01 12:00:00"_s
        << QList<TaskRecord>{task(u"周三"_s, u"09:00:00"_s, u"21:00:00"_s, u"周一周三"_s)} << 0
        << u"周三"_s;
    const TaskRecord oneDate =
        task(u"一天"_s, u"2024-05-01 09:00:00"_s, u"2024-05-03 21:00:00"_s, u"指定的一天"_s);
    QTest::newRow("one date, its date")
        << u"2024-05-01 12:00:00"_s << QList<TaskRecord>{oneDate} << 0 << u"一天"_s;
    QTest::newRow("one date, another date")
        << u"2024-05-02 12:00:00"_s << QList<TaskRecord>{oneDate} << 0 << QString();
    QTest::newRow("end before start")
        << u"2024-05-01 12:00:00"_s
        << QList<TaskRecord>{task(u"夜"_s, u"09:00:00"_s, u"08:00:00"_s)} << 0 << QString();
    QTest::newRow("latest start wins")
        << u"2024-05-01 12:00:00"_s
        << QList<TaskRecord>{shop, task(u"午"_s, u"10:00:00"_s, u"13:00:00"_s)} << 0 << u"午"_s;
    // Had the program been running, the bell would have replaced the music at 11:59:00 and
    // its end would have stopped everything at 11:59:30: nothing plays at noon.
    QTest::newRow("latest start already over")
        << u"2024-05-01 12:00:00"_s
        << QList<TaskRecord>{shop, task(u"午"_s, u"10:00:00"_s, u"13:00:00"_s),
                             task(u"铃"_s, u"11:59:00"_s, u"11:59:30"_s)}
        << 0 << QString();
    // A start that would not have happened today (another weekday) replaced nothing.
    QTest::newRow("later start on another weekday")
        << u"2024-05-01 12:00:00"_s
        << QList<TaskRecord>{shop, task(u"周一铃"_s, u"11:59:00"_s, u"11:59:30"_s, u"周一"_s)} << 0
        << u"商场"_s;
}

void TestCatchUpAndShutdown::catchUpAtStart()
{
    QFETCH(QString, startAt);
    QFETCH(QList<TaskRecord>, tasks);
    QFETCH(QString, expected);
    SchedulerRig rig(startAt);
    rig.setTasks(tasks);
    QFETCH(int, playState);
    rig.playback.state = playState;
    rig.scheduler.start();
    rig.base.advanceBy(1500);
    const QStringList starts = rig.playback.actions().filter(u" start "_s);
    if (expected.isEmpty()) {
        QCOMPARE(starts, QStringList());
    } else {
        QCOMPARE(starts.size(), 1);
        QVERIFY2(starts.front().startsWith(startAt.left(17)), qPrintable(starts.front()));
        QVERIFY2(starts.front().contains(u" start "_s + expected + u' '),
                 qPrintable(starts.front()));
    }
    QVERIFY(!rig.timers.isArmed(SchedulerTick::kCatchUpTimer));
    QVERIFY(!rig.scheduler.tick().catchUpPending());
}

void TestCatchUpAndShutdown::catchUpLooksOnceAndAfterALargeJump()
{
    SchedulerRig rig(u"2024-05-01 12:00:00"_s);
    rig.setTasks({task(u"商场"_s, u"09:00:00"_s, u"21:00:00"_s)});
    rig.scheduler.start();
    rig.runUntil(u"2024-05-01 12:00:02"_s);
    QCOMPARE(rig.playback.actions().size(), 1);
    // The user stops it: it stays stopped.
    rig.playback.StopPlayback();
    rig.runUntil(u"2024-05-01 12:10:00"_s);
    QCOMPARE(rig.playback.actions().size(), 2);
    // The clock is set 3 hours ahead (a resume from suspend): the task is resumed.
    rig.base.stepWallClock(3 * 3600'000);
    rig.base.advanceBy(2500);
    QCOMPARE(rig.playback.actions().size(), 3);
    QVERIFY(rig.playback.actions().last().startsWith(u"2024-05-01 15:10:0"_s));
    QVERIFY(rig.playback.actions().last().contains(u"start 商场"_s));
}

void TestCatchUpAndShutdown::shutdownAtItsSecond_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("time");
    QTest::addColumn<bool>("restDay");
    QTest::addColumn<bool>("holiday");
    QTest::addColumn<bool>("expectCall");
    QTest::newRow("checked") << true << u"22:30:00"_s << false << false << true;
    QTest::newRow("unchecked") << false << u"22:30:00"_s << false << false << false;
    QTest::newRow("rest day") << true << u"22:30:00"_s << true << false << false;
    QTest::newRow("holiday") << true << u"22:30:00"_s << false << true << false;
    QTest::newRow("not zero-padded") << true << u"7:0:0"_s << false << false << false;
    QTest::newRow("no time") << true << QString() << false << false << false;
}

void TestCatchUpAndShutdown::shutdownAtItsSecond()
{
    QFETCH(bool, expectCall);
    SchedulerRig rig(u"2024-05-01 00:00:00"_s);
    QFETCH(bool, enabled);
    QFETCH(QString, time);
    QFETCH(bool, restDay);
    QFETCH(bool, holiday);
    rig.form.shutdownBox = enabled;
    rig.form.shutdownAt = time;
    rig.form.restDays[3] = restDay;
    if (holiday)
        rig.holidays.assign({u"2024-05-01"_s});
    rig.scheduler.start();
    rig.runUntil(u"2024-05-01 22:29:59"_s);
    QCOMPARE(rig.power.calls, 0);
    rig.runUntil(u"2024-05-02 00:00:00"_s);
    QCOMPARE(rig.power.calls, expectCall ? 1 : 0);
    if (expectCall) {
        QCOMPARE(rig.playback.actions(), QStringList{u"2024-05-01 22:30:00 close"_s});
        for (unsigned id : {0u, 1u, 2u, 3u, 8u, 9u})
            QVERIFY(!rig.timers.isArmed(id));
    }
}

void TestCatchUpAndShutdown::refusedPowerOffKeepsScheduling()
{
    SchedulerRig rig(u"2024-05-01 22:00:00"_s);
    rig.setTasks({task(u"晚"_s, u"22:30:02"_s, u"22:40:00"_s)});
    rig.form.shutdownBox = true;
    rig.form.shutdownAt = u"22:30:00"_s;
    rig.scheduler.start();
    rig.runUntil(u"2024-05-01 22:30:01"_s);
    QCOMPARE(rig.power.calls, 1);
    QVERIFY(!rig.timers.isArmed(0));
    rig.power.answer(false, u"Interactive authentication required."_s);
    QCOMPARE(rig.status, QStringList{u"定时关机未能执行：Interactive authentication required."_s});
    // The seconds of the wait are handled too: a task due right after still starts.
    rig.runUntil(u"2024-05-01 22:45:00"_s);
    QCOMPARE(rig.playback.actions(), (QStringList{u"2024-05-01 22:30:00 close"_s,
                                                  u"2024-05-01 22:30:02 start 晚 顺序播放 30000"_s,
                                                  u"2024-05-01 22:40:00 stop"_s}));
    // And the next day's shutdown is asked for again.
    rig.runUntil(u"2024-05-02 22:30:01"_s);
    QCOMPARE(rig.power.calls, 2);
}

void TestCatchUpAndShutdown::noCatchUpAfterThePowerOffRequest_data()
{
    QTest::addColumn<bool>("granted"); // else still waiting for the answer
    QTest::newRow("waiting") << false;
    QTest::newRow("granted") << true;
}

void TestCatchUpAndShutdown::noCatchUpAfterThePowerOffRequest()
{
    // Started half a second before the shutdown second: the catch-up comes due after the
    // power-off was asked for, and must not start the music and the checks again.
    SchedulerRig rig(u"2024-05-01 22:29:59"_s);
    rig.setTasks({task(u"商场"_s, u"09:00:00"_s, u"23:00:00"_s)});
    rig.form.shutdownBox = true;
    rig.form.shutdownAt = u"22:30:00"_s;
    rig.base.advanceBy(500);
    rig.scheduler.start();
    rig.base.advanceTo(SchedulerRig::momentMs(u"2024-05-01 22:30:00"_s) + 100);
    QCOMPARE(rig.power.calls, 1);
    QFETCH(bool, granted);
    if (granted)
        rig.power.answer(true);
    rig.runUntil(u"2024-05-01 22:30:05"_s);
    QCOMPARE(rig.playback.actions(), QStringList{u"2024-05-01 22:30:00 close"_s});
    for (unsigned id : {0u, 1u, 3u, 6u, 8u, 9u})
        QVERIFY(!rig.timers.isArmed(id));
}

void TestCatchUpAndShutdown::grantedPowerOffLeavesTimersOff()
{
    SchedulerRig rig(u"2024-05-01 22:29:00"_s);
    rig.form.shutdownBox = true;
    rig.form.shutdownAt = u"22:30:00"_s;
    rig.scheduler.start();
    rig.runUntil(u"2024-05-01 22:30:01"_s);
    rig.power.answer(true);
    rig.runUntil(u"2024-05-01 22:35:00"_s);
    QCOMPARE(rig.power.calls, 1);
    QVERIFY(rig.status.isEmpty());
    QVERIFY(!rig.timers.isArmed(3));
}

void TestCatchUpAndShutdown::shutdownPickerTexts()
{
    const qint64 now = SchedulerRig::momentMs(u"2024-05-01 10:11:12"_s) / 1000;
    QCOMPARE(formatFullMoment(toLocalMoment(shutdownPickerMoment(u"22:30:00"_s, now))),
             u"2024-05-01 22:30:00"_s);
    QCOMPARE(formatFullMoment(toLocalMoment(shutdownPickerMoment(QString(), now))),
             u"2024-05-01 00:00:00"_s);
    QCOMPARE(shutdownTimeFromPicker(SchedulerRig::momentMs(u"2024-05-01 07:00:00"_s) / 1000),
             u"07:00:00"_s);
    QCOMPARE(shutdownTimeSetMessage(), u"关机时间已设置."_s);
}

QTEST_APPLESS_MAIN(TestCatchUpAndShutdown)
#include "tst_catchupandshutdown.moc"
