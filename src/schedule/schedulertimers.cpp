#include "schedulertimers.h"

#include "localmoment.h"

namespace {

qint64 floorDiv(qint64 a, qint64 b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

} // namespace

SchedulerTimers::SchedulerTimers(const Clock& clock, TimerFacility& base, int offsetMs)
    : m_clock(clock), m_base(base), m_offsetMs(offsetMs)
{
    m_base.setHandler([this](unsigned id) { onBaseExpiry(id); });
}

SchedulerTimers::~SchedulerTimers()
{
    m_base.kill(kSecondDriverId);
    m_base.setHandler({});
}

void SchedulerTimers::arm(unsigned id, int periodMs)
{
    if (!isSecondTimer(id)) {
        m_base.arm(id, periodMs);
        return;
    }
    m_secondTimers.insert(id);
    // Arming inside the cycle (the start check reloading a playlist) changes nothing more.
    if (!m_running && !m_base.isArmed(kSecondDriverId))
        armDriver();
}

void SchedulerTimers::kill(unsigned id)
{
    if (!isSecondTimer(id)) {
        m_base.kill(id);
        return;
    }
    m_secondTimers.erase(id);
    if (m_secondTimers.empty())
        m_base.kill(kSecondDriverId);
}

bool SchedulerTimers::isArmed(unsigned id) const
{
    return isSecondTimer(id) ? m_secondTimers.count(id) != 0 : m_base.isArmed(id);
}

void SchedulerTimers::onBaseExpiry(unsigned id)
{
    if (id == kSecondDriverId) {
        runDueSeconds();
        return;
    }
    if (m_tick)
        m_tick(id, floorDiv(m_clock.nowMs(), 1000));
}

void SchedulerTimers::runDueSeconds()
{
    m_running = true;
    const SecondGuard::Plan plan = m_guard.plan(floorDiv(m_clock.nowMs(), 1000));
    if (plan.jumped && m_onJump)
        m_onJump();
    for (qint64 s = plan.first; s <= plan.last && !m_secondTimers.empty(); ++s) {
        m_guard.handled(s);
        if (!m_guard.takeWallTime(s + toLocalMoment(s).utcOffsetSecs))
            continue;
        for (unsigned id : {0u, 1u, 3u}) {
            // A check may kill or arm the others (shutdown, playlist reload): ask each time.
            if (m_secondTimers.count(id) != 0 && m_tick)
                m_tick(id, s);
        }
    }
    m_running = false;
    if (m_secondTimers.empty())
        m_base.kill(kSecondDriverId);
    else
        armDriver();
}

void SchedulerTimers::armDriver()
{
    const qint64 now = m_clock.nowMs();
    const qint64 intoSecond = now - floorDiv(now, 1000) * 1000;
    m_base.arm(kSecondDriverId, static_cast<int>(1000 - intoSecond + m_offsetMs));
}
