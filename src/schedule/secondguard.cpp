#include "secondguard.h"

SecondGuard::Plan SecondGuard::plan(qint64 nowSecs)
{
    Plan p;
    if (!m_started) {
        startAfresh(nowSecs);
        p.first = p.last = nowSecs;
        return p;
    }
    const qint64 gap = nowSecs - m_last;
    // gap - 1 seconds were skipped; up to kMaxGapSecs of them are handed over.
    if (gap - 1 > kMaxGapSecs || gap < -kMaxGapSecs) {
        startAfresh(nowSecs);
        p.first = p.last = nowSecs;
        p.jumped = true;
        return p;
    }
    // gap <= 0 (merged expiry, small step back) leaves the range empty.
    p.first = m_last + 1;
    p.last = nowSecs;
    return p;
}

bool SecondGuard::takeWallTime(qint64 wallSecs)
{
    if (m_hasWall && wallSecs <= m_lastWall && m_lastWall - wallSecs < kMaxOffsetFallSecs)
        return false;
    m_hasWall = true;
    m_lastWall = wallSecs;
    return true;
}

void SecondGuard::startAfresh(qint64 nowSecs)
{
    m_started = true;
    m_last = nowSecs - 1;
    m_hasWall = false;
}
