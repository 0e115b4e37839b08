#include "tickerstatic.h"

#include <QTimerEvent>

#include <cstdlib>

CTickerStatic::CTickerStatic(QWidget* parent) : CColorTextStatic(parent)
{
    SetSpeed(0);
}

void CTickerStatic::SetSpeed(int speed)
{
    if (speed < -1000 || speed > 1000)
        return;
    if (speed == 0) {
        m_running = false;
        m_timer.stop();
        return;
    }
    m_speed = speed;
    m_delay = std::abs(10000 / speed);
    m_running = true;
    startSteps();
}

void CTickerStatic::startSteps()
{
    // A restart replaces the pending step, so a step of the old delay never arrives. Nobody
    // sees a hidden ticker (the window in the tray): it then waits without waking the process.
    if (m_running && isVisible())
        m_timer.start(m_delay * stepsPerFrame(), Qt::PreciseTimer, this);
    else
        m_timer.stop();
}

void CTickerStatic::showEvent(QShowEvent* event)
{
    CColorTextStatic::showEvent(event);
    startSteps();
}

void CTickerStatic::hideEvent(QHideEvent* event)
{
    CColorTextStatic::hideEvent(event);
    m_timer.stop();
}

QList<int> CTickerStatic::segmentStarts() const
{
    QList<int> starts = segmentOffsets();
    for (int& start : starts)
        start += m_offset;
    return starts;
}

int CTickerStatic::HitTest(int x) const
{
    const QList<int> starts = segmentStarts();
    const int end = m_offset + textWidth();
    for (qsizetype i = 0; i < starts.size(); ++i) {
        if (x < starts.at(i))
            return static_cast<int>(i) - 1;
        if (i == starts.size() - 1 && starts.at(i) < end && x < end)
            return static_cast<int>(i);
    }
    return -1;
}

int CTickerStatic::stepsPerFrame() const
{
    // Each repaint wakes the window system and the process; a frame every 20 ms cost as
    // much as the rest of the program. Short steps are shown a few at a time instead, at
    // no more than kFramesPerSecond frames, so the text keeps its speed.
    const int frame = 1000 / kFramesPerSecond;
    return m_delay >= frame ? 1 : (frame + m_delay - 1) / m_delay;
}

void CTickerStatic::scrollStep()
{
    scrollSteps(1);
}

void CTickerStatic::scrollSteps(int steps)
{
    if (segmentCount() == 0)
        return;
    int moved = 0;
    bool wrapped = false;
    for (int i = 0; i < steps; ++i) {
        if (m_speed > 0) {
            --m_offset;
            --moved;
            if (m_offset + textWidth() < 0) {
                m_offset = width();
                wrapped = true;
            }
        } else {
            ++m_offset;
            ++moved;
            if (m_offset > width()) {
                m_offset = -textWidth();
                wrapped = true;
            }
        }
    }
    // The pixels on screen move; only the uncovered strip is painted. After a wrap the line
    // starts afresh, which the whole control shows.
    if (wrapped)
        update();
    else
        scroll(moved, 0);
}

void CTickerStatic::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timer.timerId()) {
        CColorTextStatic::timerEvent(event);
        return;
    }
    scrollSteps(stepsPerFrame());
}
