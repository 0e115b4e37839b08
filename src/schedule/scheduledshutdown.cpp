#include "scheduledshutdown.h"

#include "playbackport.h"
#include "poweroffrequester.h"
#include "timerfacility.h"

using namespace Qt::Literals::StringLiterals;

ScheduledShutdown::ScheduledShutdown(PlaybackPort& playback, TimerFacility& timers,
                                     PowerOffRequester& power)
    : m_playback(playback), m_timers(timers), m_power(power)
{}

QString ScheduledShutdown::refusalMessage(const QString& reason)
{
    return u"定时关机未能执行：%1"_s.arg(reason);
}

void ScheduledShutdown::run()
{
    if (m_pending)
        return;
    m_playback.closePlayer();
    for (unsigned id : {1u, 2u, 3u, 8u, 0u, 9u})
        m_timers.kill(id);
    m_pending = true;
    std::weak_ptr<int> alive = m_alive;
    m_power.requestPowerOff([this, alive](bool ok, const QString& error) {
        if (!alive.expired())
            onAnswer(ok, error);
    });
}

void ScheduledShutdown::onAnswer(bool ok, const QString& error)
{
    m_pending = false;
    if (ok)
        return;
    // The computer stays on: keep the timetable running instead of waiting for a restart.
    for (unsigned id : {0u, 1u, 3u})
        m_timers.arm(id, 1000);
    if (m_report)
        m_report(refusalMessage(error));
}
