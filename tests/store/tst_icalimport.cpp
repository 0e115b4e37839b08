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
    void repeatRules_data();
    void repeatRules();
    void malformedFileIsAnError_data();
    void malformedFileIsAnError();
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
    QTest::newRow("end before start")
        << allDay("错", "20310601", "DTEND;VALUE=DATE:20310501\r\n") << QStringList{};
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
