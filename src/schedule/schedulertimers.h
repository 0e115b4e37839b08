#pragma once

#include "clock.h"
#include "secondguard.h"
#include "timerfacility.h"

#include <functional>
#include <set>

// The window timers of the main view. Timers 0, 1 and 3 (start, end and shutdown check) are
// not free-running: one timer on the underlying facility is re-armed to fire just after each
// wall-clock second begins, and every second is handed to the tick once, to the armed ones
// of 0, 1, 3 in that order, with that second as the reading. Arming and killing 0, 1 and 3
// only switch them on and off in that cycle. Every other id is an ordinary periodic timer of
// the underlying facility, handed to the tick with the clock's current second.
class SchedulerTimers final : public TimerFacility
{
public:
    // The underlying timer that drives the second cycle; never armed by the view itself.
    static constexpr unsigned kSecondDriverId = 0x5EC0;
    static constexpr int kDefaultOffsetMs = 2;

    using TickHandler = std::function<void(unsigned id, qint64 nowSecs)>;

    SchedulerTimers(const Clock& clock, TimerFacility& base, int offsetMs = kDefaultOffsetMs);
    ~SchedulerTimers() override;

    void arm(unsigned id, int periodMs) override;
    void kill(unsigned id) override;
    bool isArmed(unsigned id) const override;

    // Receives every expiry; the handler set through setHandler() is not used.
    void setTickHandler(TickHandler handler) { m_tick = std::move(handler); }
    // Called when the wall clock jumped by more than the guard bridges.
    void setJumpHandler(std::function<void()> handler) { m_onJump = std::move(handler); }

    const SecondGuard& guard() const { return m_guard; }

private:
    static bool isSecondTimer(unsigned id) { return id == 0 || id == 1 || id == 3; }
    void onBaseExpiry(unsigned id);
    void runDueSeconds();
    void armDriver();

    const Clock& m_clock;
    TimerFacility& m_base;
    int m_offsetMs;
    std::set<unsigned> m_secondTimers;
    SecondGuard m_guard;
    TickHandler m_tick;
    std::function<void()> m_onJump;
    bool m_running = false;
};
