#pragma once

#include "colortextstatic.h"

#include <QBasicTimer>

// A coloured static whose line scrolls through the control one pixel a step. Positive speeds
// scroll to the left, negative to the right; the delay between steps is |10000 / speed| ms.
// Each step moves the pixels already shown and paints only the uncovered strip.
class CTickerStatic : public CColorTextStatic
{
    Q_OBJECT

public:
    explicit CTickerStatic(QWidget* parent = nullptr);

    // -1000..1000; other values are ignored. 0 stops the steps but keeps the stored speed.
    void SetSpeed(int speed);
    int speed() const { return m_speed; }
    int delay() const { return m_delay; }
    // Whether the steps run (they pause by themselves while the ticker is not shown).
    bool isScrolling() const { return m_running; }

    // Client x where the line starts.
    int scrollOffset() const { return m_offset; }
    // Client x of each segment's start.
    QList<int> segmentStarts() const;
    // The segment under client x, or -1.
    int HitTest(int x) const;

    // One scroll step of one pixel.
    void scrollStep();
    // Most frames a second the ticker draws; faster speeds move several pixels a frame.
    static constexpr int kFramesPerSecond = 17;
    int stepsPerFrame() const;

protected:
    int lineOrigin() const override { return m_offset; }
    void timerEvent(QTimerEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void startSteps();
    void scrollSteps(int steps);

    bool m_running = false;
    int m_speed = 0;
    int m_delay = 100;
    int m_offset = 0;
    QBasicTimer m_timer;
};
