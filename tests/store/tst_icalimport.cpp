#include "holidays.h"
#include "icalimport.h"
#include "storetestutil.h"
#include "workdays.h"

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

QTEST_APPLESS_MAIN(TestIcalImport)
#include "tst_icalimport.moc"
