#include "holidays.h"
#include "holidaytable.h"
#include "options.h"
#include "shutdowntime.h"
#include "taskfile.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

class TestPlanCommand final : public QObject
{
    Q_OBJECT

private slots:
    void generatedWeek();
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
    // End checks stop whatever plays on every ordinary day, whatever the task's play date.
    QStringList expected;
    auto day = [&](const QString& date, bool tuesday, bool oneDate, bool evening) {
        expected << date + u" 08:00:00\tstart\t早操\t循环播放\t30000"_s
                 << date + u" 08:10:00\tstop"_s << date + u" 08:20:00\tstop"_s;
        if (tuesday)
            expected << date + u" 09:00:00\tstart\t周二\t循环播放\t20000"_s;
        expected << date + u" 09:05:00\tstop"_s;
        if (oneDate)
            expected << date + u" 12:00:00\tstart\t五一\t循环播放\t0"_s
                     << date + u" 12:30:00\tstop"_s;
        // After the shutdown the preview goes on as if the computer had been started again.
        expected << date + u" 22:30:00\tshutdown"_s;
        if (evening)
            expected << date + u" 22:40:00\tstart\t晚间\t循环播放\t60000"_s;
        expected << date + u" 23:00:00\tstop"_s;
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
