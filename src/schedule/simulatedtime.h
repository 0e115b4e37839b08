#pragma once

#include "clock.h"
#include "timerfacility.h"

#include <map>

// Simulated time for tests and for the schedule preview: a clock that only moves when told,
// and window timers that expire on it. advanceTo() fires every due expiry in time order
// (ties in id order), moving the clock to each expiry before calling the handler.
class SimulatedClock final : public Clock
{
public:
    explicit SimulatedClock(qint64 startMs = 0) : m_nowMs(startMs) {}
    qint64 nowMs() const override { return m_nowMs; }
    void setNowMs(qint64 ms) { m_nowMs = ms; }

private:
    qint64 m_nowMs;
};

class ManualTimerFacility final : public TimerFacility
{
public:
    explicit ManualTimerFacility(SimulatedClock& clock) : m_clock(clock) {}

    void arm(unsigned id, int periodMs) override;
    void kill(unsigned id) override;
    bool isArmed(unsigned id) const override;
    int period(unsigned id) const;

    // Runs all expiries up to and including targetMs, then leaves the clock at targetMs.
    void advanceTo(qint64 targetMs);
    void advanceBy(qint64 ms) { advanceTo(m_clock.nowMs() + ms); }
    // The wall clock is set by deltaMs (an operator or NTP stepping it); running timers keep
    // their remaining time, as timers on a monotonic clock do.
    void stepWallClock(qint64 deltaMs);

private:
    struct Entry
    {
        int periodMs;
        qint64 dueMs;
    };
    SimulatedClock& m_clock;
    std::map<unsigned, Entry> m_entries;
};
