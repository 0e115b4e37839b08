#include "simulatedtime.h"

void ManualTimerFacility::arm(unsigned id, int periodMs)
{
    if (periodMs < 1)
        periodMs = 1;
    m_entries[id] = Entry{periodMs, m_clock.nowMs() + periodMs};
}

void ManualTimerFacility::kill(unsigned id)
{
    m_entries.erase(id);
}

bool ManualTimerFacility::isArmed(unsigned id) const
{
    return m_entries.count(id) != 0;
}

int ManualTimerFacility::period(unsigned id) const
{
    auto it = m_entries.find(id);
    return it == m_entries.end() ? 0 : it->second.periodMs;
}

void ManualTimerFacility::advanceTo(qint64 targetMs)
{
    for (;;) {
        auto next = m_entries.end();
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            if (it->second.dueMs <= targetMs &&
                (next == m_entries.end() || it->second.dueMs < next->second.dueMs))
                next = it;
        }
        if (next == m_entries.end())
            break;
        const unsigned id = next->first;
        if (next->second.dueMs > m_clock.nowMs())
            m_clock.setNowMs(next->second.dueMs);
        next->second.dueMs += next->second.periodMs;
        // The handler may arm or kill timers, this one included.
        fire(id);
    }
    if (targetMs > m_clock.nowMs())
        m_clock.setNowMs(targetMs);
}

void ManualTimerFacility::stepWallClock(qint64 deltaMs)
{
    m_clock.setNowMs(m_clock.nowMs() + deltaMs);
    for (auto& [id, entry] : m_entries)
        entry.dueMs += deltaMs;
}
