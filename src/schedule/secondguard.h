#pragma once

#include <QtGlobal>

// Remembers which second was handled last, so that every second is handled once although
// timer expiries come late, merge, or the wall clock is stepped.
//
// - A late expiry hands over every skipped second in order, for gaps up to kMaxGapSecs.
// - A larger forward jump, or a backward step larger than kMaxGapSecs, starts afresh at the
//   current second and reports the jump.
// - A smaller backward step hands over nothing until the clock passes the last second again.
// - When the local wall time falls back (daylight saving ends) the repeated wall times are
//   not handed over a second time.
class SecondGuard
{
public:
    static constexpr qint64 kMaxGapSecs = 300;
    // The largest fall-back of the local time that is taken as a change of UTC offset; a
    // larger one (the time zone itself changed) is accepted as new wall time.
    static constexpr qint64 kMaxOffsetFallSecs = 2 * 3600;

    struct Plan
    {
        qint64 first = 0; // seconds first..last are due, in order; none when first > last
        qint64 last = -1;
        bool jumped = false; // the clock jumped: started afresh after having run before
    };

    // The seconds due at nowSecs. Nothing is marked handled yet: call handled() per second.
    Plan plan(qint64 nowSecs);
    void handled(qint64 secs) { m_last = secs; }
    // False when secs shows a local wall time (secs + UTC offset) already handled; else
    // records it.
    bool takeWallTime(qint64 wallSecs);

    bool hasRun() const { return m_started; }
    qint64 lastHandled() const { return m_last; }

private:
    void startAfresh(qint64 nowSecs);

    bool m_started = false;
    qint64 m_last = 0;
    bool m_hasWall = false;
    qint64 m_lastWall = 0;
};
