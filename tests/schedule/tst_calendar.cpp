#include "calendar.h"
#include "localmoment.h"
#include "momenttext.h"

#include <QDate>
#include <QTest>

#include <cstdlib>
#include <ctime>

using namespace Qt::Literals::StringLiterals;

class TestCalendar final : public QObject
{
    Q_OBJECT

private slots:
    void leapYears();
    void dayOfYearAndWeekday_data();
    void dayOfYearAndWeekday();
    void weekdayAgreesWithQDateFrom1900To2200();
    void weekdayNames();
    void dateKeys();
    void formatting();
    void parse_data();
    void parse();
    void localRoundTripAndSpan();
    void daylightSavingDecidedByPlatform();
};

void TestCalendar::leapYears()
{
    QVERIFY(IsLeapYear(2024));
    QVERIFY(IsLeapYear(2000));
    QVERIFY(!IsLeapYear(1900));
    QVERIFY(!IsLeapYear(2100));
    QVERIFY(!IsLeapYear(2023));
}

void TestCalendar::dayOfYearAndWeekday_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::addColumn<int>("dayOfYear");
    QTest::addColumn<int>("dayOfWeek");
    QTest::newRow("1 May 2024") << 2024 << 5 << 1 << 122 << 3;
    QTest::newRow("29 Feb 2024") << 2024 << 2 << 29 << 60 << 4;
    QTest::newRow("1 Mar 2024") << 2024 << 3 << 1 << 61 << 5;
    QTest::newRow("1 Mar 2100") << 2100 << 3 << 1 << 60 << 1;
    QTest::newRow("1 Mar 2000") << 2000 << 3 << 1 << 61 << 3;
    QTest::newRow("31 Dec 2024") << 2024 << 12 << 31 << 366 << 2;
    QTest::newRow("31 Dec 2023") << 2023 << 12 << 31 << 365 << 0;
    QTest::newRow("1 Jan 2023") << 2023 << 1 << 1 << 1 << 0;
    QTest::newRow("1 Jan 1") << 1 << 1 << 1 << 1 << 1;
}

void TestCalendar::dayOfYearAndWeekday()
{
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, day);
    QFETCH(int, dayOfYear);
    QFETCH(int, dayOfWeek);
    QCOMPARE(DayOfYear(year, month, day), dayOfYear);
    QCOMPARE(DayOfWeek(year, month, day), dayOfWeek);
}

void TestCalendar::weekdayAgreesWithQDateFrom1900To2200()
{
    int days = 0;
    for (QDate d(1900, 1, 1); d <= QDate(2200, 12, 31); d = d.addDays(1), ++days) {
        // QDate counts Monday = 1 ... Sunday = 7.
        const int expected = d.dayOfWeek() % 7;
        if (DayOfWeek(d.year(), d.month(), d.day()) != expected ||
            DayOfYear(d.year(), d.month(), d.day()) != d.dayOfYear())
            QFAIL(qPrintable(d.toString(Qt::ISODate)));
    }
    QCOMPARE(days, 109938);
}

void TestCalendar::weekdayNames()
{
    QCOMPARE(EnglishWeekdayName(0), u"sunday"_s);
    QCOMPARE(EnglishWeekdayName(1), u"Monday"_s);
    QCOMPARE(EnglishWeekdayName(6), u"Saturday"_s);
    QCOMPARE(ChineseWeekdayName(0), u"周日"_s);
    QCOMPARE(ChineseWeekdayName(3), u"周三"_s);
    QCOMPARE(EnglishWeekdayName(7), QString());
    QCOMPARE(ChineseWeekdayName(-1), QString());
    QCOMPARE(ChineseNameOfEnglishWeekday(EnglishWeekdayName(DayOfWeek(2023, 1, 1))), u"周日"_s);
    QCOMPARE(ChineseNameOfEnglishWeekday(u"Friday"_s), u"周五"_s);
    QCOMPARE(ChineseNameOfEnglishWeekday(u"Sunday"_s), QString());
}

void TestCalendar::dateKeys()
{
    QCOMPARE(DateKey(2024, 7, 9), 20240709);
    QCOMPARE(DateKeyOfMoment(u"2024-07-09 06:30:00"_s), 20240709);
    QCOMPARE(DateKeyOfMoment(u"2024-07-09"_s), 20240709);
    QCOMPARE(DateKeyOfMoment(u"06:30:00"_s), -1);
    QCOMPARE(DateKeyOfMoment(u"2024-0x-09 06:30:00"_s), -1);
    QCOMPARE(formatDateKey(LocalMoment{2024, 7, 9, 6, 30, 0, 0}), u"20240709"_s);
}

void TestCalendar::formatting()
{
    const LocalMoment m{2024, 5, 1, 7, 5, 0, 0};
    QCOMPARE(formatFullMoment(m), u"2024-05-01 07:05:00"_s);
    QCOMPARE(formatTimeOfDay(m), u"07:05:00"_s);
    QCOMPARE(formatDate(m), u"2024-05-01"_s);
    QCOMPARE(formatTimeOfDay(LocalMoment{2024, 12, 31, 23, 59, 59, 0}), u"23:59:59"_s);
}

void TestCalendar::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("fields");
    QTest::addColumn<QList<int>>("values");
    QTest::newRow("unpadded") << u"2024-5-1 7:05:00"_s << 6 << QList<int>{2024, 5, 1, 7, 5, 0};
    QTest::newRow("stored form") << u"2024-07-09 06:30:00"_s << 6
                                 << QList<int>{2024, 7, 9, 6, 30, 0};
    QTest::newRow("no blank between date and time")
        << u"2024-5-1T"_s << 3 << QList<int>{2024, 5, 1, 0, 0, 0};
    QTest::newRow("blanks and tab")
        << u"  2024-5-1 \t  23:59:58"_s << 6 << QList<int>{2024, 5, 1, 23, 59, 58};
    QTest::newRow("date only") << u"2024-05-01 "_s << 3 << QList<int>{2024, 5, 1, 0, 0, 0};
    QTest::newRow("blank before dash stops")
        << u"2024 -5-1 1:2:3"_s << 1 << QList<int>{2024, 0, 0, 0, 0, 0};
    QTest::newRow("signs") << u"2024--5-+1 -1:2:3"_s << 6 << QList<int>{2024, -5, 1, -1, 2, 3};
    QTest::newRow("empty") << QString() << 0 << QList<int>{0, 0, 0, 0, 0, 0};
    QTest::newRow("time only") << u"07:00:00"_s << 1 << QList<int>{7, 0, 0, 0, 0, 0};
    QTest::newRow("huge saturates")
        << u"99999999999999999999-1-1 0:0:0"_s << 6 << QList<int>{INT_MAX, 1, 1, 0, 0, 0};
    QTest::newRow("fullwidth digits are not digits")
        << u"２０２４-5-1 7:0:0"_s << 0 << QList<int>{0, 0, 0, 0, 0, 0};
}

void TestCalendar::parse()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, values);
    const ParsedMoment p = parseFullMoment(text);
    QFETCH(int, fields);
    QCOMPARE(p.fieldsRead, fields);
    const QList<int> got{p.moment.year, p.moment.month,  p.moment.day,
                         p.moment.hour, p.moment.minute, p.moment.second};
    QCOMPARE(got, values);
}

void TestCalendar::localRoundTripAndSpan()
{
    // Tests run with TZ=Asia/Shanghai: UTC+8 all year.
    const LocalMoment m{2024, 5, 1, 8, 0, 0, 0};
    const qint64 secs = fromLocalMoment(m);
    QCOMPARE(secs, qint64(1714521600));
    const LocalMoment back = toLocalMoment(secs);
    QCOMPARE(formatFullMoment(back), u"2024-05-01 08:00:00"_s);
    QCOMPARE(back.utcOffsetSecs, 8 * 3600);
    QCOMPARE(formatFullMoment(toLocalMoment(addSpan(secs, 31))), u"2024-06-01 08:00:00"_s);
    QCOMPARE(formatFullMoment(toLocalMoment(addSpan(secs, 7, 1, 2, 3))), u"2024-05-08 09:02:03"_s);
}

void TestCalendar::daylightSavingDecidedByPlatform()
{
    const QByteArray oldTz = qgetenv("TZ");
    qputenv("TZ", "Europe/Berlin");
    tzset();
    // 31 March 2024, 01:59:59 CET is followed by 03:00:00 CEST.
    const qint64 before = fromLocalMoment(LocalMoment{2024, 3, 31, 1, 59, 59, 0});
    QCOMPARE(formatFullMoment(toLocalMoment(before + 1)), u"2024-03-31 03:00:00"_s);
    QCOMPARE(toLocalMoment(before).utcOffsetSecs, 3600);
    QCOMPARE(toLocalMoment(before + 1).utcOffsetSecs, 7200);
    // Summer and winter noon are both built with the offset then in force.
    QCOMPARE(fromLocalMoment(LocalMoment{2024, 7, 1, 12, 0, 0, 0}), qint64(1719828000));
    QCOMPARE(fromLocalMoment(LocalMoment{2024, 1, 1, 12, 0, 0, 0}), qint64(1704106800));
    qputenv("TZ", oldTz);
    tzset();
}

QTEST_APPLESS_MAIN(TestCalendar)
#include "tst_calendar.moc"
