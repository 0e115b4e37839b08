#pragma once

#include "clock.h"
#include "secondguard.h"
#include "timerfacility.h"

#include <functional>

// The wall-clock seconds of the scheduler, and the window timers of playback beside them.
// One timer on the underlying facility is re-armed to fire just after each wall-clock second
// begins, and every second is handed to the second handler once, in order, as the guard
// plans them. The first second after startSeconds() and the first after a jump larger than
// the guard bridges come with takeUp set. Every other id is an ordinary timer of the
// underlying facility whose expiries go to the handler set through setHandler().
class SchedulerTimers final : public TimerFacility
{
public:
    // The underlying timers that drive the seconds and the look ahead before each of them;
    // never armed by anyone else.
    static constexpr unsigned kSecondDriverId = 0x5EC0;
    static constexpr unsigned kAheadDriverId = 0x5EC1;
    // How long before a second begins the look ahead is handed that second.
    static constexpr int kAheadMs = 300;
    static constexpr int kDefaultOffsetMs = 2;

    using SecondHandler = std::function<void(qint64 nowSecs, bool takeUp)>;
    using AheadHandler = std::function<void(qint64 comingSecs)>;

    SchedulerTimers(const Clock& clock, TimerFacility& base, int offsetMs = kDefaultOffsetMs);
    ~SchedulerTimers() override;

    void arm(unsigned id, int periodMs) override;
    void kill(unsigned id) override;
    bool isArmed(unsigned id) const override;

    void setSecondHandler(SecondHandler handler) { m_second = std::move(handler); }
    // Called kAheadMs before each second is handed over, with that second.
    void setAheadHandler(AheadHandler handler) { m_ahead = std::move(handler); }
    void startSeconds();
    void stopSeconds();
    // Hands each second over leadMs before it begins on the wall clock, for an output that
    // takes that long to be heard (a multi-room stream with a fixed buffer). 0 by default.
    void setLeadMs(int leadMs);
    int leadMs() const { return m_leadMs; }
    bool secondsRunning() const { return m_secondsOn; }

    // The moment what is done now belongs to: while a second is handed over, the start of
    // that second (also when several are handed over at once, after a stall or a step of the
    // clock smaller than a jump); otherwise the wall clock. The play record's stamps.
    qint64 momentMs() const { return m_handing >= 0 ? m_handing * 1000 : m_clock.nowMs(); }

    const Clock& clock() const { return m_clock; }
    const SecondGuard& guard() const { return m_guard; }

private:
    void onBaseExpiry(unsigned id);
    void runDueSeconds();
    void armDriver();
    qint64 readingMs() const { return m_clock.nowMs() + m_leadMs; }

    const Clock& m_clock;
    TimerFacility& m_base;
    int m_offsetMs;
    int m_leadMs = 0;
    SecondGuard m_guard;
    SecondHandler m_second;
    AheadHandler m_ahead;
    bool m_secondsOn = false;
    bool m_takeUpNext = false;
    qint64 m_handing = -1; // the second being handed over, or -1
};
