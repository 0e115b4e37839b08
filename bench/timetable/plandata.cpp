// Writes a data folder shaped like a school's timetable through the store's own writers, for
// timing `tavolet-cli plan`: bells of ten seconds at the start and end of every class on
// weekdays, the classes' broadcasts, morning exercise, background music every day, a weekly
// assembly, weekend music, a night programme crossing midnight, and exam bells on dates of
// the week starting 2024-05-06 and of the year 2024. Saturday and Sunday are rest days,
// the shutdown is on at 22:30:00, and the holiday list holds the given number of dates
// (some within 2024) with a few make-up workdays.
//
// usage: tavolet-bench-plandata DIR TASKS HOLIDAYS
#include "holidaytable.h"
#include "options.h"
#include "shutdowntime.h"
#include "taskfile.h"
#include "taskrecord.h"
#include "workdays.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QTime>

#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kWeekdays = u"周一周二周三周四周五"_s;

QString clock(int secs)
{
    return QTime(0, 0).addSecs(secs).toString(u"HH:mm:ss"_s);
}

// The i-th task of a school day: school days repeat the same shapes with other class times.
TaskRecord schoolTask(int i)
{
    const int day = 7 * 3600;
    // 16 hours of day, shifted so that tasks of different blocks do not share a second.
    const int at = day + (i * 7919) % (16 * 3600);
    const QString name = u"任务%1"_s.arg(i, 5, 10, QChar(u'0'));
    const QString volume = QString::number(20000 + (i * 37) % 45000);
    auto t = [&](const QString& start, const QString& end, const QString& device,
                 const QString& mode) {
        return TaskRecord{name, start, end, volume, device, mode, QString()};
    };
    switch (i % 20) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
        return t(clock(at), clock(at + 10), kWeekdays, u"顺序播放"_s); // a bell
    case 8:
    case 9:
    case 10:
        return t(clock(at), clock(at + 45 * 60), kWeekdays, u"顺序播放"_s); // a class broadcast
    case 11:
        return t(clock(at), clock(at + 30 * 60), kWeekdays, u"循环播放"_s); // exercise
    case 12:
    case 13:
        return t(clock(at), clock(at + 3 * 3600), u"每天"_s, u"随机播放"_s); // music
    case 14:
        return t(clock(at), clock(at + 20 * 60), u"周一"_s, u"顺序播放"_s); // assembly
    case 15:
        return t(clock(at), clock(at + 2 * 3600), u"周六周日"_s, u"循环播放"_s);
    case 16:
        return t(clock(22 * 3600 + (i % 60) * 60), clock(6 * 3600), u"每天"_s, u"循环播放"_s);
    case 17: {
        // An exam bell in the week of 2024-05-06.
        const QDateTime start(QDate(2024, 5, 6).addDays(i % 7), QTime(0, 0).addSecs(at));
        return t(start.toString(u"yyyy-MM-dd HH:mm:ss"_s),
                 start.addSecs(10).toString(u"yyyy-MM-dd HH:mm:ss"_s), u"指定的一天"_s,
                 u"顺序播放"_s);
    }
    case 18: {
        // One anywhere in 2024.
        const QDateTime start(QDate(2024, 1, 1).addDays((i * 13) % 366), QTime(0, 0).addSecs(at));
        return t(start.toString(u"yyyy-MM-dd HH:mm:ss"_s),
                 start.addSecs(40 * 60).toString(u"yyyy-MM-dd HH:mm:ss"_s), u"指定的一天"_s,
                 u"顺序播放"_s);
    }
    default:
        return t(clock(at), clock(at + 5 * 60), u"周二周四"_s, u"顺序播放"_s);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: %s DIR TASKS HOLIDAYS\n", argv[0]);
        return 2;
    }
    const QString dir = args.at(1);
    const int count = args.at(2).toInt();
    const int holidays = args.at(3).toInt();
    if (!QDir().mkpath(dir))
        return 1;

    QList<TaskRecord> tasks;
    tasks.reserve(count);
    for (int i = 0; i < count; ++i)
        tasks << schoolTask(i);

    // Holidays: one date in 2024 out of every five, the others spread over 2010 .. 2023 as a
    // list kept for years holds them; make-up workdays in 2024.
    QStringList dates;
    for (int i = 0; i < holidays; ++i) {
        const QDate date = i % 5 == 0 ? QDate(2024, 1, 1).addDays((i * 17) % 366)
                                      : QDate(2010, 1, 1).addDays((i * 31) % (14 * 365));
        dates << date.toString(u"yyyy-MM-dd"_s);
    }
    dates.sort();
    const QStringList workdays{u"2024-02-04"_s, u"2024-04-28"_s, u"2024-05-11"_s, u"2024-09-29"_s};
    for (const QString& w : workdays)
        dates.removeAll(w);

    HolidayTable table;
    const bool ok = WriteTaskFile(dir, tasks) && WriteOption(dir, u"周六"_s, true) &&
                    WriteOption(dir, u"周日"_s, true) &&
                    WriteOption(dir, u"是否执行关机时间"_s, true) &&
                    WriteShutdownTime(dir, u"22:30:00"_s) &&
                    WriteCalendarFile(dir, dates, holidays > 0 ? workdays : QStringList(), table);
    if (!ok) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(dir));
        return 1;
    }
    return 0;
}
