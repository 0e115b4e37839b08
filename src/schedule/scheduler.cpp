#include "scheduler.h"

#include "schedulertimers.h"

Scheduler::Scheduler(SchedulerTimers& timers, const TaskTable& tasks, const HolidayTable& holidays,
                     const SchedulerFormState& form, PlaybackPort& playback,
                     PowerOffRequester& power)
    : m_timers(timers), m_shutdown(playback, timers, power),
      m_tick(tasks, holidays, form, playback, timers, m_shutdown)
{
    m_timers.setTickHandler([this](unsigned id, qint64 nowSecs) { m_tick.onTimer(id, nowSecs); });
    m_timers.setJumpHandler([this] { m_tick.armCatchUp(); });
}

Scheduler::~Scheduler()
{
    m_timers.setTickHandler({});
    m_timers.setJumpHandler({});
}

void Scheduler::start()
{
    for (unsigned id : {SchedulerTick::kStartCheckTimer, SchedulerTick::kEndCheckTimer,
                        SchedulerTick::kShutdownCheckTimer})
        m_timers.arm(id, 1000);
    m_tick.armCatchUp();
}
