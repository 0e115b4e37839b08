#include "holidays.h"
#include "options.h"
#include "schedulerrig.h"
#include "shutdowntime.h"
#include "taskfile.h"
#include "workdays.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Make-up workdays in the scheduler: a rest weekday listed as a make-up workday is worked
// as an ordinary day, a holiday still is not.
class TestWorkdayTick final : public QObject
{
    Q_OBJECT

private slots:
    void dayOfTheWeek_data();
    void dayOfTheWeek();
    void catchUpOnAMakeUpDay_data();
    void catchUpOnAMakeUpDay();
    void planOverAWeekWithAMakeUpSaturday();
};

namespace {

// 2026-10-10 and 2026-10-17 are Saturdays, 2026-10-01 a Thursday.
void prepare(SchedulerRig& rig, const QStringList& holidays)
{
    rig.setTasks({task(u"铃声"_s, u"08:00:00"_s, u"08:00:10"_s)});
    rig.form.restDays[6] = true;
    rig.form.restDays[0] = true;
    rig.form.shutdownBox = true;
    rig.form.shutdownAt = u"08:00:20"_s;
    rig.holidays.assign(holidays);
    rig.holidays.setWorkdays({u"2026-09-27"_s, u"2026-10-10"_s});
}

} // namespace

void TestWorkdayTick::dayOfTheWeek_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<QStringList>("holidays");
    QTest::addColumn<bool>("worked");
    QTest::newRow("make-up Saturday") << u"2026-10-10"_s << QStringList{} << true;
    QTest::newRow("make-up Sunday") << u"2026-09-27"_s << QStringList{} << true;
    QTest::newRow("next Saturday") << u"2026-10-17"_s << QStringList{} << false;
    QTest::newRow("weekday holiday") << u"2026-10-01"_s << QStringList{u"2026-10-01"_s} << false;
    QTest::newRow("holiday and make-up day")
        << u"2026-10-10"_s << QStringList{u"2026-10-10"_s} << false;
    QTest::newRow("ordinary Friday") << u"2026-10-09"_s << QStringList{} << true;
}

void TestWorkdayTick::dayOfTheWeek()
{
    QFETCH(QString, date);
    QFETCH(QStringList, holidays);
    QFETCH(bool, worked);
    SchedulerRig rig(date + u" 07:59:58"_s);
    prepare(rig, holidays);
    rig.scheduler.start();
    rig.runUntil(date + u" 08:00:30"_s);
    const QStringList expected =
        worked ? QStringList{date + u" 08:00:00 start 铃声 顺序播放 30000"_s,
                             date + u" 08:00:10 stop"_s, date + u" 08:00:20 close"_s}
               : QStringList{};
    QCOMPARE(rig.playback.actions(), expected);
    QCOMPARE(rig.power.calls, worked ? 1 : 0);
}

void TestWorkdayTick::catchUpOnAMakeUpDay_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<bool>("resumed");
    QTest::newRow("make-up Saturday") << u"2026-10-10"_s << true;
    QTest::newRow("next Saturday") << u"2026-10-17"_s << false;
}

void TestWorkdayTick::catchUpOnAMakeUpDay()
{
    QFETCH(QString, date);
    QFETCH(bool, resumed);
    SchedulerRig rig(date + u" 12:00:00"_s);
    prepare(rig, {});
    rig.setTasks({task(u"广播"_s, u"11:00:00"_s, u"13:00:00"_s)});
    rig.scheduler.start();
    rig.base.advanceBy(1500);
    QCOMPARE(rig.playback.actions(),
             resumed ? QStringList{date + u" 12:00:01 start 广播 顺序播放 30000"_s}
                     : QStringList{});
}

void TestWorkdayTick::planOverAWeekWithAMakeUpSaturday()
{
    QTemporaryDir dir;
    QVERIFY(WriteTaskFile(
        dir.path(),
        {TaskRecord{
            u"上课"_s, u"08:00:00"_s, u"08:45:00"_s, u"40000"_s, u"每天"_s, u"顺序播放"_s, {}}}));
    QVERIFY(WriteOption(dir.path(), u"周六"_s, true));
    QVERIFY(WriteOption(dir.path(), u"周日"_s, true));
    QVERIFY(WriteOption(dir.path(), u"是否执行关机时间"_s, true));
    QVERIFY(WriteShutdownTime(dir.path(), u"17:00:00"_s));
    HolidayTable table;
    // Thursday 10-08 a holiday, Saturday 10-10 a make-up workday, Saturday 10-03 not.
    QVERIFY(WriteCalendarFile(dir.path(), {u"2026-10-08"_s}, {u"2026-10-10"_s}, table));

    QProcess p;
    p.start(QStringLiteral(TAVOLET_CLI),
            {u"plan"_s, u"--data"_s, dir.path(), u"--from"_s, u"2026-10-03 00:00:00"_s, u"--to"_s,
             u"2026-10-12 00:00:00"_s});
    QVERIFY(p.waitForFinished(60'000));
    QCOMPARE(p.exitCode(), 0);
    QStringList expected;
    for (const QString& date :
         {u"2026-10-05"_s, u"2026-10-06"_s, u"2026-10-07"_s, u"2026-10-09"_s, u"2026-10-10"_s})
        expected << date + u" 08:00:00\tstart\t上课\t顺序播放\t40000"_s
                 << date + u" 08:45:00\tstop\t上课"_s << date + u" 17:00:00\tshutdown"_s;
    QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts),
             expected);

    p.start(QStringLiteral(TAVOLET_CLI), {u"dump"_s, u"--data"_s, dir.path()});
    QVERIFY(p.waitForFinished(60'000));
    const QByteArray json = p.readAllStandardOutput();
    QVERIFY2(json.contains("\n  \"holidays\": [\"2026-10-08\"],\n") &&
                 json.contains("\n  \"workdays\": [\"2026-10-10\"],\n"),
             json.constData());
}

QTEST_APPLESS_MAIN(TestWorkdayTick)
#include "tst_workdaytick.moc"
