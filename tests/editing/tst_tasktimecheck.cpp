#include "tasktimecheck.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {
TaskRecord t(const QString& name, const QString& start, const QString& end,
             const QString& device = u"每天"_s)
{
    return TaskRecord{name, start, end, u"30000"_s, device, u"顺序播放"_s, {}};
}
} // namespace

// What the task dialogs say about a task's times before saving it.
class TestTaskTimeCheck final : public QObject
{
    Q_OBJECT
private slots:
    void verdicts_data()
    {
        QTest::addColumn<TaskRecord>("row");
        QTest::addColumn<int>("verdict");
        QTest::addColumn<QString>("storedEnd"); // what "yes" stores
        using V = TaskTimeCheck::Verdict;
        QTest::newRow("ordinary") << t(u"a"_s, u"08:00:00"_s, u"08:10:00"_s) << int(V::Ok)
                                  << QString();
        QTest::newRow("end equals start")
            << t(u"a"_s, u"08:00:00"_s, u"08:00:00"_s) << int(V::EndEqualsStart) << QString();
        QTest::newRow("one date, end equals start")
            << t(u"a"_s, u"2027-03-01 08:00:00"_s, u"2027-03-01 08:00:00"_s, u"指定的一天"_s)
            << int(V::EndEqualsStart) << QString();
        QTest::newRow("across midnight")
            << t(u"a"_s, u"20:00:00"_s, u"08:00:00"_s) << int(V::EndsNextDay) << u"08:00:00"_s;
        QTest::newRow("one date across midnight, month end")
            << t(u"a"_s, u"2027-02-28 23:00:00"_s, u"2027-02-28 01:00:00"_s, u"指定的一天"_s)
            << int(V::EndsNextDay) << u"2027-03-01 01:00:00"_s;
    }
    void verdicts()
    {
        QFETCH(TaskRecord, row);
        QFETCH(int, verdict);
        QFETCH(QString, storedEnd);
        const TaskTimeCheck check = checkTaskTimes(row, TaskTable(), -1);
        QCOMPARE(int(check.verdict), verdict);
        if (!storedEnd.isEmpty()) {
            QCOMPARE(check.nextDayRow.Duration, storedEnd);
            QVERIFY(check.question.contains(storedEnd.right(8)));
        }
        if (check.verdict == TaskTimeCheck::Verdict::EndEqualsStart)
            QCOMPARE(TaskTimeCheck::endEqualsStartMessage(), u"结束时间不能与开始时间相同"_s);
    }

    void sameSecondNotes_data()
    {
        QTest::addColumn<TaskRecord>("row");
        QTest::addColumn<int>("ownSlot");
        QTest::addColumn<QString>("note");
        // Stored: 升旗 every day 08:00-08:15, 周一会 on Mondays 09:00-09:30.
        QTest::newRow("ends first: it plays first")
            << t(u"铃"_s, u"08:00:00"_s, u"08:00:10"_s) << -1
            << u"“铃”与“升旗”在同一秒开始：先播放结束较早的“铃”，它结束后再播放“升旗”。"_s;
        QTest::newRow("ends later: the other first")
            << t(u"长"_s, u"08:00:00"_s, u"09:00:00"_s) << -1
            << u"“长”与“升旗”在同一秒开始：先播放结束较早的“升旗”，它结束后再播放“长”。"_s;
        QTest::newRow("same end: the one earlier in the list")
            << t(u"同"_s, u"08:00:00"_s, u"08:15:00"_s) << -1
            << u"“同”与“升旗”在同一秒开始，也在同一秒结束：只播放列表中靠前的“升旗”。"_s;
        QTest::newRow("no shared play day")
            << t(u"周二会"_s, u"09:00:00"_s, u"09:10:00"_s, u"周二"_s) << -1 << QString();
        QTest::newRow("shared weekday")
            << t(u"周一周三"_s, u"09:00:00"_s, u"09:10:00"_s, u"周一周三"_s) << -1
            << u"“周一周三”与“周一会”在同一秒开始：先播放结束较早的“周一周三”，它结束后再播放“周一会”。"_s;
        // 2027-03-01 is a Monday.
        QTest::newRow("one date on a Monday")
            << t(u"一天"_s, u"2027-03-01 09:00:00"_s, u"2027-03-01 10:00:00"_s, u"指定的一天"_s)
            << -1
            << u"“一天”与“周一会”在同一秒开始：先播放结束较早的“周一会”，它结束后再播放“一天”。"_s;
        QTest::newRow("itself is not another task")
            << t(u"升旗"_s, u"08:00:00"_s, u"08:20:00"_s) << 0 << QString();
    }
    void sameSecondNotes()
    {
        QFETCH(TaskRecord, row);
        QFETCH(int, ownSlot);
        TaskTable table;
        table.assign({t(u"升旗"_s, u"08:00:00"_s, u"08:15:00"_s),
                      t(u"周一会"_s, u"09:00:00"_s, u"09:30:00"_s, u"周一"_s)});
        QTEST(checkTaskTimes(row, table, ownSlot).sameSecondNote, "note");
    }
};

QTEST_APPLESS_MAIN(TestTaskTimeCheck)
#include "tst_tasktimecheck.moc"
