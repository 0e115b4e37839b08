#include "holidaytable.h"
#include "localmoment.h"
#include "momenttext.h"
#include "taskrecord.h"
#include "timetable.h"
#include "timetablefixture.h"
#include "timetablepreview.h"

#include <QTest>

#include <array>
#include <ctime>

using namespace Qt::Literals::StringLiterals;

namespace {

struct Case
{
    const char* name;
    QList<TaskRecord> tasks;
    QString from;
    QString to;
    QStringList expected; // "YYYY-MM-DD HH:MM:SS kind name"
    QList<int> restDays = {};
    QStringList holidays = {};
    QStringList workdays = {};
    QString shutdownAt = {};
    QByteArray tz = "Asia/Shanghai";
};

// 2024-05-06 is a Monday, 2024-05-10 a Friday, 2024-05-11 a Saturday.
const std::vector<Case>& cases()
{
    static const std::vector<Case> all{
        {"back to back",
         {t(u"早操"_s, u"07:30:00"_s, u"08:00:00"_s), t(u"升旗"_s, u"08:00:00"_s, u"08:15:00"_s)},
         u"2024-05-06 00:00:00"_s,
         u"2024-05-07 00:00:00"_s,
         {u"2024-05-06 07:30:00 start 早操"_s, u"2024-05-06 08:00:00 stop 早操"_s,
          u"2024-05-06 08:00:00 start 升旗"_s, u"2024-05-06 08:15:00 stop 升旗"_s}},
        {"announcement over music, a bell at its end",
         {t(u"音乐"_s, u"09:00:00"_s, u"21:00:00"_s), t(u"通知"_s, u"12:00:00"_s, u"12:05:00"_s),
          t(u"铃"_s, u"12:05:00"_s, u"12:05:10"_s)},
         u"2024-05-06 00:00:00"_s,
         u"2024-05-07 00:00:00"_s,
         {u"2024-05-06 09:00:00 start 音乐"_s, u"2024-05-06 12:00:00 start 通知"_s,
          u"2024-05-06 12:05:00 stop 通知"_s, u"2024-05-06 12:05:00 start 铃"_s,
          u"2024-05-06 12:05:10 stop 铃"_s, u"2024-05-06 12:05:10 resume 音乐"_s,
          u"2024-05-06 21:00:00 stop 音乐"_s}},
        {"same-second starts: the one that ends first, then the other",
         {t(u"长"_s, u"08:00:00"_s, u"08:10:00"_s), t(u"短"_s, u"08:00:00"_s, u"08:05:00"_s)},
         u"2024-05-06 00:00:00"_s,
         u"2024-05-07 00:00:00"_s,
         {u"2024-05-06 08:00:00 start 短"_s, u"2024-05-06 08:05:00 stop 短"_s,
          u"2024-05-06 08:05:00 start 长"_s, u"2024-05-06 08:10:00 stop 长"_s}},
        {"same start and end: the one earlier in the file",
         {t(u"甲"_s, u"08:00:00"_s, u"08:10:00"_s), t(u"乙"_s, u"08:00:00"_s, u"08:10:00"_s)},
         u"2024-05-06 00:00:00"_s,
         u"2024-05-07 00:00:00"_s,
         {u"2024-05-06 08:00:00 start 甲"_s, u"2024-05-06 08:10:00 stop 甲"_s}},
        {"the end of a task that does not play changes nothing",
         {t(u"音乐"_s, u"09:00:00"_s, u"21:00:00"_s),
          t(u"周二"_s, u"12:00:00"_s, u"12:30:00"_s, u"周二"_s)},
         u"2024-05-06 00:00:00"_s,
         u"2024-05-08 00:00:00"_s,
         {u"2024-05-06 09:00:00 start 音乐"_s, u"2024-05-06 21:00:00 stop 音乐"_s,
          u"2024-05-07 09:00:00 start 音乐"_s, u"2024-05-07 12:00:00 start 周二"_s,
          u"2024-05-07 12:30:00 stop 周二"_s, u"2024-05-07 12:30:00 resume 音乐"_s,
          u"2024-05-07 21:00:00 stop 音乐"_s}},
        {"an interrupted occasion that ends unheard prints nothing",
         {t(u"甲"_s, u"09:00:00"_s, u"12:00:00"_s), t(u"乙"_s, u"11:00:00"_s, u"13:00:00"_s)},
         u"2024-05-06 00:00:00"_s,
         u"2024-05-07 00:00:00"_s,
         {u"2024-05-06 09:00:00 start 甲"_s, u"2024-05-06 11:00:00 start 乙"_s,
          u"2024-05-06 13:00:00 stop 乙"_s}},
        {"across midnight into a rest day",
         {t(u"夜"_s, u"20:00:00"_s, u"08:00:00"_s)},
         u"2024-05-10 12:00:00"_s,
         u"2024-05-12 12:00:00"_s,
         {u"2024-05-10 20:00:00 start 夜"_s, u"2024-05-11 08:00:00 stop 夜"_s,
          u"2024-05-11 20:00:00 start 夜"_s, u"2024-05-12 08:00:00 stop 夜"_s},
         {}},
        {"across midnight into a checked Saturday",
         {t(u"夜"_s, u"20:00:00"_s, u"08:00:00"_s)},
         u"2024-05-10 12:00:00"_s,
         u"2024-05-12 12:00:00"_s,
         {u"2024-05-10 20:00:00 start 夜"_s, u"2024-05-11 08:00:00 stop 夜"_s},
         {6, 0}},
        {"across midnight into a holiday",
         {t(u"夜"_s, u"20:00:00"_s, u"08:00:00"_s)},
         u"2024-05-06 12:00:00"_s,
         u"2024-05-08 12:00:00"_s,
         {u"2024-05-06 20:00:00 start 夜"_s, u"2024-05-07 08:00:00 stop 夜"_s},
         {},
         {u"2024-05-07"_s}},
        {"end equal to start, unreadable texts: never",
         {t(u"同"_s, u"08:00:00"_s, u"08:00:00"_s), t(u"空"_s, u"08:00:00"_s, QString()),
          t(u"短"_s, u"8:56:00"_s, u"09:00:00"_s), t(u"零"_s, u"09:00:00"_s, u"24:00:00"_s),
          t(u"混"_s, u"09:00:00"_s, u"2024-05-06 10:00:00"_s)},
         u"2024-05-06 00:00:00"_s,
         u"2024-05-07 00:00:00"_s,
         {}},
        {"full moments",
         {t(u"一天"_s, u"2024-05-06 12:00:00"_s, u"2024-05-06 12:30:00"_s, u"指定的一天"_s),
          t(u"跨夜"_s, u"2024-05-06 23:00:00"_s, u"01:00:00"_s, u"指定的一天"_s),
          t(u"倒"_s, u"2024-05-06 14:00:00"_s, u"2024-05-06 13:00:00"_s, u"指定的一天"_s),
          t(u"无日"_s, u"2024-02-30 14:00:00"_s, u"2024-05-06 15:00:00"_s, u"指定的一天"_s)},
         u"2024-05-06 00:00:00"_s,
         u"2024-05-08 00:00:00"_s,
         {u"2024-05-06 12:00:00 start 一天"_s, u"2024-05-06 12:30:00 stop 一天"_s,
          u"2024-05-06 23:00:00 start 跨夜"_s, u"2024-05-07 01:00:00 stop 跨夜"_s}},
        {"a make-up workday on a checked Saturday",
         {t(u"铃"_s, u"08:00:00"_s, u"08:00:10"_s)},
         u"2024-05-10 00:00:00"_s,
         u"2024-05-13 00:00:00"_s,
         {u"2024-05-10 08:00:00 start 铃"_s, u"2024-05-10 08:00:10 stop 铃"_s,
          u"2024-05-11 08:00:00 start 铃"_s, u"2024-05-11 08:00:10 stop 铃"_s},
         {6, 0},
         {},
         {u"2024-05-11"_s}},
        {"started in the middle of an occasion",
         {t(u"音乐"_s, u"09:00:00"_s, u"21:00:00"_s)},
         u"2024-05-06 12:00:00"_s,
         u"2024-05-07 00:00:00"_s,
         {u"2024-05-06 12:00:00 start 音乐"_s, u"2024-05-06 21:00:00 stop 音乐"_s}},
        {"a task written twice with another end plays once, as written first",
         {t(u"甲"_s, u"08:00:00"_s, u"08:05:00"_s), t(u"乙"_s, u"09:00:00"_s, u"09:05:00"_s),
          t(u"甲"_s, u"08:00:00"_s, u"08:10:00"_s)},
         u"2024-05-06 00:00:00"_s,
         u"2024-05-08 00:00:00"_s,
         {u"2024-05-06 08:00:00 start 甲"_s, u"2024-05-06 08:05:00 stop 甲"_s,
          u"2024-05-06 09:00:00 start 乙"_s, u"2024-05-06 09:05:00 stop 乙"_s,
          u"2024-05-07 08:00:00 start 甲"_s, u"2024-05-07 08:05:00 stop 甲"_s,
          u"2024-05-07 09:00:00 start 乙"_s, u"2024-05-07 09:05:00 stop 乙"_s}},
        {"started in the middle of a task written twice",
         {t(u"甲"_s, u"08:00:00"_s, u"08:05:00"_s), t(u"乙"_s, u"09:00:00"_s, u"09:05:00"_s),
          t(u"甲"_s, u"08:00:00"_s, u"08:10:00"_s)},
         u"2024-05-06 08:02:00"_s,
         u"2024-05-06 10:00:00"_s,
         {u"2024-05-06 08:02:00 start 甲"_s, u"2024-05-06 08:05:00 stop 甲"_s,
          u"2024-05-06 09:00:00 start 乙"_s, u"2024-05-06 09:05:00 stop 乙"_s}},
        {"started while an occasion is interrupted",
         {t(u"音乐"_s, u"09:00:00"_s, u"21:00:00"_s), t(u"通知"_s, u"12:00:00"_s, u"12:05:00"_s)},
         u"2024-05-06 12:02:00"_s,
         u"2024-05-07 00:00:00"_s,
         {u"2024-05-06 12:02:00 start 通知"_s, u"2024-05-06 12:05:00 stop 通知"_s,
          u"2024-05-06 12:05:00 start 音乐"_s, u"2024-05-06 21:00:00 stop 音乐"_s}},
        {"started in the second of a start and of the shutdown",
         {t(u"音乐"_s, u"09:00:00"_s, u"21:00:00"_s), t(u"铃"_s, u"12:00:00"_s, u"12:00:10"_s)},
         u"2024-05-06 12:00:00"_s,
         u"2024-05-06 13:00:00"_s,
         {u"2024-05-06 12:00:00 start 铃"_s, u"2024-05-06 12:00:00 shutdown"_s},
         {},
         {},
         {},
         u"12:00:00"_s},
        {"the shutdown ends what plays; later starts go on",
         {t(u"音乐"_s, u"09:00:00"_s, u"23:00:00"_s), t(u"晚"_s, u"22:40:00"_s, u"22:50:00"_s)},
         u"2024-05-10 00:00:00"_s,
         u"2024-05-12 00:00:00"_s,
         {u"2024-05-10 09:00:00 start 音乐"_s, u"2024-05-10 22:30:00 shutdown"_s,
          u"2024-05-10 22:40:00 start 晚"_s, u"2024-05-10 22:50:00 stop 晚"_s},
         {6},
         {},
         {},
         u"22:30:00"_s},
        {"a fall-back of the offset repeats no start",
         {t(u"夜"_s, u"02:30:00"_s, u"02:45:00"_s)},
         u"2024-10-27 00:00:00"_s,
         u"2024-10-27 06:00:00"_s,
         {u"2024-10-27 02:30:00 start 夜"_s, u"2024-10-27 02:45:00 stop 夜"_s},
         {},
         {},
         {},
         {},
         "Europe/Berlin"},
    };
    return all;
}

qint64 secsOf(const QString& local)
{
    return fromLocalMoment(parseFullMoment(local).moment);
}

} // namespace

class TestTimetable final : public QObject
{
    Q_OBJECT

private slots:
    void preview_data();
    void preview();
    void jumpingMatchesEverySecond();
};

void TestTimetable::preview_data()
{
    QTest::addColumn<int>("index");
    for (size_t i = 0; i < cases().size(); ++i)
        QTest::newRow(cases()[i].name) << static_cast<int>(i);
}

void TestTimetable::preview()
{
    QFETCH(int, index);
    const Case& c = cases().at(static_cast<size_t>(index));
    qputenv("TZ", c.tz);
    tzset();
    TaskTable tasks;
    tasks.assign(c.tasks);
    HolidayTable holidays;
    holidays.assign(c.holidays);
    holidays.setWorkdays(c.workdays);
    PlainOptions form;
    for (int d : c.restDays)
        form.restDays[d] = true;
    form.shutdownAt = c.shutdownAt;
    QStringList lines;
    const char* kinds[] = {"forget", "stop", "interrupt", "start", "resume", "shutdown"};
    previewTimetable(tasks, holidays, form, secsOf(c.from), secsOf(c.to),
                     [&](qint64 at, const TimetableChange& change) {
                         QString line = formatFullMoment(toLocalMoment(at)) + u' ' +
                                        QLatin1StringView(kinds[static_cast<int>(change.kind)]);
                         if (change.kind != TimetableChange::Kind::Shutdown)
                             line += u' ' + change.occasion.name;
                         lines << line;
                         return true;
                     });
    qputenv("TZ", "Asia/Shanghai");
    tzset();
    QCOMPARE(lines, c.expected);
}

// The preview jumps from one second at which something can happen to the next; handing it
// every second instead must give the same lines.
void TestTimetable::jumpingMatchesEverySecond()
{
    TaskTable tasks;
    tasks.assign(
        {t(u"音乐"_s, u"09:00:00"_s, u"21:00:00"_s), t(u"通知"_s, u"12:00:00"_s, u"12:05:00"_s),
         t(u"周二"_s, u"12:03:00"_s, u"12:30:00"_s, u"周二"_s),
         t(u"夜"_s, u"20:30:00"_s, u"07:00:00"_s),
         t(u"一天"_s, u"2024-05-07 12:04:00"_s, u"2024-05-07 13:00:00"_s, u"指定的一天"_s)});
    HolidayTable holidays;
    PlainOptions form;
    form.shutdownAt = u"22:00:00"_s;
    const qint64 from = secsOf(u"2024-05-06 10:00:00"_s);
    const qint64 to = secsOf(u"2024-05-08 10:00:00"_s);
    QStringList jumped;
    previewTimetable(tasks, holidays, form, from, to, [&](qint64 at, const TimetableChange& c) {
        jumped << QString::number(at) + u' ' + QString::number(int(c.kind)) + c.occasion.name;
        return true;
    });
    QStringList each;
    Timetable timetable(tasks, holidays, form);
    for (qint64 s = from; s < to; ++s) {
        for (const TimetableChange& c : timetable.handleSecond(s, s == from)) {
            if (c.kind != TimetableChange::Kind::Forget &&
                c.kind != TimetableChange::Kind::Interrupt)
                each << QString::number(s) + u' ' + QString::number(int(c.kind)) + c.occasion.name;
        }
    }
    QCOMPARE(jumped, each);
    QCOMPARE(jumped.size(), 15);
}

int main(int argc, char** argv)
{
    qputenv("TZ", "Asia/Shanghai");
    tzset();
    TestTimetable test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_timetable.moc"
