#include "holidays.h"
#include "holidaytable.h"
#include "options.h"
#include "shutdowntime.h"
#include "taskfile.h"
#include "zones.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

class TestPlanCommand final : public QObject
{
    Q_OBJECT

private slots:
    void generatedWeek();
    void schoolDay();
    void zonesOfACampus_data();
    void zonesOfACampus();
    void badArguments_data();
    void badArguments();

private:
    static QString run(const QStringList& args, int* exitCode);
};

QString TestPlanCommand::run(const QStringList& args, int* exitCode)
{
    QProcess p;
    p.start(QStringLiteral(TAVOLET_CLI), QStringList{u"plan"_s} + args);
    if (!p.waitForFinished(60'000))
        return u"timeout"_s;
    *exitCode = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput());
}

void TestPlanCommand::generatedWeek()
{
    QTemporaryDir dir;
    auto t = [](QString name, QString start, QString end, QString device, QString volume) {
        return TaskRecord{name, start, end, volume, device, u"循环播放"_s, QString()};
    };
    // 2024-05-06 is a Monday; Saturday is a rest day, Thursday a holiday.
    QVERIFY(WriteTaskFile(dir.path(),
                          {
                              t(u"早操"_s, u"08:00:00"_s, u"08:20:00"_s, u"每天"_s, u"30000"_s),
                              t(u"同秒"_s, u"08:00:00"_s, u"08:10:00"_s, u"每天"_s, u"1"_s),
                              t(u"周二"_s, u"09:00:00"_s, u"09:05:00"_s, u"周二"_s, u" 20000x"_s),
                              t(u"五一"_s, u"2024-05-08 12:00:00"_s, u"2024-05-08 12:30:00"_s,
                                u"指定的一天"_s, u"大"_s),
                              t(u"晚间"_s, u"22:40:00"_s, u"23:00:00"_s, u"周一周五"_s, u"60000"_s),
                          }));
    QVERIFY(WriteOption(dir.path(), u"周六"_s, true));
    QVERIFY(WriteOption(dir.path(), u"是否执行关机时间"_s, true));
    QVERIFY(WriteShutdownTime(dir.path(), u"22:30:00"_s));
    HolidayTable table;
    QVERIFY(WriteHolidayFile(dir.path(), {u"2024-05-09"_s}, table));

    int code = -1;
    const QString out = run({u"--data"_s, dir.path(), u"--from"_s, u"2024-05-06 08:00:00"_s,
                             u"--to"_s, u"2024-05-13 08:00:00"_s},
                            &code);
    QCOMPARE(code, 0);
    // Two starts in one second both play, the one that ends first first; an end only stops
    // the occasion it belongs to.
    QStringList expected;
    auto day = [&](const QString& date, bool tuesday, bool oneDate, bool evening) {
        expected << date + u" 08:00:00\tstart\t同秒\t循环播放\t1"_s
                 << date + u" 08:10:00\tstop\t同秒"_s
                 << date + u" 08:10:00\tstart\t早操\t循环播放\t30000"_s
                 << date + u" 08:20:00\tstop\t早操"_s;
        if (tuesday)
            expected << date + u" 09:00:00\tstart\t周二\t循环播放\t20000"_s
                     << date + u" 09:05:00\tstop\t周二"_s;
        if (oneDate)
            expected << date + u" 12:00:00\tstart\t五一\t循环播放\t0"_s
                     << date + u" 12:30:00\tstop\t五一"_s;
        // After the shutdown the preview goes on with nothing under way.
        expected << date + u" 22:30:00\tshutdown"_s;
        if (evening)
            expected << date + u" 22:40:00\tstart\t晚间\t循环播放\t60000"_s
                     << date + u" 23:00:00\tstop\t晚间"_s;
    };
    day(u"2024-05-06"_s, false, false, true);
    day(u"2024-05-07"_s, true, false, false);
    day(u"2024-05-08"_s, false, true, false);
    // 05-09 is a holiday and 05-11 a Saturday rest day: nothing at all.
    day(u"2024-05-10"_s, false, false, true);
    day(u"2024-05-12"_s, false, false, false);
    const QStringList lines = out.split(u'\n', Qt::SkipEmptyParts);
    if (lines != expected)
        qWarning("%s", qPrintable(out));
    QCOMPARE(lines, expected);
}

// The school and shop example: back to back, an announcement over music, a bell at its end.
void TestPlanCommand::schoolDay()
{
    QTemporaryDir dir;
    auto t = [](QString name, QString start, QString end) {
        return TaskRecord{name, start, end, u"30000"_s, u"每天"_s, u"顺序播放"_s, QString()};
    };
    QVERIFY(WriteTaskFile(dir.path(), {
                                          t(u"背景音乐"_s, u"09:00:00"_s, u"21:00:00"_s),
                                          t(u"广播通知"_s, u"12:00:00"_s, u"12:05:00"_s),
                                          t(u"升旗"_s, u"08:00:00"_s, u"08:15:00"_s),
                                          t(u"早操"_s, u"07:30:00"_s, u"08:00:00"_s),
                                          t(u"午铃"_s, u"12:05:00"_s, u"12:05:10"_s),
                                      }));
    int code = -1;
    const QString out = run({u"--data"_s, dir.path(), u"--from"_s, u"2024-05-06 00:00:00"_s,
                             u"--to"_s, u"2024-05-07 00:00:00"_s},
                            &code);
    QCOMPARE(code, 0);
    const QString d = u"2024-05-06 "_s;
    const QString p = u"\t顺序播放\t30000"_s;
    const QStringList expected{
        d + u"07:30:00\tstart\t早操"_s + p,     d + u"08:00:00\tstop\t早操"_s,
        d + u"08:00:00\tstart\t升旗"_s + p,     d + u"08:15:00\tstop\t升旗"_s,
        d + u"09:00:00\tstart\t背景音乐"_s + p, d + u"12:00:00\tstart\t广播通知"_s + p,
        d + u"12:05:00\tstop\t广播通知"_s,      d + u"12:05:00\tstart\t午铃"_s + p,
        d + u"12:05:10\tstop\t午铃"_s,          d + u"12:05:10\tresume\t背景音乐"_s + p,
        d + u"21:00:00\tstop\t背景音乐"_s,
    };
    QCOMPARE(out.split(u'\n', Qt::SkipEmptyParts), expected);
}

// A campus of three zones: each zone's lines are the preview of the tasks that cover it, the
// zones in their order within a second, the shutdown once after them.
void TestPlanCommand::zonesOfACampus_data()
{
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<QStringList>("expected");
    const QString d = u"2024-05-06 "_s;
    const QString p = u"\t顺序播放\t30000"_s;
    const QString t = u"教学楼\t"_s, s = u"宿舍楼\t"_s, y = u"操场\t"_s;
    QTest::newRow("every zone") << QStringList{}
                                << QStringList{
                                       d + u"06:30:00\t"_s + s + u"start\t起床音乐"_s + p,
                                       d + u"06:45:00\t"_s + s + u"stop\t起床音乐"_s,
                                       d + u"07:30:00\t"_s + y + u"start\t早操"_s + p,
                                       d + u"08:00:00\t"_s + t + u"start\t上课铃"_s + p,
                                       d + u"08:00:00\t"_s + s + u"start\t上课铃"_s + p,
                                       d + u"08:00:00\t"_s + y + u"stop\t早操"_s,
                                       d + u"08:00:00\t"_s + y + u"start\t上课铃"_s + p,
                                       d + u"08:00:10\t"_s + t + u"stop\t上课铃"_s,
                                       d + u"08:00:10\t"_s + s + u"stop\t上课铃"_s,
                                       d + u"08:00:10\t"_s + y + u"stop\t上课铃"_s,
                                       d + u"09:00:00\t"_s + s + u"start\t背景音乐"_s + p,
                                       d + u"09:00:00\t"_s + y + u"start\t背景音乐"_s + p,
                                       d + u"12:00:00\t"_s + t + u"start\t教学楼通知"_s + p,
                                       d + u"12:05:00\t"_s + t + u"stop\t教学楼通知"_s,
                                       d + u"12:05:00\t"_s + t + u"start\t午铃"_s + p,
                                       d + u"12:05:00\t"_s + s + u"start\t午铃"_s + p,
                                       d + u"12:05:00\t"_s + y + u"start\t午铃"_s + p,
                                       d + u"12:05:10\t"_s + t + u"stop\t午铃"_s,
                                       d + u"12:05:10\t"_s + s + u"stop\t午铃"_s,
                                       d + u"12:05:10\t"_s + s + u"resume\t背景音乐"_s + p,
                                       d + u"12:05:10\t"_s + y + u"stop\t午铃"_s,
                                       d + u"12:05:10\t"_s + y + u"resume\t背景音乐"_s + p,
                                       d + u"21:00:00\t"_s + s + u"stop\t背景音乐"_s,
                                       d + u"21:00:00\t"_s + y + u"stop\t背景音乐"_s,
                                       d + u"22:00:00\tshutdown"_s,
                                   };
    QTest::newRow("--zone 操场")
        << QStringList{u"--zone"_s, u"操场"_s}
        << QStringList{
               d + u"07:30:00\tstart\t早操"_s + p,     d + u"08:00:00\tstop\t早操"_s,
               d + u"08:00:00\tstart\t上课铃"_s + p,   d + u"08:00:10\tstop\t上课铃"_s,
               d + u"09:00:00\tstart\t背景音乐"_s + p, d + u"12:05:00\tstart\t午铃"_s + p,
               d + u"12:05:10\tstop\t午铃"_s,          d + u"12:05:10\tresume\t背景音乐"_s + p,
               d + u"21:00:00\tstop\t背景音乐"_s,      d + u"22:00:00\tshutdown"_s,
           };
    QTest::newRow("--zone 教学楼") << QStringList{u"--zone"_s, u"教学楼"_s}
                                   << QStringList{
                                          d + u"08:00:00\tstart\t上课铃"_s + p,
                                          d + u"08:00:10\tstop\t上课铃"_s,
                                          d + u"12:00:00\tstart\t教学楼通知"_s + p,
                                          d + u"12:05:00\tstop\t教学楼通知"_s,
                                          d + u"12:05:00\tstart\t午铃"_s + p,
                                          d + u"12:05:10\tstop\t午铃"_s,
                                          d + u"22:00:00\tshutdown"_s,
                                      };
    QTest::newRow("--zone of no zone") << QStringList{u"--zone"_s, u"礼堂"_s} << QStringList{};
}

void TestPlanCommand::zonesOfACampus()
{
    QFETCH(QStringList, extra);
    QFETCH(QStringList, expected);
    QTemporaryDir dir;
    auto t = [](QString name, QString start, QString end) {
        return TaskRecord{name, start, end, u"30000"_s, u"每天"_s, u"顺序播放"_s, QString()};
    };
    QVERIFY(WriteTaskFile(dir.path(), {
                                          t(u"起床音乐"_s, u"06:30:00"_s, u"06:45:00"_s),
                                          t(u"早操"_s, u"07:30:00"_s, u"08:00:00"_s),
                                          t(u"上课铃"_s, u"08:00:00"_s, u"08:00:10"_s),
                                          t(u"背景音乐"_s, u"09:00:00"_s, u"21:00:00"_s),
                                          t(u"礼堂演出"_s, u"10:00:00"_s, u"10:05:00"_s),
                                          t(u"教学楼通知"_s, u"12:00:00"_s, u"12:05:00"_s),
                                          t(u"午铃"_s, u"12:05:00"_s, u"12:05:10"_s),
                                      }));
    QVERIFY(WriteOption(dir.path(), u"是否执行关机时间"_s, true));
    QVERIFY(WriteShutdownTime(dir.path(), u"22:00:00"_s));
    ZoneSet zones;
    QString reason;
    QVERIFY(zones.setZone(u"教学楼"_s, {u"room-3-1"_s, u"room-3-2"_s}, false, &reason));
    QVERIFY(zones.setZone(u"宿舍楼"_s, {u"dorm-1"_s}, false, &reason));
    QVERIFY(zones.setZone(u"操场"_s, {u"field"_s}, false, &reason));
    QVERIFY(zones.setZone(u"礼堂"_s, {}, false, &reason));
    QVERIFY(zones.assign(u"起床音乐"_s, {u"宿舍楼"_s}, &reason));
    QVERIFY(zones.assign(u"早操"_s, {u"操场"_s}, &reason));
    QVERIFY(zones.assign(u"背景音乐"_s, {u"宿舍楼"_s, u"操场"_s}, &reason));
    QVERIFY(zones.assign(u"礼堂演出"_s, {u"礼堂"_s}, &reason));
    QVERIFY(zones.assign(u"教学楼通知"_s, {u"教学楼"_s}, &reason));
    // The hall is gone again: its task covers no zone and is heard nowhere.
    QVERIFY(zones.removeZone(u"礼堂"_s, &reason));
    QVERIFY(zones.write(dir.path()));

    int code = -1;
    const QString out =
        run(QStringList{u"--data"_s, dir.path(), u"--from"_s, u"2024-05-06 00:00:00"_s, u"--to"_s,
                        u"2024-05-07 00:00:00"_s} +
                extra,
            &code);
    QCOMPARE(code, expected.isEmpty() ? 2 : 0);
    const QStringList lines = out.split(u'\n', Qt::SkipEmptyParts);
    if (lines != expected)
        qWarning("%s", qPrintable(out));
    QCOMPARE(lines, expected);
}

void TestPlanCommand::badArguments_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("none") << QStringList{};
    QTest::newRow("no to") << QStringList{u"--from"_s, u"2024-05-06 08:00:00"_s};
    QTest::newRow("bad moment") << QStringList{u"--from"_s, u"2024-5-6 8:00"_s, u"--to"_s,
                                               u"2024-05-07 08:00:00"_s};
    QTest::newRow("backwards") << QStringList{u"--from"_s, u"2024-05-07 08:00:00"_s, u"--to"_s,
                                              u"2024-05-06 08:00:00"_s};
    QTest::newRow("missing dir") << QStringList{u"--data"_s, u"/nonexistent/tavolet"_s,
                                                u"--from"_s, u"2024-05-06 08:00:00"_s,
                                                u"--to"_s,   u"2024-05-07 08:00:00"_s};
    QTest::newRow("unknown") << QStringList{u"--week"_s, u"1"_s};
}

void TestPlanCommand::badArguments()
{
    QFETCH(QStringList, args);
    int code = -1;
    QCOMPARE(run(args, &code), QString());
    QCOMPARE(code, 2);
}

QTEST_GUILESS_MAIN(TestPlanCommand)
#include "tst_plancommand.moc"
