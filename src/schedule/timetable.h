#pragma once

#include "occasion.h"
#include "tasktimeindex.h"
#include "timetablerules.h"

#include <QList>
#include <QSet>

#include <map>
#include <set>
#include <tuple>
#include <vector>

class HolidayTable;
class SchedulerFormState;
class TaskTable;

// Decides what plays at each second: which occasions start and end, which one holds the
// speakers (the latest start; among equal starts the one that ends first; then the one
// earlier in "song.ini"), interruption and resume, the start-up rule and the scheduled
// shutdown. It reads the task and holiday tables and the form's options at every second,
// so edits apply at once. It does no playing: the scheduler applies the changes it returns
// to the player, and the preview prints them.
class Timetable
{
public:
    Timetable(const TaskTable& tasks, const HolidayTable& holidays, const SchedulerFormState& form);

    // Handles second s: ends, starts, the holder, then the shutdown check. With takeUp the
    // start-up rule runs first: what was under way is dropped and the occasions under way at
    // s are taken up afresh, so that the holder plays from the beginning of its playlist.
    QList<TimetableChange> handleSecond(qint64 s, bool takeUp = false);

    // "停止当前播放": every occasion under way is dismissed for good.
    QList<TimetableChange> dismissAll();

    // The next second after s at which handleSecond can change anything (a start or end,
    // the shutdown time, a change of the UTC offset), or a very large number when none
    // comes. A preview jumps from one such second to the next.
    qint64 nextEventAfter(qint64 s);

    const Occasion* holder() const;
    // Whether the date of second s is a play day, by the tables and the form as they are.
    bool isPlayDay(qint64 s);

private:
    using HolderKey = std::tuple<qint64, qint64, int, quint64>; // -start, end, slot, id

    struct SlotTimes
    {
        TaskMoment start;
        TaskMoment end;
    };

    void refreshTables();
    void takeUp(qint64 s);
    void startsAt(qint64 s, const QString& clock, const QString& full);
    bool tryStart(int slot, qint64 startSecs, int dayOfWeek, const QString& date);
    void add(Occasion occasion);
    void remove(quint64 id);
    void rekey(quint64 id, int slot, qint64 end);
    TimetableChange playChange(TimetableChange::Kind kind, const Occasion& o) const;
    static QString dismissKey(const Occasion& o);

    const TaskTable& m_tasks;
    const HolidayTable& m_holidays;
    const SchedulerFormState& m_form;

    // Built from the task table when its generation changes.
    quint64 m_taskGeneration = 0;
    bool m_taskTimesBuilt = false;
    TaskTimeIndex m_index;
    std::vector<SlotTimes> m_times;
    std::vector<int> m_clockEvents;   // seconds of the day of time-of-day starts, sorted
    std::vector<qint64> m_fullStarts; // moments of full-moment starts, sorted
    // Built from the holiday table when its generation changes.
    quint64 m_holidayGeneration = 0;
    bool m_holidaysBuilt = false;
    QSet<QString> m_holidayDates;
    QSet<QString> m_workdayDates;

    std::map<quint64, Occasion> m_occasions;
    std::set<HolderKey> m_byHolding;
    std::set<std::pair<qint64, quint64>> m_byEnd;
    quint64 m_holderId = 0; // 0: nothing holds the speakers
    quint64 m_nextId = 1;
    QSet<QString> m_dismissed;
};
