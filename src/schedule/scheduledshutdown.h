#pragma once

#include <QString>

#include <functional>
#include <memory>

class PlaybackPort;
class PowerOffRequester;
class TimerFacility;

// The shutdown procedure: close the player, stop the view's timers, ask the system to power
// off. When the request fails or is refused the scheduler must go on: the start, end and
// shutdown checks are armed again and the reason is reported for the status bar.
class ScheduledShutdown
{
public:
    using StatusReporter = std::function<void(const QString& message)>;

    ScheduledShutdown(PlaybackPort& playback, TimerFacility& timers, PowerOffRequester& power);

    void setStatusReporter(StatusReporter reporter) { m_report = std::move(reporter); }
    void run();

    // True from the request until its answer.
    bool requestPending() const { return m_pending; }

    static QString refusalMessage(const QString& reason);

private:
    void onAnswer(bool ok, const QString& error);

    PlaybackPort& m_playback;
    TimerFacility& m_timers;
    PowerOffRequester& m_power;
    StatusReporter m_report;
    bool m_pending = false;
    // Lets an answer that arrives after this object is gone do nothing.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};
