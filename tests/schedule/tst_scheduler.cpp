#include "schedulerrig.h"
#include "shutdowntimesetting.h"

#include <QTest>

// The timetable on the wall clock: the start-up rule, jumps of the clock, the user's stop,
// interruption and resume as playback sees them, and the scheduled shutdown's request.
class TestScheduler final : public QObject
{
    Q_OBJECT

private slots:
    void startUpRule_data();
    void startUpRule();
    void interruptAndResume();
    void dismissedStaysDismissedAcrossAJump();
    void shutdownAtItsSecond_data();
    void shutdownAtItsSecond();
    void emergencyHoldsThePowerOffBack();
    void powerOffNotDone_data();
    void powerOffNotDone();
    void grantedPowerOffLetsTheSecondsGoOn();
    void editsApplyAtOnce();
    void takenUpAfterAChange_data();
    void takenUpAfterAChange();
    void dismissedStaysDismissedAfterAChange();
    void firstStartsArePreparedAhead();
    void shutdownPickerTexts();
};

void TestScheduler::startUpRule_data()
{
    QTest::addColumn<QString>("startAt");
    QTest::addColumn<QList<TaskRecord>>("tasks");
    QTest::addColumn<QString>("expected"); // the task started in the first second, or none
    const TaskRecord shop = task(u"商场"_s, u"09:00:00"_s, u"21:00:00"_s);
    // 2024-05-01 is a Wednesday.
    QTest::newRow("under way") << u"2024-05-01 12:00:00"_s << QList<TaskRecord>{shop} << u"商场"_s;
    QTest::newRow("before it") << u"2024-05-01 08:00:00"_s << QList<TaskRecord>{shop} << QString();
    QTest::newRow("after it") << u"2024-05-01 21:00:05"_s << QList<TaskRecord>{shop} << QString();
    QTest::newRow("wrong weekday")
        << u"2024-05-01 12:00:00"_s
        << QList<TaskRecord>{task(u"周一"_s, u"09:00:00"_s, u"21:00:00"_s, u"周一"_s)} << QString();
    QTest::newRow("right weekday")
        << u"2024-05-01 12:00:00"_s
        << QList<TaskRecord>{task(u"周三"_s, u"09:00:00"_s, u"21:00:00"_s, u"周一周三"_s)}
        << u"周三"_s;
    const TaskRecord oneDate =
        task(u"一天"_s, u"2024-05-01 09:00:00"_s, u"2024-05-03 21:00:00"_s, u"指定的一天"_s);
    QTest::newRow("full moment, its date")
        << u"2024-05-01 12:00:00"_s << QList<TaskRecord>{oneDate} << u"一天"_s;
    QTest::newRow("full moment, days later")
        << u"2024-05-02 12:00:00"_s << QList<TaskRecord>{oneDate} << u"一天"_s;
    QTest::newRow("crossing midnight, after it")
        << u"2024-05-01 06:00:00"_s
        << QList<TaskRecord>{task(u"夜"_s, u"20:00:00"_s, u"08:00:00"_s)} << u"夜"_s;
    QTest::newRow("latest start holds the speakers")
        << u"2024-05-01 12:00:00"_s
        << QList<TaskRecord>{shop, task(u"午"_s, u"10:00:00"_s, u"13:00:00"_s)} << u"午"_s;
    QTest::newRow("latest start over: the one it interrupted")
        << u"2024-05-01 12:00:00"_s
        << QList<TaskRecord>{shop, task(u"午"_s, u"10:00:00"_s, u"13:00:00"_s),
                             task(u"铃"_s, u"11:59:00"_s, u"11:59:30"_s)}
        << u"午"_s;
}

void TestScheduler::startUpRule()
{
    QFETCH(QString, startAt);
    QFETCH(QList<TaskRecord>, tasks);
    QFETCH(QString, expected);
    SchedulerRig rig(startAt);
    rig.setTasks(tasks);
    rig.scheduler.start();
    rig.base.advanceBy(1500);
    const QStringList actions = rig.playback.actions();
    if (expected.isEmpty()) {
        QCOMPARE(actions, QStringList());
    } else {
        // The first second handled is the one after the start, 2 ms into it.
        const QString first = formatFullMoment(toLocalMoment(rig.momentMs(startAt) / 1000 + 1));
        QCOMPARE(actions, QStringList{first + u" start "_s + expected + u" 顺序播放 30000"_s});
    }
}

void TestScheduler::interruptAndResume()
{
    SchedulerRig rig(u"2024-05-01 08:59:59"_s);
    rig.setTasks({task(u"音乐"_s, u"09:00:00"_s, u"21:00:00"_s),
                  task(u"通知"_s, u"12:00:00"_s, u"12:05:00"_s),
                  task(u"铃"_s, u"12:05:00"_s, u"12:05:10"_s)});
    rig.scheduler.start();
    rig.runUntil(u"2024-05-01 21:00:01"_s);
    QCOMPARE(rig.playback.actions(), (QStringList{
                                         u"2024-05-01 09:00:00 start 音乐 顺序播放 30000"_s,
                                         u"2024-05-01 12:00:00 interrupt"_s,
                                         u"2024-05-01 12:00:00 start 通知 顺序播放 30000"_s,
                                         u"2024-05-01 12:05:00 stop"_s,
                                         u"2024-05-01 12:05:00 start 铃 顺序播放 30000"_s,
                                         u"2024-05-01 12:05:10 stop"_s,
                                         u"2024-05-01 12:05:10 resume 音乐 顺序播放 30000"_s,
                                         u"2024-05-01 21:00:00 stop"_s,
                                     }));
}

void TestScheduler::dismissedStaysDismissedAcrossAJump()
{
    SchedulerRig rig(u"2024-05-01 12:00:00"_s);
    rig.setTasks({task(u"商场"_s, u"09:00:00"_s, u"21:00:00"_s),
                  task(u"下午"_s, u"15:00:00"_s, u"16:00:00"_s)});
    rig.scheduler.start();
    rig.runUntil(u"2024-05-01 12:00:02"_s);
    QCOMPARE(rig.playback.actions().size(), 1);
    // "停止当前播放": the music stays stopped, also when the clock jumps.
    rig.scheduler.dismissAll();
    rig.runUntil(u"2024-05-01 12:10:00"_s);
    QCOMPARE(rig.playback.actions().size(), 2);
    rig.base.stepWallClock(3 * 3600'000);
    rig.base.advanceBy(2500);
    // 3 hours ahead: the afternoon task, under way then, is taken up; the music is not.
    QCOMPARE(rig.playback.actions().size(), 3);
    QVERIFY(rig.playback.actions().last().startsWith(u"2024-05-01 15:10:0"_s));
    QVERIFY(rig.playback.actions().last().contains(u"start 下午"_s));
    // The next day the music starts as usual.
    rig.runUntil(u"2024-05-02 09:00:01"_s);
    QCOMPARE(rig.playback.actions().last(), u"2024-05-02 09:00:00 start 商场 顺序播放 30000"_s);
}

void TestScheduler::shutdownAtItsSecond_data()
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

void TestScheduler::shutdownAtItsSecond()
{
    QFETCH(bool, expectCall);
    SchedulerRig rig(u"2024-05-01 00:00:00"_s);
    QFETCH(bool, enabled);
    QFETCH(QString, time);
    QFETCH(bool, restDay);
    QFETCH(bool, holiday);
    rig.setTasks({task(u"晚"_s, u"22:00:00"_s, u"23:00:00"_s)});
    rig.form.shutdownBox = enabled;
    rig.form.shutdownAt = time;
    rig.form.restDays[3] = restDay;
    if (holiday)
        rig.holidays.assign({u"2024-05-01"_s});
    rig.scheduler.start();
    rig.runUntil(u"2024-05-01 22:29:59"_s);
    QCOMPARE(rig.power.calls, 0);
    rig.runUntil(u"2024-05-01 22:30:01"_s);
    QCOMPARE(rig.power.calls, expectCall ? 1 : 0);
    QCOMPARE(rig.scheduler.powerOffPending(), expectCall);
    rig.power.answer(true);
    rig.runUntil(u"2024-05-02 00:00:00"_s);
    QCOMPARE(rig.power.calls, expectCall ? 1 : 0);
    // The shutdown ends the evening task: its end has nothing left to stop.
    QStringList expected;
    if (!restDay && !holiday)
        expected << u"2024-05-01 22:00:00 start 晚 顺序播放 30000"_s
                 << (expectCall ? u"2024-05-01 22:30:00 close"_s : u"2024-05-01 23:00:00 stop"_s);
    QCOMPARE(rig.playback.actions(), expected);
}

void TestScheduler::emergencyHoldsThePowerOffBack()
{
    // An emergency broadcast runs over the shutdown's second: the occasions are dismissed and
    // the player closed as usual, but the power-off is asked for only when it has ended.
    SchedulerRig rig(u"2024-05-01 22:29:00"_s);
    rig.setTasks({task(u"音乐"_s, u"22:00:00"_s, u"23:00:00"_s)});
    rig.form.shutdownBox = true;
    rig.form.shutdownAt = u"22:30:00"_s;
    bool emergency = true;
    rig.scheduler.setPowerOffHold([&emergency] { return emergency; });
    rig.scheduler.start();
    rig.runUntil(u"2024-05-01 22:40:00"_s);
    QCOMPARE(rig.power.calls, 0);
    QVERIFY(rig.scheduler.powerOffHeld());
    QCOMPARE(rig.status, QStringList{u"定时关机推迟到紧急广播结束以后"_s});
    emergency = false;
    rig.scheduler.releaseHeldPowerOff();
    QCOMPARE(rig.power.calls, 1);
    QVERIFY(!rig.scheduler.powerOffHeld());
    rig.power.answer(true);
    rig.scheduler.releaseHeldPowerOff();
    rig.runUntil(u"2024-05-02 00:00:00"_s);
    QCOMPARE(rig.power.calls, 1);
    QCOMPARE(rig.playback.actions(),
             (QStringList{u"2024-05-01 22:29:01 start 音乐 顺序播放 30000"_s,
                          u"2024-05-01 22:30:00 close"_s}));
}

void TestScheduler::powerOffNotDone_data()
{
    QTest::addColumn<bool>("refused"); // else no answer comes
    QTest::addColumn<QString>("takenUpAt");
    QTest::addColumn<QString>("status");
    QTest::newRow("refused") << true << u"2024-05-01 22:30:01"_s
                             << u"定时关机未能执行：Interactive authentication required."_s;
    QTest::newRow("no answer") << false << u"2024-05-01 22:30:05"_s
                               << u"定时关机未能执行：系统在 5 秒内没有回应"_s;
}

void TestScheduler::powerOffNotDone()
{
    QFETCH(bool, refused);
    QFETCH(QString, takenUpAt);
    QFETCH(QString, status);
    SchedulerRig rig(u"2024-05-01 21:59:59"_s);
    rig.setTasks({task(u"音乐"_s, u"22:00:00"_s, u"23:00:00"_s),
                  task(u"铃"_s, u"22:30:02"_s, u"22:30:03"_s)});
    rig.form.shutdownBox = true;
    rig.form.shutdownAt = u"22:30:00"_s;
    rig.scheduler.start();
    rig.base.advanceTo(SchedulerRig::momentMs(u"2024-05-01 22:30:00"_s) + 100);
    QCOMPARE(rig.power.calls, 1);
    if (refused)
        rig.power.answer(false, u"Interactive authentication required."_s);
    rig.runUntil(u"2024-05-01 22:31:00"_s);
    QCOMPARE(rig.status, QStringList{status});
    QVERIFY(!rig.scheduler.powerOffPending());
    // While the answer is awaited the seconds go on: the bell due then rings. Once the
    // power-off is known not to happen, the music still under way is taken up again.
    QStringList expected{u"2024-05-01 22:00:00 start 音乐 顺序播放 30000"_s,
                         u"2024-05-01 22:30:00 close"_s};
    if (refused)
        expected << takenUpAt + u" start 音乐 顺序播放 30000"_s
                 << u"2024-05-01 22:30:02 interrupt"_s
                 << u"2024-05-01 22:30:02 start 铃 顺序播放 30000"_s
                 << u"2024-05-01 22:30:03 stop"_s
                 << u"2024-05-01 22:30:03 resume 音乐 顺序播放 30000"_s;
    else
        expected << u"2024-05-01 22:30:02 start 铃 顺序播放 30000"_s
                 << u"2024-05-01 22:30:03 stop"_s << takenUpAt + u" start 音乐 顺序播放 30000"_s;
    QCOMPARE(rig.playback.actions(), expected);
    // A late answer changes nothing; the next day's shutdown is asked for again.
    rig.power.answer(true);
    rig.runUntil(u"2024-05-02 22:30:01"_s);
    QCOMPARE(rig.power.calls, 2);
}

void TestScheduler::grantedPowerOffLetsTheSecondsGoOn()
{
    SchedulerRig rig(u"2024-05-01 22:29:00"_s);
    rig.setTasks({task(u"音乐"_s, u"22:00:00"_s, u"23:00:00"_s)});
    rig.form.shutdownBox = true;
    rig.form.shutdownAt = u"22:30:00"_s;
    rig.scheduler.start();
    rig.runUntil(u"2024-05-01 22:30:01"_s);
    rig.power.answer(true);
    rig.runUntil(u"2024-05-01 23:30:00"_s);
    QCOMPARE(rig.power.calls, 1);
    QVERIFY(rig.status.isEmpty());
    // Nothing is taken up again while the computer goes down.
    QCOMPARE(rig.playback.actions(),
             (QStringList{u"2024-05-01 22:29:01 start 音乐 顺序播放 30000"_s,
                          u"2024-05-01 22:30:00 close"_s}));
}

void TestScheduler::editsApplyAtOnce()
{
    SchedulerRig rig(u"2024-05-01 08:59:59"_s);
    rig.setTasks({task(u"音乐"_s, u"09:00:00"_s, u"21:00:00"_s)});
    rig.scheduler.start();
    rig.runUntil(u"2024-05-01 09:00:05"_s);
    // The end is moved earlier while it plays: it ends at the new end.
    rig.setTasks({task(u"音乐"_s, u"09:00:00"_s, u"09:30:00"_s)});
    rig.runUntil(u"2024-05-01 09:30:01"_s);
    // A task deleted while it plays stops.
    rig.setTasks({task(u"新"_s, u"10:00:00"_s, u"11:00:00"_s)});
    rig.runUntil(u"2024-05-01 10:00:05"_s);
    rig.setTasks({});
    rig.runUntil(u"2024-05-01 10:00:07"_s);
    QCOMPARE(rig.playback.actions(),
             (QStringList{
                 u"2024-05-01 09:00:00 start 音乐 顺序播放 30000"_s, u"2024-05-01 09:30:00 stop"_s,
                 u"2024-05-01 10:00:00 start 新 顺序播放 30000"_s, u"2024-05-01 10:00:05 stop"_s}));
}

// An occasion that a change of the tasks makes under way, and that was not under way before,
// is taken up as the change comes (or at the next second when nobody tells of it).
void TestScheduler::takenUpAfterAChange_data()
{
    QTest::addColumn<QList<TaskRecord>>("before");
    QTest::addColumn<QList<TaskRecord>>("after");
    QTest::addColumn<bool>("told");           // the scheduler hears of the change
    QTest::addColumn<QStringList>("actions"); // up to 10:00:03
    QTest::addColumn<QStringList>("joins");
    const TaskRecord music =
        task(u"音乐"_s, u"09:00:00"_s, u"21:00:00"_s, u"每天"_s, u"30000"_s, u"循环播放"_s);
    const TaskRecord now = task(u"通知"_s, u"10:00:00"_s, u"10:05:00"_s);
    const TaskRecord bell = task(u"铃"_s, u"12:00:00"_s, u"12:00:10"_s);
    // The change comes 300 ms into 10:00:00, after that second was handled.
    QTest::newRow("added at 10:00 for 09:00-21:00")
        << QList<TaskRecord>{} << QList<TaskRecord>{music} << true
        << QStringList{u"2024-05-01 10:00:00 start 音乐 循环播放 30000"_s}
        << QStringList{u"音乐 3600"_s};
    QTest::newRow("added, nobody told: the next second")
        << QList<TaskRecord>{} << QList<TaskRecord>{music} << false
        << QStringList{u"2024-05-01 10:00:01 start 音乐 循环播放 30000"_s}
        << QStringList{u"音乐 3601"_s};
    QTest::newRow("saved as its start second begins")
        << QList<TaskRecord>{bell} << QList<TaskRecord>{bell, now} << true
        << QStringList{u"2024-05-01 10:00:00 start 通知 顺序播放 30000"_s} << QStringList{};
    QTest::newRow("saved as its start second begins, nobody told")
        << QList<TaskRecord>{bell} << QList<TaskRecord>{bell, now} << false
        << QStringList{u"2024-05-01 10:00:01 start 通知 顺序播放 30000"_s}
        << QStringList{u"通知 1"_s};
    QTest::newRow("an end moved later brings it back")
        << QList<TaskRecord>{task(u"早"_s, u"09:00:00"_s, u"09:30:00"_s)}
        << QList<TaskRecord>{task(u"早"_s, u"09:00:00"_s, u"11:00:00"_s)} << true
        << QStringList{u"2024-05-01 10:00:00 start 早 顺序播放 30000"_s}
        << QStringList{u"早 3600"_s};
    QTest::newRow("under way before: left as it is")
        << QList<TaskRecord>{music} << QList<TaskRecord>{music, bell} << true << QStringList{}
        << QStringList{};
    QTest::newRow("a later start that does not hold the speakers waits")
        << QList<TaskRecord>{now} << QList<TaskRecord>{now, music} << true << QStringList{}
        << QStringList{};
}

void TestScheduler::takenUpAfterAChange()
{
    QFETCH(QList<TaskRecord>, before);
    QFETCH(QList<TaskRecord>, after);
    QFETCH(bool, told);
    QFETCH(QStringList, actions);
    QFETCH(QStringList, joins);
    SchedulerRig rig(u"2024-05-01 09:59:58"_s);
    rig.setTasks(before);
    rig.scheduler.start();
    rig.base.advanceTo(rig.momentMs(u"2024-05-01 10:00:00"_s) + 300);
    // What the start-up rule and the seconds up to now did is not the point here.
    rig.playback.log.clear();
    rig.playback.joins.clear();
    rig.setTasks(after);
    if (told)
        rig.scheduler.tasksChanged();
    rig.runUntil(u"2024-05-01 10:00:03"_s);
    QCOMPARE(rig.playback.actions(), actions);
    QCOMPARE(rig.playback.joins, joins);
}

void TestScheduler::dismissedStaysDismissedAfterAChange()
{
    SchedulerRig rig(u"2024-05-01 09:59:58"_s);
    rig.setTasks({task(u"音乐"_s, u"09:00:00"_s, u"21:00:00"_s)});
    rig.scheduler.start();
    rig.runUntil(u"2024-05-01 10:00:00"_s);
    rig.scheduler.dismissAll();
    rig.setTasks({task(u"音乐"_s, u"09:00:00"_s, u"21:00:00"_s),
                  task(u"铃"_s, u"12:00:00"_s, u"12:00:10"_s)});
    rig.scheduler.tasksChanged();
    rig.runUntil(u"2024-05-01 10:00:05"_s);
    QCOMPARE(rig.playback.actions(),
             (QStringList{u"2024-05-01 09:59:59 start 音乐 顺序播放 30000"_s,
                          u"2024-05-01 10:00:00 stop"_s}));
}

// Shortly before a second in which an occasion gets the speakers for the first time, playback
// is told so; a prepared start that the second does not bring is withdrawn.
void TestScheduler::firstStartsArePreparedAhead()
{
    SchedulerRig rig(u"2024-05-01 08:59:50"_s);
    rig.setTasks({task(u"音乐"_s, u"09:00:00"_s, u"21:00:00"_s),
                  task(u"通知"_s, u"09:00:05"_s, u"09:00:08"_s),
                  task(u"铃"_s, u"09:00:20"_s, u"09:00:30"_s)});
    rig.scheduler.start();
    rig.runUntil(u"2024-05-01 09:00:19"_s);
    // The bell's task is deleted in the moment between its look ahead and its second.
    rig.runUntil(u"2024-05-01 09:00:19"_s);
    rig.base.advanceBy(800);
    rig.setTasks({task(u"音乐"_s, u"09:00:00"_s, u"21:00:00"_s),
                  task(u"通知"_s, u"09:00:05"_s, u"09:00:08"_s)});
    rig.runUntil(u"2024-05-01 09:00:21"_s);
    // The resume at 09:00:08 is no first start: nothing is prepared for it.
    QCOMPARE(rig.playback.prepared, (QStringList{u"08:59:59.700 音乐"_s, u"09:00:04.700 通知"_s,
                                                 u"09:00:19.700 铃"_s, u"09:00:20.002 -"_s}));
    QCOMPARE(rig.playback.actions().filter(u"start"_s).size(), 2);
}

void TestScheduler::shutdownPickerTexts()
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

QTEST_APPLESS_MAIN(TestScheduler)
#include "tst_scheduler.moc"
