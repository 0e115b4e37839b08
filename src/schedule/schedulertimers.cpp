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
    m_base.kill(kAheadDriverId);
    m_base.setHandler({});
}

void SchedulerTimers::arm(unsigned id, int periodMs)
{
    if (id != kSecondDriverId && id != kAheadDriverId)
        m_base.arm(id, periodMs);
}

void SchedulerTimers::kill(unsigned id)
{
    if (id != kSecondDriverId && id != kAheadDriverId)
        m_base.kill(id);
}

bool SchedulerTimers::isArmed(unsigned id) const
{
    return id != kSecondDriverId && id != kAheadDriverId && m_base.isArmed(id);
}

void SchedulerTimers::startSeconds()
{
    if (m_secondsOn)
        return;
    m_secondsOn = true;
    m_takeUpNext = true;
    armDriver();
}

void SchedulerTimers::stopSeconds()
{
    m_secondsOn = false;
    m_base.kill(kSecondDriverId);
    m_base.kill(kAheadDriverId);
}

void SchedulerTimers::setLeadMs(int leadMs)
{
    m_leadMs = qMax(0, leadMs);
    if (m_secondsOn)
        armDriver();
}

void SchedulerTimers::onBaseExpiry(unsigned id)
{
    if (id == kSecondDriverId) {
        runDueSeconds();
    } else if (id == kAheadDriverId) {
        m_base.kill(kAheadDriverId);
        if (m_ahead && m_secondsOn)
            m_ahead(floorDiv(readingMs(), 1000) + 1);
    } else {
        fire(id);
    }
}

void SchedulerTimers::runDueSeconds()
{
    const SecondGuard::Plan plan = m_guard.plan(floorDiv(readingMs(), 1000));
    bool takeUp = m_takeUpNext || plan.jumped;
    m_takeUpNext = false;
    for (qint64 s = plan.first; s <= plan.last && m_secondsOn; ++s) {
        m_guard.handled(s);
        if (!m_guard.takeWallTime(s + toLocalMoment(s).utcOffsetSecs))
            continue;
        if (m_second) {
            m_handing = s;
            m_second(s, takeUp);
            m_handing = -1;
        }
        takeUp = false;
    }
    if (m_secondsOn)
        armDriver();
}

void SchedulerTimers::armDriver()
{
    const qint64 now = readingMs();
    const qint64 intoSecond = now - floorDiv(now, 1000) * 1000;
    const int toNext = static_cast<int>(1000 - intoSecond);
    m_base.arm(kSecondDriverId, toNext + m_offsetMs);
    // The look ahead at the coming second, unless that second is too close already.
    if (m_ahead && toNext > kAheadMs)
        m_base.arm(kAheadDriverId, toNext - kAheadMs);
}
