#pragma once

#include "scheduledshutdown.h"
#include "schedulertick.h"

class Clock;
class SchedulerTimers;

// The scheduler of the main view, put together: the tick and the shutdown procedure on the
// view's timers. The view creates SchedulerTimers first (the playback controller arms its
// step timers there too), then this, and calls start() in its initial update.
class Scheduler
{
public:
    Scheduler(SchedulerTimers& timers, const TaskTable& tasks, const HolidayTable& holidays,
              const SchedulerFormState& form, PlaybackPort& playback, PowerOffRequester& power);
    ~Scheduler();

    // Arms the start, end and shutdown checks and the one-off catch-up.
    void start();

    SchedulerTick& tick() { return m_tick; }
    ScheduledShutdown& shutdown() { return m_shutdown; }

private:
    SchedulerTimers& m_timers;
    ScheduledShutdown m_shutdown;
    SchedulerTick m_tick;
};
