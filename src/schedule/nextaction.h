#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

class HolidayTable;
class SchedulerFormState;
class TaskTable;

// The next thing the timetable will do today, as the status bar and the tray tell it:
// "下一个：08:00:00 升旗（12 分钟后）", "今天没有更多播放任务", or on a day that starts nothing
// "今天是节假日，不播放" / "今天是休息日，不播放". It runs the timetable's own preview from
// the current second to midnight, and again only when the tables, the options or the day
// changed or the action it found has come.
class NextAction
{
public:
    NextAction(const TaskTable& tasks, const HolidayTable& holidays,
               const SchedulerFormState& form);

    QString textAt(qint64 nowSecs);

private:
    struct Found
    {
        qint64 at = 0;
        QString what; // "升旗", "升旗结束", "定时关机"
    };
    QString signature() const;
    void recompute(qint64 nowSecs);

    const TaskTable& m_tasks;
    const HolidayTable& m_holidays;
    const SchedulerFormState& m_form;
    bool m_valid = false;
    QString m_signature;
    QString m_date;
    qint64 m_dayEnd = 0;
    std::optional<Found> m_next;
    bool m_dayOff = false;
    bool m_holiday = false;
};
