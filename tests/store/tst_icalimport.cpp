#include "holidays.h"
#include "icalimport.h"
#include "officecalendar.h"
#include "storetestutil.h"
#include "workdays.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace StoreTest;

class TestIcalImport final : public QObject
{
    Q_OBJECT

private slots:
    void sampleYear();
    void realWorldShapes_data();
    void realWorldShapes();
    void repeatRules_data();
    void repeatRules();
    void malformedFileIsAnError_data();
    void malformedFileIsAnError();
    void refusalsSayWhatToDo_data();
    void refusalsSayWhatToDo();
    void previewCountsChangedDates();
    void importAddsOnceAndCancelWritesNothing();
    void publishedCalendars_data();
    void publishedCalendars();
    void officeCalendarOfTenMegabytes();
    void aboveTheLimitSaysTheLimit();
    void commandLineListsTheDatesThatChangeKind();
};

namespace {

const QDate kHorizon(2032, 12, 31);

QByteArray calendar(const QByteArray& events)
{
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//tests//ZH\r\n" + events +
           "END:VCALENDAR\r\n";
}

QByteArray allDay(const QByteArray& summary, const QByteArray& start, const QByteArray& more)
{
    return "BEGIN:VEVENT\r\nUID:" + start + "@t\r\nSUMMARY:" + summary +
           "\r\nDTSTART;VALUE=DATE:" + start + "\r\n" + more + "END:VEVENT\r\n";
}

QStringList days(const QString& first, int n)
{
    QStringList out;
    for (int i = 0; i < n; ++i)
        out.append(QDate::fromString(first, u"yyyy-MM-dd"_s).addDays(i).toString(u"yyyy-MM-dd"_s));
    return out;
}

// Dates written as "2026-02-15+9" (nine days from 2026-02-15) or "2026-02-14", blank-separated.
QStringList spans(const QString& text)
{
    QStringList out;
    for (const QString& item : text.split(u' ', Qt::SkipEmptyParts)) {
        const QStringList parts = item.split(u'+');
        out += days(parts[0], parts.size() > 1 ? parts[1].toInt() : 1);
    }
    std::sort(out.begin(), out.end());
    return out;
}

struct CliRun
{
    int exitCode = -1;
    QString out, err;
};

CliRun importHolidays(const QStringList& args)
{
    QProcess process;
    process.start(QStringLiteral(TAVOLET_CLI_PATH), QStringList{u"import-holidays"_s} + args);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

} // namespace

void TestIcalImport::sampleYear()
{
    const CalendarImport c =
        readCalendarFile(fixture(u"calendar/festivals-2031.ics"_s), QDate(2031, 12, 31));
    QVERIFY2(c.ok(), qPrintable(c.error));
    // The end date is exclusive: 春节 01-22 .. 01-28, 国庆节 10-01 .. 10-07.
    const QStringList holidays = QStringList{u"2031-01-01"_s} + days(u"2031-01-22"_s, 7) +
                                 QStringList{u"2031-03-12"_s} + days(u"2031-10-01"_s, 7) +
                                 QStringList{u"2032-03-12"_s, u"2033-03-12"_s};
    QCOMPARE(c.holidays, holidays);
    QCOMPARE(c.workdays, (QStringList{u"2031-01-19"_s, u"2031-09-28"_s}));
    QCOMPARE(c.events, 6);
    QCOMPARE(c.repeating, 1);
    QCOMPARE(c.skipped, 1); // the meeting at 09:00
    QCOMPARE(c.firstDate(), u"2031-01-01"_s);
    QCOMPARE(c.lastDate(), u"2033-03-12"_s);
}

void TestIcalImport::realWorldShapes_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("holidays");
    QTest::addColumn<QStringList>("workdays");
    QTest::addColumn<int>("skipped");
    // CRLF, folded lines (one in the middle of a character), VTIMEZONE, X-WR-* and a
    // DTSTAMP written as a date in every event; multi-day holidays, one-day make-up days.
    QTest::newRow("all-day events, 2026")
        << u"allday-2026.ics"_s
        << days(u"2026-01-01"_s, 3) + days(u"2026-02-15"_s, 9) + days(u"2026-10-01"_s, 7)
        << QStringList{u"2026-01-04"_s, u"2026-02-14"_s, u"2026-02-28"_s, u"2026-09-20"_s} << 0;
    // LF and a BOM; one event per day with a day counter and DTEND equal to DTSTART; make-up
    // days at 09:00 floating, with TZID and in UTC (16:00 UTC is the next day in China); a
    // timed event that is no make-up day and a cancelled one are left out.
    QTest::newRow("one event per day, timed make-up days, 2024")
        << u"perday-2024.ics"_s
        << QStringList{u"2024-01-01"_s} + days(u"2024-02-10"_s, 8) + days(u"2024-05-01"_s, 5)
        << QStringList{u"2024-02-04"_s, u"2024-02-18"_s, u"2024-04-28"_s, u"2024-05-11"_s} << 2;
    QTest::newRow("several years, DURATION, no end")
        << u"years-2025-2027.ics"_s
        << days(u"2025-04-04"_s, 3) + days(u"2026-06-19"_s, 3) + QStringList{u"2027-01-01"_s}
        << QStringList{u"2025-09-28"_s, u"2027-01-02"_s} << 0;
}

void TestIcalImport::realWorldShapes()
{
    QFETCH(QString, file);
    QFETCH(QStringList, holidays);
    QFETCH(QStringList, workdays);
    QFETCH(int, skipped);
    const CalendarImport c = readCalendarFile(fixture(u"calendar/"_s + file), kHorizon);
    QVERIFY2(c.ok(), qPrintable(c.error));
    QCOMPARE(c.holidays, holidays);
    QCOMPARE(c.workdays, workdays);
    QCOMPARE(c.skipped, skipped);
}

void TestIcalImport::repeatRules_data()
{
    QTest::addColumn<QByteArray>("event");
    QTest::addColumn<QStringList>("holidays");
    QTest::newRow("yearly without end, up to the horizon")
        << allDay("元旦", "20310101", "RRULE:FREQ=YEARLY\r\n")
        << QStringList{u"2031-01-01"_s, u"2032-01-01"_s};
    QTest::newRow("weekly with an exception")
        << allDay("假期", "20310703", "RRULE:FREQ=WEEKLY;COUNT=3\r\nEXDATE;VALUE=DATE:20310710\r\n")
        << QStringList{u"2031-07-03"_s, u"2031-07-17"_s};
    QTest::newRow("two days, until")
        << allDay("节", "20310501",
                  "DTEND;VALUE=DATE:20310503\r\nRRULE:FREQ=YEARLY;UNTIL=20320501\r\n")
        << QStringList{u"2031-05-01"_s, u"2031-05-02"_s, u"2032-05-01"_s, u"2032-05-02"_s};
    QTest::newRow("cancelled") << allDay("取消", "20310601", "STATUS:CANCELLED\r\n")
                               << QStringList{};
    // An end that is not after the start: the start day, as generators of one-day events
    // write it.
    QTest::newRow("end equal to start") << allDay("节", "20310601", "DTEND;VALUE=DATE:20310601\r\n")
                                        << QStringList{u"2031-06-01"_s};
    QTest::newRow("end before start") << allDay("错", "20310601", "DTEND;VALUE=DATE:20310501\r\n")
                                      << QStringList{u"2031-06-01"_s};
}

void TestIcalImport::repeatRules()
{
    QFETCH(QByteArray, event);
    QFETCH(QStringList, holidays);
    const CalendarImport c = parseCalendar(calendar(event), kHorizon);
    QVERIFY2(c.ok(), qPrintable(c.error));
    QCOMPARE(c.holidays, holidays);
    QCOMPARE(c.skipped, holidays.isEmpty() ? 1 : 0);
}

void TestIcalImport::malformedFileIsAnError_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("text") << QByteArray("春节 2031-01-22\n");
    QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    QTest::newRow("cut off") << QByteArray("BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nDTSTART:2031");
    QTest::newRow("event alone") << allDay("元旦", "20310101", {});
    QTest::newRow("bad date") << calendar(allDay("元旦", "2031xx01", {}));
    QTest::newRow("bad rule") << calendar(allDay("元旦", "20310101", "RRULE:FREQ=OFTEN\r\n"));
    QTest::newRow("too many dates")
        << calendar(allDay("长", "20310101",
                           "DTEND;VALUE=DATE:20320101\r\nRRULE:FREQ=YEARLY;"
                           "COUNT=900\r\n"));
}

void TestIcalImport::malformedFileIsAnError()
{
    QFETCH(QByteArray, bytes);
    const CalendarImport c = parseCalendar(bytes, kHorizon);
    QVERIFY(!c.ok());
    QVERIFY(c.holidays.isEmpty() && c.workdays.isEmpty());
    QTemporaryDir tmp;
    QVERIFY(!readCalendarFile(tmp.filePath(u"missing.ics"_s), kHorizon).ok());
}

void TestIcalImport::refusalsSayWhatToDo_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("english");
    const QString notCalendar = u"这个文件不是日历文件，没有导入任何日期。"_s;
    QTest::newRow("a web page") << QByteArray("<!DOCTYPE html>\n<html><body>登录</body></html>\n")
                                << notCalendar << u"not a calendar"_s;
    QTest::newRow("a task file") << QByteArray("[FileInfo0]\r\nName=早操\r\n") << notCalendar
                                 << u"not a calendar"_s;
    QTest::newRow("a used property broken")
        << calendar(allDay("元旦", "20310101", {}) + allDay("春节", "2031xx22", {}))
        << u"文件在第 12 行损坏，没有导入任何日期。"_s << u"damaged at line 12"_s;
    QTest::newRow("a broken rule, folded lines before it")
        << calendar("X-WR-CALDESC:a\r\n b\r\n c\r\n" +
                    allDay("元旦", "20310101", "RRULE:FREQ=SOMETIMES\r\n"))
        << u"文件在第 11 行损坏，没有导入任何日期。"_s << u"damaged at line 11"_s;
    QTest::newRow("cut off") << QByteArray("BEGIN:VCALENDAR\nBEGIN:VEVENT\nDTSTART:2031")
                             << u"文件在第 3 行损坏，没有导入任何日期。"_s
                             << u"damaged at line 3"_s;
    QTest::newRow("ends that do not match")
        << QByteArray("BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nEND:VTODO\r\nEND:VCALENDAR\r\n")
        << u"文件在第 3 行损坏，没有导入任何日期。"_s << u"damaged at line 3"_s;
}

void TestIcalImport::refusalsSayWhatToDo()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    QFETCH(QString, english);
    const CalendarImport c = parseCalendar(bytes, kHorizon);
    QVERIFY(!c.ok());
    QVERIFY2(c.error.startsWith(message), qPrintable(c.error));
    QVERIFY2(c.errorInEnglish().contains(english), qPrintable(c.errorInEnglish()));
    QVERIFY(c.holidays.isEmpty() && c.workdays.isEmpty());
}

void TestIcalImport::previewCountsChangedDates()
{
    // Broken properties the import does not use change nothing.
    const CalendarImport c =
        parseCalendar(calendar(allDay("春节", "20310122",
                                      "DTSTAMP;VALUE=DATE:20310101\r\n"
                                      "DTEND;VALUE=DATE:20310124\r\n"
                                      "X-ALT-DESC;FMTTYPE=text/html;BROKEN\r\n") +
                               allDay("春节补班", "20310119", "CREATED:yesterday\r\n")),
                      kHorizon);
    QVERIFY2(c.ok(), qPrintable(c.error));
    const CalendarChanges changes =
        compareCalendar(c, {u"2031-01-19"_s, u"2031-01-22"_s}, {u"2031-01-23"_s});
    QCOMPARE(changes.newHolidays, QStringList{u"2031-01-23"_s});
    QCOMPARE(changes.newWorkdays, QStringList{u"2031-01-19"_s});
    QCOMPARE(changes.holidaysToWorkdays, QStringList{u"2031-01-19"_s});
    QCOMPARE(changes.workdaysToHolidays, QStringList{u"2031-01-23"_s});
    const QStringList preview = calendarPreview(u"/x/假期.ics"_s, c, changes);
    QVERIFY(preview.contains(u"其中 1 个您已有的节假日将改为调休上班日: 2031-01-19"_s));
    QVERIFY(preview.contains(u"其中 1 个您已有的调休上班日将改为节假日: 2031-01-23"_s));
}

void TestIcalImport::importAddsOnceAndCancelWritesNothing()
{
    QTemporaryDir tmp;
    HolidayTable table;
    QStringList holidays;
    QStringList workdays;
    QVERIFY(AddHoliday(tmp.path(), holidays, u"2031-01-01"_s, table));
    QVERIFY(AddHoliday(tmp.path(), holidays, u"2031-09-28"_s, table));
    const QByteArray before = readBytes(tmp.filePath(u"date.ini"_s));
    const CalendarImport c =
        readCalendarFile(fixture(u"calendar/festivals-2031.ics"_s), QDate(2031, 12, 31));
    // Cancelled: the preview read the file, and nothing was written.
    QCOMPARE(readBytes(tmp.filePath(u"date.ini"_s)), before);

    int added = 0;
    QVERIFY(
        AddCalendarDates(tmp.path(), holidays, workdays, c.holidays, c.workdays, table, &added));
    QCOMPARE(added, int(c.holidays.size() + c.workdays.size()) - 1); // 01-01 was there
    QCOMPARE(holidays.count(u"2031-01-01"_s), 1);
    QVERIFY(!holidays.contains(u"2031-09-28"_s)); // now a make-up workday
    QCOMPARE(workdays, c.workdays);
    // A second import adds nothing and leaves the file as it is.
    const QByteArray once = readBytes(tmp.filePath(u"date.ini"_s));
    QVERIFY(
        AddCalendarDates(tmp.path(), holidays, workdays, c.holidays, c.workdays, table, &added));
    QCOMPARE(added, 0);
    QCOMPARE(readBytes(tmp.filePath(u"date.ini"_s)), once);
    HolidayTable reloaded;
    QCOMPARE(HolidayListOrder(LoadHolidays(tmp.path(), reloaded)), c.holidays);
    QCOMPARE(reloaded.workdays(), c.workdays);
}

// Calendars in the shapes their publishers write, 2026 (make-up Saturdays 02-14, 02-28, 10-10):
// each gives exactly its holidays and make-up days through the command line into "date.ini".
void TestIcalImport::publishedCalendars_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("holidays");
    QTest::addColumn<QString>("workdays");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message"); // in the output or the error output
    const QString gov = u"2026-01-01+3 2026-02-15+9 2026-04-04+3 2026-05-01+5 2026-06-19+3 "
                        "2026-10-01+7"_s;
    const QString govWork = u"2026-01-04 2026-02-14 2026-02-28 2026-05-09 2026-09-20 2026-10-10"_s;
    // （休）and（班）after the names; festivals, 24 solar terms (CATEGORIES:二十四节气), a
    // teachers' day and Christmas for ever, a birthday since 1980: no days off.
    QTest::newRow("government notice, brackets")
        << u"gov-2026.ics"_s << gov << govWork << 0 << u"其中没有标记的全天事件"_s;
    // 放假 and 调休上班 in a file saved as GBK, LF, no BOM.
    QTest::newRow("GBK file") << u"gbk-2026.ics"_s << u"2026-01-01+3 2026-02-15+9 2026-10-01+7"_s
                              << u"2026-01-04 2026-02-14 2026-02-28 2026-09-20 2026-10-10"_s << 0
                              << u"编码 encoding: GB18030"_s;
    // Unmarked names; X-APPLE-SPECIAL-DAY says which is which. 情人节 falls on a make-up day.
    QTest::newRow("Apple export") << u"apple-2026.ics"_s << u"2026-02-15+9 2026-10-01+7"_s
                                  << u"2026-02-14 2026-02-28 2026-09-20 2026-10-10"_s << 0
                                  << u"跳过 skipped: 3 "_s;
    // CATEGORIES:节假日/Holiday, 劳动节(班) with BUSY, make-up days at 07:40-17:10 in
    // "China Standard Time", a weekly meeting, a meeting on make-up days, an all-day sports
    // meeting.
    QTest::newRow("Outlook export")
        << u"outlook-2026.ics"_s << u"2026-05-01+5 2026-06-19+3 2026-10-01+7"_s
        << u"2026-05-09 2026-09-20 2026-10-10"_s << 0 << u"跳过 skipped: 4 "_s;
    // Only the make-up days are marked (春节调休); festivals and the solar term 清明 beside
    // the plain days off, 情人节 on a make-up day.
    QTest::newRow("Google export") << u"google-2026.ics"_s << u"2026-02-16+4 2026-04-05"_s
                                   << u"2026-02-14 2026-02-28"_s << 0 << u"跳过 skipped: 8 "_s;
    // Local midnight to midnight with TZID, one span in UTC, a festival repeating for ever.
    QTest::newRow("whole days as timed events")
        << u"midnight-2026.ics"_s << u"2026-01-01+3 2026-02-15+9 2026-05-01+5"_s
        << u"2026-01-04 2026-02-14 2026-02-28"_s << 0 << u"跳过 skipped: 3 "_s;
    QTest::newRow("marks in CATEGORIES only")
        << u"categories-2026.ics"_s << u"2026-05-01+5 2026-06-19+3 2026-09-25+3"_s
        << u"2026-01-04 2026-05-09 2026-09-20 2026-10-10"_s << 0 << u"跳过 skipped: 3 "_s;
    // "寒假春节放假（2月14日周六、2月28日周六上班）", [上班], [加班], [放假], (班), 【班】, 调休,
    // 休息.
    QTest::newRow("the leading word decides")
        << u"leading-2026.ics"_s
        << u"2026-01-01+3 2026-02-15+9 2026-05-01+5 2026-06-19+3 2026-09-25+3 2026-10-01+7"_s
        << govWork << 0 << u"跳过 skipped: 1 "_s;
    // No mark anywhere: every all-day event is a holiday, as before.
    QTest::newRow("no marks at all") << u"plain-2027.ics"_s << u"2027-01-01 2027-02-06+3"_s
                                     << QString() << 0 << u"已保存到 saved to: "_s;
    QTest::newRow("nothing found") << u"meetings-only.ics"_s << QString() << QString() << 1
                                   << u"这个文件中没有找到节假日或调休上班日，没有导入任何日期。"_s;
}

void TestIcalImport::publishedCalendars()
{
    QFETCH(QString, file);
    QFETCH(QString, holidays);
    QFETCH(QString, workdays);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    const QString path = fixture(u"calendar/"_s + file);
    const CalendarImport c = readCalendarFile(path, kHorizon);
    QCOMPARE(c.holidays, spans(holidays));
    QCOMPARE(c.workdays, spans(workdays));
    QCOMPARE(c.ok(), exitCode == 0);

    QTemporaryDir data;
    const CliRun run = importHolidays({path, u"--data"_s, data.path()});
    QCOMPARE(run.exitCode, exitCode);
    const QString said = run.out + run.err;
    QVERIFY2(said.contains(message), qPrintable(said));
    HolidayTable table;
    QCOMPARE(HolidayListOrder(LoadHolidays(data.path(), table)), spans(holidays));
    QCOMPARE(table.workdays(), spans(workdays));
    if (exitCode != 0) {
        QVERIFY(run.err.contains(u"no holiday or make-up workday was found"_s));
        QVERIFY(filesIn(data.path()).isEmpty());
    }
}

// 11,000 meetings and the holidays among them, in a file over 10 MiB.
void TestIcalImport::officeCalendarOfTenMegabytes()
{
    QTemporaryDir tmp;
    int meetings = 0;
    const QByteArray bytes = OfficeCalendar::make(10 << 20, &meetings);
    QVERIFY2(meetings > 10'000, qPrintable(QString::number(meetings)));
    const QString path = tmp.filePath(u"教务处.ics"_s);
    QVERIFY(writeBytes(path, bytes));
    const CalendarImport c = readCalendarFile(path, kHorizon);
    QVERIFY2(c.ok(), qPrintable(c.error));
    QCOMPARE(c.holidays, OfficeCalendar::holidays());
    QCOMPARE(c.workdays, OfficeCalendar::workdays());
    QCOMPARE(c.skipped, meetings);
    QVERIFY(!c.readAsGb18030);
}

void TestIcalImport::aboveTheLimitSaysTheLimit()
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath(u"big.ics"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(calendar(allDay("春节（休）", "20260215", "DTEND;VALUE=DATE:20260224\r\n")));
    QVERIFY(file.resize((qint64(kMaxCalendarMegabytes) << 20) + 1)); // sparse: no disk used
    file.close();
    const CalendarImport c = readCalendarFile(path, kHorizon);
    QCOMPARE(c.problem, CalendarProblem::TooLarge);
    QCOMPARE(c.error, u"这个文件大于 64 MB，超过了可以导入的大小，没有导入任何日期。"_s);
    const CliRun run = importHolidays({path, u"--data"_s, tmp.path()});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(u"larger than 64 MiB"_s), qPrintable(run.err));
}

// The user's own holiday on a make-up Saturday and make-up day in the National Day week.
void TestIcalImport::commandLineListsTheDatesThatChangeKind()
{
    QTemporaryDir data;
    HolidayTable table;
    QVERIFY(WriteCalendarFile(data.path(), {u"2026-02-14"_s, u"2026-10-10"_s, u"2026-12-24"_s},
                              {u"2026-10-03"_s}, table));
    const CliRun run = importHolidays(
        {fixture(u"calendar/gov-2026.ics"_s), u"--data"_s, data.path(), u"--dry-run"_s});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.contains(u"您已有的节假日将改为调休上班日 your holidays that become make-up "
                              "workdays: 2026-02-14, 2026-10-10\n"_s),
             qPrintable(run.out));
    QVERIFY(run.out.contains(u"您已有的调休上班日将改为节假日 your make-up workdays that become "
                             "holidays: 2026-10-03\n"_s));
    QVERIFY(run.out.contains(
        u"+ 2026-02-14 调休上班日 make-up workday (原为节假日 was a holiday)\n"_s));
    QVERIFY(run.out.contains(
        u"+ 2026-10-03 节假日 holiday (原为调休上班日 was a make-up workday)\n"_s));
}

QTEST_APPLESS_MAIN(TestIcalImport)
#include "tst_icalimport.moc"
