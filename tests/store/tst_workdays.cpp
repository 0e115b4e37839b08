#include "holidays.h"
#include "storetestutil.h"
#include "workdays.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace StoreTest;

class TestWorkdays final : public QObject
{
    Q_OBJECT

private slots:
    void roundTripKeepsBothLists();
    void workdaysSurviveEveryHolidayCommand();
    void windowsFileReadsAsBeforeAndComesBack();
    void aDateIsEitherHolidayOrWorkday();
    void importedDatesAreAddedOnce();
    void failedSaveChangesNothing();
    void handEditedSectionIsBounded();
};

namespace {

const QByteArray kBoth("[Holiday]\r\nDate0=2026-10-01\r\nDate1=2026-10-02\r\n"
                       "[The number of date]\r\nquantity=2\r\n"
                       "[Workday]\r\nDate0=2026-09-27\r\nDate1=2026-10-10\r\n"
                       "[The number of workday]\r\nquantity=2\r\n");

} // namespace

void TestWorkdays::roundTripKeepsBothLists()
{
    QTemporaryDir tmp;
    HolidayTable table;
    QVERIFY(WriteCalendarFile(tmp.path(), {u"2026-10-01"_s, u"2026-10-02"_s},
                              {u"2026-10-10"_s, u"2026-09-27"_s, u"2026-10-10"_s}, table));
    QCOMPARE(readBytes(tmp.filePath(u"date.ini"_s)), kBoth);
    HolidayTable reloaded;
    QCOMPARE(LoadHolidays(tmp.path(), reloaded), (QStringList{u"2026-10-01"_s, u"2026-10-02"_s}));
    QCOMPARE(reloaded.workdays(), (QStringList{u"2026-09-27"_s, u"2026-10-10"_s}));
    QCOMPARE(table.workdays(), reloaded.workdays());
    QVERIFY(reloaded.isWorkday(u"2026-10-10"_s));
    QVERIFY(!reloaded.isWorkday(u"2026-10-01"_s));
    QVERIFY(!reloaded.isWorkday(QString()));
    QVERIFY(!reloaded.contains(u"2026-10-10"_s));
    QCOMPARE(storedWorkdays(tmp.path()), reloaded.workdays());
}

void TestWorkdays::workdaysSurviveEveryHolidayCommand()
{
    QTemporaryDir tmp;
    QVERIFY(writeBytes(tmp.filePath(u"date.ini"_s), kBoth));
    const QStringList workdays{u"2026-09-27"_s, u"2026-10-10"_s};
    HolidayTable table;
    QStringList list = HolidayListOrder(LoadHolidays(tmp.path(), table));
    const auto check = [&] {
        HolidayTable reloaded;
        QCOMPARE(HolidayListOrder(LoadHolidays(tmp.path(), reloaded)), list);
        QCOMPARE(reloaded.workdays(), workdays);
        QCOMPARE(table.workdays(), workdays);
    };
    QVERIFY(AddHoliday(tmp.path(), list, u"2026-05-01"_s, table));
    check();
    QVERIFY(DeleteHoliday(tmp.path(), list, 1, table));
    check();
    QVERIFY(DeleteHoliday(tmp.path(), list, -1, table));
    check();
    while (!list.isEmpty())
        QVERIFY(DeleteHoliday(tmp.path(), list, 0, table));
    check();
    // A writer that never loaded the file keeps them too.
    HolidayTable fresh;
    QVERIFY(WriteHolidayFile(tmp.path(), {u"2027-01-01"_s}, fresh));
    QCOMPARE(fresh.workdays(), workdays);
    QCOMPARE(storedWorkdays(tmp.path()), workdays);
}

void TestWorkdays::windowsFileReadsAsBeforeAndComesBack()
{
    QTemporaryDir tmp;
    copyFixture(u"windows"_s, tmp.path());
    const QByteArray windows = readBytes(tmp.filePath(u"date.ini"_s));
    HolidayTable table;
    QStringList holidays = HolidayListOrder(LoadHolidays(tmp.path(), table));
    QCOMPARE(holidays, (QStringList{u"2017-10-01"_s, u"2017-10-02"_s, u"2018-01-01"_s}));
    QVERIFY(table.workdays().isEmpty());

    QStringList workdays;
    QVERIFY(AddWorkday(tmp.path(), holidays, workdays, u"2017-09-30"_s, table));
    QCOMPARE(readBytes(tmp.filePath(u"date.ini"_s)),
             windows +
                 "[Workday]\r\nDate0=2017-09-30\r\n[The number of workday]\r\nquantity=1\r\n");
    QVERIFY(table.isWorkday(u"2017-09-30"_s));
    // Without make-up days the file is again what the Windows program wrote.
    QVERIFY(DeleteWorkday(tmp.path(), holidays, workdays, 0, table));
    QVERIFY(workdays.isEmpty());
    QCOMPARE(readBytes(tmp.filePath(u"date.ini"_s)), windows);
    QVERIFY(!table.isWorkday(u"2017-09-30"_s));
}

void TestWorkdays::aDateIsEitherHolidayOrWorkday()
{
    QTemporaryDir tmp;
    HolidayTable table;
    QStringList holidays;
    QStringList workdays;
    for (const QString& d : {u"2026-10-10"_s, u"2026-10-01"_s, u"2026-10-10"_s})
        QVERIFY(AddHoliday(tmp.path(), holidays, d, table));
    QVERIFY(AddWorkday(tmp.path(), holidays, workdays, u"2026-10-10"_s, table));
    QVERIFY(AddWorkday(tmp.path(), holidays, workdays, u"2026-10-10"_s, table));
    QCOMPARE(holidays, QStringList{u"2026-10-01"_s});
    QCOMPARE(workdays, QStringList{u"2026-10-10"_s});
    QVERIFY(!table.contains(u"2026-10-10"_s));
    QCOMPARE(table.at(1), u"0"_s);

    QVERIFY(AddHoliday(tmp.path(), holidays, u"2026-10-10"_s, table));
    QVERIFY(table.workdays().isEmpty());
    HolidayTable reloaded;
    QCOMPARE(LoadHolidays(tmp.path(), reloaded), (QStringList{u"2026-10-01"_s, u"2026-10-10"_s}));
    QVERIFY(reloaded.workdays().isEmpty());
}

void TestWorkdays::importedDatesAreAddedOnce()
{
    QTemporaryDir tmp;
    QVERIFY(writeBytes(tmp.filePath(u"date.ini"_s), kBoth));
    HolidayTable table;
    QStringList holidays = HolidayListOrder(LoadHolidays(tmp.path(), table));
    QStringList workdays = table.workdays();
    int added = -1;
    // 10-02 is listed already, 10-10 turns from make-up day into holiday, 10-01 the reverse.
    QVERIFY(AddCalendarDates(tmp.path(), holidays, workdays,
                             {u"2026-10-03"_s, u"2026-10-02"_s, u"2026-10-10"_s},
                             {u"2026-10-01"_s, u"2026-09-27"_s, u"2026-10-11"_s}, table, &added));
    QCOMPARE(added, 4);
    QCOMPARE(holidays, (QStringList{u"2026-10-02"_s, u"2026-10-03"_s, u"2026-10-10"_s}));
    QCOMPARE(workdays, (QStringList{u"2026-09-27"_s, u"2026-10-01"_s, u"2026-10-11"_s}));
    HolidayTable reloaded;
    QCOMPARE(LoadHolidays(tmp.path(), reloaded), holidays);
    QCOMPARE(reloaded.workdays(), workdays);
    QCOMPARE(reloaded.entries(), table.entries());
}

void TestWorkdays::failedSaveChangesNothing()
{
    QTemporaryDir tmp;
    QVERIFY(writeBytes(tmp.filePath(u"date.ini"_s), kBoth));
    HolidayTable table;
    QStringList holidays = LoadHolidays(tmp.path(), table);
    QStringList workdays = table.workdays();
    const HolidayTable before = table;
    {
        const FileSizeLimit full(8);
        QVERIFY(!AddWorkday(tmp.path(), holidays, workdays, u"2026-10-01"_s, table));
        QVERIFY(!DeleteWorkday(tmp.path(), holidays, workdays, 0, table));
        QVERIFY(!AddCalendarDates(tmp.path(), holidays, workdays, {u"2026-12-31"_s}, {}, table));
    }
    QCOMPARE(holidays, before.entries());
    QCOMPARE(workdays, before.workdays());
    QCOMPARE(table.slotList(), before.slotList());
    QCOMPARE(table.workdays(), before.workdays());
    QCOMPARE(readBytes(tmp.filePath(u"date.ini"_s)), kBoth);
}

void TestWorkdays::handEditedSectionIsBounded()
{
    QTemporaryDir tmp;
    QVERIFY(writeBytes(tmp.filePath(u"date.ini"_s),
                       "[workday]\nDATE1=2026-10-10\nDate0=\n[The number of workday]\n"
                       "quantity=-1\n[Workday]\nDate2=2030-01-01\n"));
    HolidayTable table;
    QVERIFY(LoadHolidays(tmp.path(), table).isEmpty());
    QCOMPARE(table.workdays(), QStringList{u"2026-10-10"_s});
}

QTEST_APPLESS_MAIN(TestWorkdays)
#include "tst_workdays.moc"
