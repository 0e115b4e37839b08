#include "taskformvalues.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using PlayDate = TaskFormValues::PlayDate;

namespace {
QDateTime at(const QString& text)
{
    return QDateTime::fromString(text, u"yyyy-MM-dd HH:mm:ss"_s);
}

TaskFormValues form(PlayDate playDate, const QList<int>& ticked = {})
{
    TaskFormValues v;
    v.name = u" 早操 "_s;
    v.playModeLabel = u"循环播放"_s;
    v.start = at(u"2020-01-02 08:00:00"_s);
    v.date = at(u"2017-05-01 23:59:59"_s);
    v.end = at(u"2021-03-04 08:30:05"_s);
    v.volume = u"abc"_s;
    v.playDate = playDate;
    for (int i : ticked)
        v.weekdays[i] = true;
    return v;
}
} // namespace

class TestTaskFormValues final : public QObject
{
    Q_OBJECT
private slots:
    void formsRowColumnByColumn_data()
    {
        QTest::addColumn<int>("playDate");
        QTest::addColumn<QList<int>>("ticked");
        QTest::addColumn<QStringList>("timeDurationDevice");
        QTest::newRow("every day") << int(PlayDate::EveryDay) << QList<int>{}
                                   << QStringList{u"08:00:00"_s, u"08:30:05"_s, u"每天"_s};
        QTest::newRow("one day") << int(PlayDate::OneDay) << QList<int>{}
                                 << QStringList{u"2017-05-01 08:00:00"_s, u"2017-05-01 08:30:05"_s,
                                                u"指定的一天"_s};
        QTest::newRow("weekdays, Monday first")
            << int(PlayDate::Weekly) << QList<int>{6, 0, 4}
            << QStringList{u"08:00:00"_s, u"08:30:05"_s, u"周一周五周日"_s};
        QTest::newRow("weekly, none ticked") << int(PlayDate::Weekly) << QList<int>{}
                                             << QStringList{QString(), QString(), QString()};
    }
    void formsRowColumnByColumn()
    {
        QFETCH(int, playDate);
        QFETCH(QList<int>, ticked);
        QFETCH(QStringList, timeDurationDevice);
        const TaskRecord row = TaskForm::formRow(form(PlayDate(playDate), ticked));
        QCOMPARE(row.Name, u" 早操 "_s);
        QCOMPARE(row.Type, u"abc"_s);
        QCOMPARE(row.Recurrence, u"循环播放"_s);
        QCOMPARE((QStringList{row.Time, row.Duration, row.Device}), timeDurationDevice);
        QVERIFY(row.Notes.isEmpty());
    }

    void weeklyWithoutWeekdayKeepsStoredColumns()
    {
        const TaskRecord stored{u"old"_s, u"a"_s, u"b"_s, u"1"_s, u"c"_s, u"随机播放"_s, u"x"_s};
        const TaskRecord row = TaskForm::formRow(form(PlayDate::Weekly), stored);
        QCOMPARE((QStringList{row.Time, row.Duration, row.Device}),
                 (QStringList{u"a"_s, u"b"_s, u"c"_s}));
        QCOMPARE(row.Name, u" 早操 "_s);
        QVERIFY(row.Notes.isEmpty());
        // No play date chosen at all behaves the same.
        QCOMPARE(TaskForm::formRow(form(PlayDate::None), stored).Device, u"c"_s);
    }

    void readsStoredTask_data()
    {
        QTest::addColumn<TaskRecord>("task");
        QTest::addColumn<int>("playDate");
        QTest::addColumn<QString>("weekdays");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("end");
        const QString now = u"2024-06-10 12:00:00"_s;
        QTest::newRow("every day")
            << TaskRecord{u"a"_s, u"07:05:00"_s, u"07:30:00"_s, u"1"_s, u"每天"_s, {}, {}}
            << int(PlayDate::EveryDay) << u"0000000"_s << u"2024-06-10 07:05:00"_s << now
            << u"2024-06-10 07:30:00"_s;
        QTest::newRow("one day")
            << TaskRecord{u"a"_s, u"2017-05-01 08:00:00"_s, u"2017-05-01 08:30:00"_s,
                          {},     u"指定的一天"_s,          {},
                          {}}
            << int(PlayDate::OneDay) << u"0000000"_s << u"2017-05-01 08:00:00"_s
            << u"2017-05-01 08:00:00"_s << u"2017-05-01 08:30:00"_s;
        QTest::newRow("weekly") << TaskRecord{u"a"_s, u"06:00:00"_s, u"06:01:00"_s,
                                              {},     u"周二周四"_s, {},
                                              {}}
                                << int(PlayDate::Weekly) << u"0101000"_s << u"2024-06-10 06:00:00"_s
                                << now << u"2024-06-10 06:01:00"_s;
        QTest::newRow("empty device, unreadable times")
            << TaskRecord{u"a"_s, u"xx:yy:zz"_s, {}, {}, {}, {}, {}} << int(PlayDate::None)
            << u"0000000"_s << now << now << now;
        QTest::newRow("scanf pattern on 19 characters")
            << TaskRecord{u"a"_s,
                          u"2024-5-1    7:05:00"_s,
                          u"garbage-garbage-gar"_s,
                          {},
                          u"周日"_s,
                          {},
                          {}}
            << int(PlayDate::Weekly) << u"0000001"_s << u"2024-05-01 07:05:00"_s
            << u"2024-05-01 07:05:00"_s << now;
        // Fields out of range do not read as a date-time: no rolling over into another day.
        QTest::newRow("out of range, 19 characters")
            << TaskRecord{u"a"_s, u"2017-02-30 08:00:00"_s, u"-9999999999-1-1 1:1:1"_s,
                          {},     u"指定的一天"_s,          {},
                          {}}
            << int(PlayDate::OneDay) << u"0000000"_s << now << now << now;
        QTest::newRow("out of range, 8 characters")
            << TaskRecord{u"a"_s, u"25:00:00"_s, u"08:00:60"_s, {}, u"每天"_s, {}, {}}
            << int(PlayDate::EveryDay) << u"0000000"_s << now << now << now;
    }
    void readsStoredTask()
    {
        QFETCH(TaskRecord, task);
        QFETCH(int, playDate);
        QFETCH(QString, weekdays);
        QFETCH(QString, start);
        QFETCH(QString, date);
        QFETCH(QString, end);
        const TaskFormValues v = TaskForm::valuesFromTask(task, at(u"2024-06-10 12:00:00"_s));
        QCOMPARE(int(v.playDate), playDate);
        QString ticks;
        for (bool b : v.weekdays)
            ticks += b ? u'1' : u'0';
        QCOMPARE(ticks, weekdays);
        QCOMPARE(v.start, at(start));
        QCOMPARE(v.date, at(date));
        QCOMPARE(v.end, at(end));
        QCOMPARE(v.name, task.Name);
    }

    void storedTaskConfirmsUnchanged()
    {
        const TaskRecord tasks[] = {
            {u"a"_s, u"07:05:00"_s, u"07:30:00"_s, u"60000"_s, u"每天"_s, u"顺序播放"_s, {}},
            {u"b"_s,
             u"2017-05-01 08:00:00"_s,
             u"2017-05-01 08:30:00"_s,
             u"0"_s,
             u"指定的一天"_s,
             u"随机播放"_s,
             {}},
            {u"c"_s, u"23:59:59"_s, u"00:00:00"_s, u"abc"_s, u"周一周三周日"_s, u"循环播放"_s, {}},
            {u"d"_s, u"01:00:00"_s, u"02:00:00"_s, {}, {}, u"other"_s, {}},
        };
        for (const TaskRecord& task : tasks) {
            const TaskFormValues v = TaskForm::valuesFromTask(task, QDateTime::currentDateTime());
            QCOMPARE(TaskForm::formRow(v, task), task);
        }
    }
};

QTEST_APPLESS_MAIN(TestTaskFormValues)
#include "tst_taskformvalues.moc"
