#pragma once

#include "occasion.h"
#include "tasktimeindex.h"
#include "timetablerules.h"

#include <QList>
#include <QSet>

#include <functional>
#include <map>
#include <optional>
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

    // The tasks changed after second s was handled (an edit, another program writing the
    // files): occasions follow the edit as at the next second, and those the new tasks make
    // under way at s that were not under way before are taken up at once (the one that gets
    // the speakers starts). Dismissed occasions stay dismissed. Nothing starts or ends by the
    // clock here: that is the next second's work.
    QList<TimetableChange> handleTaskChange(qint64 s);

    // "停止当前播放": every occasion under way is dismissed for good.
    QList<TimetableChange> dismissAll();

    // The next second after s at which handleSecond can change anything (a start or end,
    // the shutdown time, a change of the UTC offset), or a very large number when none
    // comes. A preview jumps from one such second to the next.
    qint64 nextEventAfter(qint64 s);

    // Without zones: the occasion that holds the speakers. With zones: the one that holds the
    // first zone (the lowest bit) that someone holds.
    const Occasion* holder() const;

    // Zones: the rules above hold per zone, over the occasions whose task covers it. `zones`
    // names the zones to decide (bit i zone i, kUnzonedZone the rooms in no zone), `cover`
    // tells the zones a task covers by its name. Several occasions then play at once, each
    // in the zones it holds: Start and Resume carry them, Zones tells a change while it
    // plays, Interrupt that it holds none any more (it keeps its place), Stop that it ended
    // while holding some. zones 0 (the default): the whole campus is one zone, as without.
    // The change applies at the next round; handleZoneChange() applies it at once.
    using ZoneCover = std::function<quint64(const QString& taskName)>;
    void setZones(quint64 zones, ZoneCover cover);
    bool zoned() const { return m_zoneBits != 0; }
    QList<TimetableChange> handleZoneChange(qint64 s);
    // The occasion that holds zone bit `zone` (0..63), or null.
    const Occasion* zoneHolder(int zone) const;
    // The zones the occasion holds: kEveryZone for the holder without zones, 0 for none.
    quint64 heldZones(quint64 id) const;
    // Whether the date of second s is a play day, by the tables and the form as they are.
    bool isPlayDay(qint64 s);

private:
    using HolderKey = std::tuple<qint64, qint64, int, quint64>; // -start, end, slot, id

    struct SlotTimes
    {
        TaskMoment start;
        TaskMoment end;
    };

    // The changes of one handled second (or one change of the tasks), gathered in order.
    struct Round
    {
        quint64 previous = 0; // the holder before
        Occasion previousOccasion;
        bool previousGone = false;
        QSet<quint64> takenUp; // occasions taken up after their start second in this round
        // With zones: the occasions that ended or were dropped while holding zones.
        std::vector<std::pair<Occasion, quint64>> goneHolders;
        QList<TimetableChange> out;
    };
    Round beginRound() const;
    void drop(Round& round, quint64 id);
    void followEdit(Round& round);
    void finishRound(Round& round, qint64 s, bool takeUpRule);
    void finishZonedRound(Round& round, qint64 s);

    void refreshTables();
    // The play-day rule over the tables as refreshed, for a date and its weekday.
    bool isPlayDate(const QString& date, int dayOfWeek) const;
    // Adds the occasions under way at s that started before s (through s itself with
    // throughNow) and are not under way already.
    void takeUp(Round& round, qint64 s, bool throughNow);
    void startsAt(qint64 s, const QString& clock, const QString& full);
    // The moments one start or take-up works out, by the task texts they come from: tasks that
    // share a start and an end share them, so that a crowd at one second costs one reckoning.
    struct MomentMemo
    {
        std::map<qint64, std::optional<qint64>> starts; // a start text's start before now
        std::map<qint64, std::pair<int, QString>> days; // a start's weekday and date
        std::map<std::tuple<qint64, qint64, qint64>, std::optional<qint64>> ends;
    };
    bool tryStart(int slot, qint64 startSecs, int dayOfWeek, const QString& date, MomentMemo& memo);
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
    // The dismiss keys of the occasions under way: a start meets the one already under way
    // in one look-up, also when a hundred thousand tasks start at the same second.
    QSet<QString> m_underWay;
    std::set<HolderKey> m_byHolding;
    std::set<std::pair<qint64, quint64>> m_byEnd;
    quint64 m_holderId = 0; // 0: nothing holds the speakers
    quint64 m_zoneBits = 0; // the zones decided; 0: no zones
    ZoneCover m_cover;
    std::map<quint64, quint64> m_held; // with zones: the zones each playing occasion holds
    quint64 m_nextId = 1;
    QSet<QString> m_dismissed;
    // The occasions the scheduled shutdown ended: a change of the tasks does not take them up
    // again (the start-up rule after a refused power-off does).
    QSet<QString> m_shutDown;
    // The task table's generation as the last handled round saw it.
    quint64 m_handledGeneration = 0;
    bool m_handledOnce = false;
};
