#include "holidays.h"
#include "storetestutil.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace StoreTest;

class TestHolidays final : public QObject
{
    Q_OBJECT

private slots:
    void loadsFileOrderIntoTheTable();
    void addKeepsCalendarOrderAndDuplicates();
    void deletingTheOnlyDateLeavesACountOfZero();
    void deleteWithoutSelectionRewritesTheSameDates();
    void tableGrowsBeyondAHundred();
    void failedSaveChangesNothing();
    void absurdQuantityIsBounded();
};

void TestHolidays::loadsFileOrderIntoTheTable()
{
    HolidayTable table;
    const QStringList fileOrder = LoadHolidays(fixture(u"handedited"_s), table);
    QCOMPARE(fileOrder, (QStringList{u"2018-05-01"_s, u"2017-12-25"_s, u"2018-02-16"_s}));
    QCOMPARE(table.entries(), fileOrder);
    QCOMPARE(table.size(), 100);
    QVERIFY(table.contains(u"2017-12-25"_s));
    QVERIFY(!table.contains(QString()));
    QCOMPARE(HolidayListOrder(fileOrder),
             (QStringList{u"2017-12-25"_s, u"2018-02-16"_s, u"2018-05-01"_s}));

    QTemporaryDir tmp;
    QVERIFY(LoadHolidays(tmp.path(), table).isEmpty());
    QCOMPARE(table.slotList(), QList<QString>(100));
}

void TestHolidays::addKeepsCalendarOrderAndDuplicates()
{
    QTemporaryDir tmp;
    HolidayTable table;
    QStringList list;
    for (const QString& date : {u"2017-10-02"_s, u"2017-10-01"_s, u"2018-01-01"_s, u"2017-10-01"_s})
        QVERIFY(AddHoliday(tmp.path(), list, date, table));
    const QStringList expected{u"2017-10-01"_s, u"2017-10-01"_s, u"2017-10-02"_s, u"2018-01-01"_s};
    QCOMPARE(list, expected);
    QCOMPARE(table.entries(), expected);
    QCOMPARE(readBytes(tmp.filePath(u"date.ini"_s)),
             QByteArray("[Holiday]\r\nDate0=2017-10-01\r\nDate1=2017-10-01\r\nDate2=2017-10-02\r\n"
                        "Date3=2018-01-01\r\n[The number of date]\r\nquantity=4\r\n"));
    HolidayTable reloaded;
    QCOMPARE(LoadHolidays(tmp.path(), reloaded), expected);
}

void TestHolidays::deletingTheOnlyDateLeavesACountOfZero()
{
    QTemporaryDir tmp;
    HolidayTable table;
    QStringList list;
    QVERIFY(AddHoliday(tmp.path(), list, u"2017-10-01"_s, table));
    QVERIFY(DeleteHoliday(tmp.path(), list, 0, table));
    QVERIFY(list.isEmpty());
    QCOMPARE(readBytes(tmp.filePath(u"date.ini"_s)),
             QByteArray("[The number of date]\r\nquantity=0\r\n"));
    QCOMPARE(table.slotList(), QList<QString>(100, u"0"_s));
    QVERIFY(!table.contains(u"2017-10-01"_s));
}

void TestHolidays::deleteWithoutSelectionRewritesTheSameDates()
{
    QTemporaryDir tmp;
    copyFixture(u"windows"_s, tmp.path());
    const QByteArray before = readBytes(tmp.filePath(u"date.ini"_s));
    HolidayTable table;
    QStringList list = HolidayListOrder(LoadHolidays(tmp.path(), table));
    QVERIFY(DeleteHoliday(tmp.path(), list, -1, table));
    QCOMPARE(readBytes(tmp.filePath(u"date.ini"_s)), before);
    QCOMPARE(table.entries(), list);
    QCOMPARE(table.at(3), u"0"_s);
    QVERIFY(DeleteHoliday(tmp.path(), list, 1, table));
    QCOMPARE(list, (QStringList{u"2017-10-01"_s, u"2018-01-01"_s}));
    QCOMPARE(table.at(2), u"0"_s);
}

void TestHolidays::tableGrowsBeyondAHundred()
{
    QTemporaryDir tmp;
    QStringList dates;
    for (int i = 0; i < 101; ++i)
        dates.append(QDate(2020, 1, 1).addDays(i).toString(u"yyyy-MM-dd"_s));
    HolidayTable table;
    QVERIFY(WriteHolidayFile(tmp.path(), dates, table));
    HolidayTable reloaded;
    QCOMPARE(LoadHolidays(tmp.path(), reloaded), dates);
    QCOMPARE(reloaded.size(), 101);
    QVERIFY(reloaded.contains(dates.last()));
}

void TestHolidays::failedSaveChangesNothing()
{
    QTemporaryDir tmp;
    copyFixture(u"windows"_s, tmp.path());
    const QByteArray before = readBytes(tmp.filePath(u"date.ini"_s));
    HolidayTable table;
    QStringList list = LoadHolidays(tmp.path(), table);
    const QStringList listBefore = list;
    const QList<QString> slotsBefore = table.slotList();
    {
        const FileSizeLimit full(8);
        QVERIFY(!AddHoliday(tmp.path(), list, u"2019-01-01"_s, table));
        QVERIFY(!DeleteHoliday(tmp.path(), list, 0, table));
    }
    QCOMPARE(list, listBefore);
    QCOMPARE(table.slotList(), slotsBefore);
    QCOMPARE(readBytes(tmp.filePath(u"date.ini"_s)), before);
}

void TestHolidays::absurdQuantityIsBounded()
{
    QTemporaryDir tmp;
    QVERIFY(writeBytes(tmp.filePath(u"date.ini"_s),
                       "[Holiday]\nDate0=2017-10-01\n[The number of date]\nquantity=-3\n"));
    HolidayTable table;
    QCOMPARE(LoadHolidays(tmp.path(), table), QStringList{u"2017-10-01"_s});
    QCOMPARE(table.size(), 100);
}

QTEST_APPLESS_MAIN(TestHolidays)
#include "tst_holidays.moc"
