#include "gbkorder.h"
#include "taskfilter.h"

#include <QDateTime>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

qint64 localSecs(int y, int m, int d, int h = 10)
{
    return QDateTime(QDate(y, m, d), QTime(h, 0)).toSecsSinceEpoch();
}

} // namespace

class TestTaskFilter final : public QObject
{
    Q_OBJECT
private slots:
    void filters_data();
    void filters();
    void gbkOrder_data();
    void gbkOrder();
};

void TestTaskFilter::filters_data()
{
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("device");
    // Which of All, Today, Week, Month list the task, on Thursday 2026-12-24.
    QTest::addColumn<QString>("listedBy");
    QTest::newRow("dated today") << u"2026-12-24 08:00:00"_s << u"指定的一天"_s << u"ATWM"_s;
    QTest::newRow("7 days ahead") << u"2026-12-31 08:00:00"_s << u"指定的一天"_s << u"A-WM"_s;
    QTest::newRow("8 days ahead") << u"2027-01-01 08:00:00"_s << u"指定的一天"_s << u"A--M"_s;
    QTest::newRow("31 days ahead") << u"2027-01-24 23:59:59"_s << u"指定的一天"_s << u"A--M"_s;
    QTest::newRow("32 days ahead") << u"2027-01-25 00:00:00"_s << u"指定的一天"_s << u"A---"_s;
    QTest::newRow("yesterday") << u"2026-12-23 08:00:00"_s << u"指定的一天"_s << u"A---"_s;
    QTest::newRow("weekly on its day") << u"08:00:00"_s << u"周一周四"_s << u"ATWM"_s;
    QTest::newRow("weekly off its day") << u"08:00:00"_s << u"周二"_s << u"A-WM"_s;
    QTest::newRow("every day") << u"08:00:00"_s << u"每天"_s << u"ATWM"_s;
    QTest::newRow("odd length") << u"8:00:00"_s << u"每天"_s << u"A---"_s;
    QTest::newRow("garbled date") << u"20xx-12-24 08:00:00"_s << u"指定的一天"_s << u"A---"_s;
}

void TestTaskFilter::filters()
{
    QFETCH(QString, time);
    QFETCH(QString, device);
    QFETCH(QString, listedBy);
    const FilterDay day = FilterDay::at(localSecs(2026, 12, 24));
    QCOMPARE(day.weekdayName, u"周四"_s);
    QString got;
    const QList<std::pair<TaskFilter, QChar>> filters{{TaskFilter::All, u'A'},
                                                      {TaskFilter::Today, u'T'},
                                                      {TaskFilter::Week, u'W'},
                                                      {TaskFilter::Month, u'M'}};
    for (const auto& [filter, letter] : filters)
        got += PassesFilter(filter, time, device, day) ? letter : u'-';
    QCOMPARE(got, listedBy);
}

void TestTaskFilter::gbkOrder_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::newRow("pinyin a before z") << u"啊"_s << u"早操"_s;
    QTest::newRow("ascii before chinese") << u"Z"_s << u"啊"_s;
    QTest::newRow("upper before lower") << u"B"_s << u"a"_s;
    QTest::newRow("prefix first") << u"早"_s << u"早操"_s;
    QTest::newRow("zero-padded times") << u"08:00:00"_s << u"17:30:00"_s;
}

void TestTaskFilter::gbkOrder()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QVERIFY(GbkOrder::compare(first, second) < 0);
    QVERIFY(GbkOrder::compare(second, first) > 0);
    QCOMPARE(GbkOrder::compare(first, first), 0);
}

QTEST_APPLESS_MAIN(TestTaskFilter)
#include "tst_taskfilter.moc"
