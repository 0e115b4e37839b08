#include "schedulerrig.h"

#include <QTest>

class TestSchedulerTick final : public QObject
{
    Q_OBJECT

private slots:
    void startsOnlyInItsSecondEveryDay();
    void startedAfterTheSecondWaitsForTheNextDay();
    void playDatesAndLowestSlot();
    void oneDateTaskOnlyOnItsDate();
    void restDayAndHolidaySuppressEverything_data();
    void restDayAndHolidaySuppressEverything();
    void anyEndSecondStopsWhateverPlays();
    void volumeReadsTheLeadingNumber_data();
    void volumeReadsTheLeadingNumber();
    void reloadedTableIsUsedAtTheNextTick();
    void dueSlotsOfALargeTableInSlotOrder();
    void tableCopiedInIsUsedAtTheNextTick();
};

void TestSchedulerTick::startsOnlyInItsSecondEveryDay()
{
    SchedulerRig rig(u"2024-05-01 07:00:00"_s);
    rig.setTasks({task(u"早操"_s, u"08:00:00"_s, u"08:30:00"_s)});
    rig.scheduler.start();
    rig.runUntil(u"2024-05-03 07:00:00"_s);
    QCOMPARE(rig.playback.actions(), (QStringList{
                                         u"2024-05-01 08:00:00 start 早操 顺序播放 30000"_s,
                                         u"2024-05-01 08:30:00 stop"_s,
                                         u"2024-05-02 08:00:00 start 早操 顺序播放 30000"_s,
                                         u"2024-05-02 08:30:00 stop"_s,
                                     }));
    // The task step ran every 3 s while the task was armed, and never after the stop.
    QCOMPARE(rig.playback.log.count(u"2024-05-01 08:00:03 step task"_s), 1);
    QCOMPARE(rig.playback.log.filter(u"2024-05-01 08:30:0"_s),
             (QStringList{u"2024-05-01 08:30:00 step task"_s, u"2024-05-01 08:30:00 stop"_s}));
    QVERIFY(rig.playback.log.filter(u"2024-05-01 08:31"_s).isEmpty());
}

void TestSchedulerTick::startedAfterTheSecondWaitsForTheNextDay()
{
    SchedulerRig rig(u"2024-05-01 08:00:01"_s);
    // Its end lies before its start, so nothing is under way to resume either.
    rig.setTasks({task(u"铃声"_s, u"08:00:00"_s, u"07:00:00"_s)});
    rig.scheduler.start();
    rig.runUntil(u"2024-05-02 08:00:01"_s);
    QCOMPARE(rig.playback.actions(),
             (QStringList{u"2024-05-02 07:00:00 stop"_s,
                          u"2024-05-02 08:00:00 start 铃声 顺序播放 30000"_s}));
}

void TestSchedulerTick::playDatesAndLowestSlot()
{
    // 2024-05-06 is a Monday.
    SchedulerRig rig(u"2024-05-05 23:59:00"_s);
    rig.setTasks({
        task(u"二"_s, u"09:00:00"_s, QString(), u"周二"_s),
        task(u"每天"_s, u"09:00:00"_s, QString()),
        task(u"同秒"_s, u"09:00:00"_s, QString()),
        task(u"一三五"_s, u"10:00:00"_s, QString(), u"周一周三周五"_s),
        task(u"周末"_s, u"11:00:00"_s, QString(), u"周六周日"_s),
    });
    rig.scheduler.start();
    rig.runUntil(u"2024-05-12 23:59:59"_s);
    QCOMPARE(rig.playback.actions(), (QStringList{
                                         u"2024-05-06 09:00:00 start 每天 顺序播放 30000"_s,
                                         u"2024-05-06 10:00:00 start 一三五 顺序播放 30000"_s,
                                         u"2024-05-07 09:00:00 start 二 顺序播放 30000"_s,
                                         u"2024-05-08 09:00:00 start 每天 顺序播放 30000"_s,
                                         u"2024-05-08 10:00:00 start 一三五 顺序播放 30000"_s,
                                         u"2024-05-09 09:00:00 start 每天 顺序播放 30000"_s,
                                         u"2024-05-10 09:00:00 start 每天 顺序播放 30000"_s,
                                         u"2024-05-10 10:00:00 start 一三五 顺序播放 30000"_s,
                                         u"2024-05-11 09:00:00 start 每天 顺序播放 30000"_s,
                                         u"2024-05-11 11:00:00 start 周末 顺序播放 30000"_s,
                                         u"2024-05-12 09:00:00 start 每天 顺序播放 30000"_s,
                                         u"2024-05-12 11:00:00 start 周末 顺序播放 30000"_s,
                                     }));
    QCOMPARE(rig.scheduler.tick().currentWeekdayName(), u"周日"_s);
}

void TestSchedulerTick::oneDateTaskOnlyOnItsDate()
{
    SchedulerRig rig(u"2024-04-30 00:00:00"_s);
    rig.setTasks({task(u"五一"_s, u"2024-05-01 08:00:00"_s, u"2024-05-01 08:10:00"_s,
                       u"指定的一天"_s, u"65535"_s, u"随机播放"_s)});
    rig.scheduler.start();
    rig.runUntil(u"2024-05-03 00:00:00"_s);
    QCOMPARE(rig.playback.actions(),
             (QStringList{u"2024-05-01 08:00:00 start 五一 随机播放 65535"_s,
                          u"2024-05-01 08:10:00 stop"_s}));
}

void TestSchedulerTick::restDayAndHolidaySuppressEverything_data()
{
    QTest::addColumn<bool>("restWednesday");
    QTest::addColumn<bool>("holiday");
    QTest::newRow("box 三 checked") << true << false;
    QTest::newRow("holiday") << false << true;
}

void TestSchedulerTick::restDayAndHolidaySuppressEverything()
{
    QFETCH(bool, restWednesday);
    QFETCH(bool, holiday);
    // 2024-05-01 is a Wednesday. A task plays into the night before.
    SchedulerRig rig(u"2024-04-30 23:00:00"_s);
    rig.setTasks(
        {task(u"夜"_s, u"23:59:00"_s, u"00:30:00"_s), task(u"早"_s, u"08:00:00"_s, u"09:00:00"_s)});
    rig.form.restDays[3] = restWednesday;
    if (holiday)
        rig.holidays.assign({u"2024-05-01"_s});
    rig.form.shutdownBox = true;
    rig.form.shutdownAt = u"22:30:00"_s;
    rig.scheduler.start();
    rig.runUntil(u"2024-05-01 00:00:00"_s);
    const qsizetype before = rig.playback.log.size();
    QVERIFY(rig.timers.isArmed(9));
    rig.runUntil(u"2024-05-02 00:00:00"_s);
    // Not one start, stop, shutdown or playlist step on that whole day.
    QCOMPARE(rig.playback.log.size(), before);
    QCOMPARE(rig.power.calls, 0);
    rig.runUntil(u"2024-05-02 08:00:01"_s);
    QCOMPARE(rig.playback.actions().last(), u"2024-05-02 08:00:00 start 早 顺序播放 30000"_s);
    QVERIFY(rig.playback.log.contains(u"2024-05-02 00:00:00 step task"_s));
}

void TestSchedulerTick::anyEndSecondStopsWhateverPlays()
{
    SchedulerRig rig(u"2024-05-01 11:00:00"_s);
    rig.setTasks(
        {task(u"甲"_s, u"10:00:00"_s, u"10:30:00"_s), task(u"乙"_s, u"13:00:00"_s, u"12:00:00"_s)});
    rig.scheduler.start();
    rig.runUntil(u"2024-05-01 11:00:02"_s);
    // Manual play runs on timer 8.
    rig.timers.arm(8, 3000);
    rig.playback.state = 3;
    rig.runUntil(u"2024-05-01 12:00:01"_s);
    QCOMPARE(rig.playback.actions(), QStringList{u"2024-05-01 12:00:00 stop"_s});
    QVERIFY(rig.playback.log.contains(u"2024-05-01 11:59:59 step manual"_s) ||
            rig.playback.log.filter(u"step manual"_s).size() >= 300);
    QVERIFY(!rig.timers.isArmed(8));
}

void TestSchedulerTick::volumeReadsTheLeadingNumber_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("volume");
    QTest::newRow("plain") << u"40000"_s << 40000;
    QTest::newRow("blanks and tail") << u"  20000abc"_s << 20000;
    QTest::newRow("not a number") << u"大声"_s << 0;
    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("huge") << u"99999999999"_s << INT_MAX;
}

void TestSchedulerTick::volumeReadsTheLeadingNumber()
{
    QFETCH(QString, type);
    QFETCH(int, volume);
    SchedulerRig rig(u"2024-05-01 07:59:58"_s);
    rig.setTasks({task(u"音量"_s, u"08:00:00"_s, QString(), u"每天"_s, type)});
    rig.scheduler.start();
    rig.runUntil(u"2024-05-01 08:00:01"_s);
    QCOMPARE(rig.playback.actions(),
             QStringList{u"2024-05-01 08:00:00 start 音量 顺序播放 %1"_s.arg(volume)});
}

void TestSchedulerTick::reloadedTableIsUsedAtTheNextTick()
{
    SchedulerRig rig(u"2024-05-01 07:59:00"_s);
    rig.setTasks({task(u"旧"_s, u"08:00:00"_s, QString())});
    rig.scheduler.start();
    rig.runUntil(u"2024-05-01 07:59:59"_s);
    rig.setTasks({task(u"新"_s, u"08:00:00"_s, QString())});
    rig.runUntil(u"2024-05-01 08:00:01"_s);
    QCOMPARE(rig.playback.actions(), QStringList{u"2024-05-01 08:00:00 start 新 顺序播放 30000"_s});
}

void TestSchedulerTick::dueSlotsOfALargeTableInSlotOrder()
{
    // 2024-05-08 is a Wednesday. Time-of-day and full-moment matches interleave beyond the
    // hundredth slot; the lowest slot whose play date passes starts.
    QList<TaskRecord> rows;
    for (int i = 0; i < 300; ++i)
        rows << task(u"f%1"_s.arg(i), u"2024-06-01 12:00:00"_s, u"2024-06-01 13:00:00"_s);
    rows[150] = task(u"s150"_s, u"09:00:00"_s, QString(), u"周二"_s);
    rows[160] = task(u"s160"_s, u"2024-05-08 09:00:00"_s, QString(), u"周二"_s);
    rows[170] = task(u"s170"_s, u"2024-05-08 09:00:00"_s, QString(), u"指定的一天"_s);
    rows[180] = task(u"s180"_s, u"09:00:00"_s, QString());
    rows[200] = task(u"s200"_s, u"10:00:00"_s, QString(), u"周三"_s);
    rows[210] = task(u"s210"_s, u"2024-05-08 10:00:00"_s, QString(), u"指定的一天"_s);
    rows[250] = task(u"s250"_s, QString(), u"2024-05-08 09:30:00"_s);
    rows[260] = task(u"s260"_s, QString(), u"11:00:00"_s);
    SchedulerRig rig(u"2024-05-08 08:59:00"_s);
    rig.setTasks(rows);
    rig.scheduler.start();
    rig.runUntil(u"2024-05-09 12:00:00"_s);
    QCOMPARE(rig.playback.actions(), (QStringList{
                                         u"2024-05-08 09:00:00 start s170 顺序播放 30000"_s,
                                         u"2024-05-08 09:30:00 stop"_s,
                                         u"2024-05-08 10:00:00 start s200 顺序播放 30000"_s,
                                         u"2024-05-08 11:00:00 stop"_s,
                                         u"2024-05-09 09:00:00 start s180 顺序播放 30000"_s,
                                         u"2024-05-09 11:00:00 stop"_s,
                                     }));
}

void TestSchedulerTick::tableCopiedInIsUsedAtTheNextTick()
{
    SchedulerRig rig(u"2024-05-01 07:59:00"_s);
    rig.setTasks({task(u"旧"_s, u"08:00:00"_s, u"08:00:02"_s)});
    rig.scheduler.start();
    rig.runUntil(u"2024-05-01 07:59:59"_s);
    TaskTable other;
    other.assign({task(u"新"_s, u"08:00:01"_s, u"08:00:03"_s)});
    rig.tasks = other;
    rig.runUntil(u"2024-05-01 08:00:04"_s);
    QCOMPARE(rig.playback.actions(), (QStringList{u"2024-05-01 08:00:01 start 新 顺序播放 30000"_s,
                                                  u"2024-05-01 08:00:03 stop"_s}));
}

QTEST_APPLESS_MAIN(TestSchedulerTick)
#include "tst_schedulertick.moc"
