#include "holidaytable.h"
#include "localmoment.h"
#include "momenttext.h"
#include "nextaction.h"
#include "taskrecord.h"
#include "timetablefixture.h"

#include <QTest>

#include <array>

using namespace Qt::Literals::StringLiterals;

namespace {

qint64 at(const QString& local)
{
    return fromLocalMoment(parseFullMoment(local).moment);
}

const QList<TaskRecord> kSchool{t(u"升旗"_s, u"08:00:00"_s, u"08:15:00"_s),
                                t(u"音乐"_s, u"09:00:00"_s, u"21:00:00"_s),
                                t(u"通知"_s, u"12:00:00"_s, u"12:05:00"_s)};

} // namespace

// The next action as the status bar shows it, on the timetable's own rules.
class TestNextAction final : public QObject
{
    Q_OBJECT
private slots:
    void text_data()
    {
        QTest::addColumn<QString>("now");
        QTest::addColumn<QStringList>("holidays");
        QTest::addColumn<bool>("saturdayOff");
        QTest::addColumn<QString>("shutdown");
        QTest::addColumn<QString>("expected");
        // 2026-12-25 is a Friday.
        QTest::newRow("minutes ahead") << u"2026-12-25 07:48:00"_s << QStringList{} << false
                                       << QString() << u"下一个：08:00:00 升旗（12 分钟后）"_s;
        QTest::newRow("seconds ahead") << u"2026-12-25 07:59:35"_s << QStringList{} << false
                                       << QString() << u"下一个：08:00:00 升旗（25 秒后）"_s;
        QTest::newRow("its end") << u"2026-12-25 08:01:00"_s << QStringList{} << false << QString()
                                 << u"下一个：08:15:00 升旗结束（14 分钟后）"_s;
        QTest::newRow("hours ahead") << u"2026-12-25 08:30:00"_s << QStringList{} << false
                                     << QString() << u"下一个：09:00:00 音乐（30 分钟后）"_s;
        QTest::newRow("over the music") << u"2026-12-25 10:00:00"_s << QStringList{} << false
                                        << QString() << u"下一个：12:00:00 通知（2 小时后）"_s;
        QTest::newRow("the music goes on")
            << u"2026-12-25 12:01:00"_s << QStringList{} << false << QString()
            << u"下一个：12:05:00 通知结束（4 分钟后）"_s;
        QTest::newRow("shutdown first")
            << u"2026-12-25 20:00:00"_s << QStringList{} << false << u"20:30:00"_s
            << u"下一个：20:30:00 定时关机（30 分钟后）"_s;
        QTest::newRow("last of the day") << u"2026-12-25 21:30:00"_s << QStringList{} << false
                                         << QString() << u"今天没有更多播放任务"_s;
        QTest::newRow("holiday") << u"2026-12-25 07:00:00"_s << QStringList{u"2026-12-25"_s}
                                 << false << QString() << u"今天是节假日，不播放"_s;
        QTest::newRow("rest day") << u"2026-12-26 07:00:00"_s << QStringList{} << true << QString()
                                  << u"今天是休息日，不播放"_s;
    }
    void text()
    {
        QFETCH(QString, now);
        QFETCH(QStringList, holidays);
        QFETCH(bool, saturdayOff);
        QFETCH(QString, shutdown);
        TaskTable tasks;
        tasks.assign(kSchool);
        HolidayTable table;
        table.assign(holidays);
        PlainOptions form;
        form.restDays[6] = saturdayOff;
        form.shutdownAt = shutdown;
        NextAction next(tasks, table, form);
        QTEST(next.textAt(at(now)), "expected");
    }

    // It follows edits, holidays and the options at once, and the passing of its moment.
    void followsChanges()
    {
        TaskTable tasks;
        tasks.assign(kSchool);
        HolidayTable holidays;
        PlainOptions form;
        NextAction next(tasks, holidays, form);
        const qint64 s = at(u"2026-12-25 07:59:58"_s);
        QCOMPARE(next.textAt(s), u"下一个：08:00:00 升旗（2 秒后）"_s);
        QCOMPARE(next.textAt(s + 2), u"下一个：08:15:00 升旗结束（15 分钟后）"_s);
        tasks.assign({t(u"早读"_s, u"08:05:00"_s, u"08:30:00"_s)});
        QCOMPARE(next.textAt(s + 3), u"下一个：08:05:00 早读（5 分钟后）"_s);
        form.restDays[5] = true;
        QCOMPARE(next.textAt(s + 4), u"今天是休息日，不播放"_s);
        form.restDays[5] = false;
        holidays.assign({u"2026-12-25"_s});
        QCOMPARE(next.textAt(s + 5), u"今天是节假日，不播放"_s);
    }
};

int main(int argc, char** argv)
{
    qputenv("TZ", "Asia/Shanghai");
    TestNextAction test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_nextaction.moc"
