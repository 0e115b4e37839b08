#pragma once

#include "localmoment.h"
#include "tasktimeindex.h"

#include <QString>

class HolidayTable;
class PlaybackPort;
class ScheduledShutdown;
class SchedulerFormState;
class TaskTable;
class TimerFacility;

// The one handler of every timer of the main view. Each expiry runs the prologue (rest days
// unless today is a make-up workday, holidays, today's weekday name) on a single reading of
// the clock, then the work of its timer: 0 start check, 1 end check, 3 shutdown check, 6
// start-up catch-up, 8 and 9 the playlist steps. Comparisons are exact whole-text
// comparisons with the formatted clock.
class SchedulerTick
{
public:
    static constexpr unsigned kStartCheckTimer = 0;
    static constexpr unsigned kEndCheckTimer = 1;
    static constexpr unsigned kShutdownCheckTimer = 3;
    static constexpr unsigned kCatchUpTimer = 6;
    static constexpr unsigned kManualStepTimer = 8;
    static constexpr unsigned kTaskStepTimer = 9;

    SchedulerTick(const TaskTable& tasks, const HolidayTable& holidays,
                  const SchedulerFormState& form, PlaybackPort& playback, TimerFacility& timers,
                  ScheduledShutdown& shutdown);

    void onTimer(unsigned id, qint64 nowSecs);

    // The next expiry of timer 6 resumes a task already under way, if nothing plays.
    void armCatchUp();
    bool catchUpPending() const { return m_catchUpPending; }

    // "周日" ... "周六", refreshed by every tick that passes the rest-day test.
    QString currentWeekdayName() const { return m_weekdayName; }

private:
    bool prologue(qint64 nowSecs);
    void startCheck();
    void endCheck();
    void shutdownCheck();
    void catchUp();
    bool recurrencePasses(const QString& device) const;

    const TaskTable& m_tasks;
    const HolidayTable& m_holidays;
    const SchedulerFormState& m_form;
    PlaybackPort& m_playback;
    TimerFacility& m_timers;
    ScheduledShutdown& m_shutdown;
    TaskTimeIndex m_index;

    QString m_weekdayName;
    bool m_catchUpPending = false;

    // The reading of the current tick, formatted once per second.
    qint64 m_formattedSecs = -1;
    qint64 m_nowSecs = 0;
    LocalMoment m_now;
    int m_dayOfWeek = 0;
    QString m_full;
    QString m_clock;
    QString m_date;
};
