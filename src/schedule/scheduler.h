#pragma once

#include "timetable.h"

#include <QString>

#include <functional>
#include <memory>

class HolidayTable;
class PlaybackPort;
class PowerOffRequester;
class SchedulerFormState;
class SchedulerTimers;
class TaskTable;

// The timetable on the wall clock: every second is handed to the timetable once, in order,
// and what it decides goes to playback. The first second after start() and the first after a
// large jump of the clock run the start-up rule. The scheduled shutdown asks for the
// power-off with a bounded wait; while the answer is pending the seconds go on, and when the
// power-off is refused, fails or gets no answer the start-up rule runs again.
class Scheduler
{
public:
    using StatusReporter = std::function<void(const QString& message)>;
    static constexpr int kPowerOffAnswerSecs = 5;

    Scheduler(SchedulerTimers& timers, const TaskTable& tasks, const HolidayTable& holidays,
              const SchedulerFormState& form, PlaybackPort& playback, PowerOffRequester& power);
    ~Scheduler();

    // Starts handing over the seconds; the first one runs the start-up rule.
    void start();
    // The tasks changed (an edit, another program writing the files, an import): occasions
    // the new tasks make under way are taken up now, not at the next second.
    void tasksChanged();
    // The zones changed (their files, or they were read for the first time): the holders
    // are decided per zone from now on, at once (Timetable::setZones).
    void setZones(quint64 zones, Timetable::ZoneCover cover);
    // "停止当前播放": every occasion under way is dismissed and playback stops.
    void dismissAll();

    void setStatusReporter(StatusReporter reporter) { m_report = std::move(reporter); }
    // Called after every second has been handled, with that second.
    void setSecondListener(std::function<void(qint64)> listener)
    {
        m_afterSecond = std::move(listener);
    }
    bool powerOffPending() const { return m_pendingSince >= 0; }
    // While `held` says so (an emergency broadcast), the scheduled shutdown dismisses the
    // occasions and closes the player as usual but waits with the power-off request;
    // releaseHeldPowerOff() then asks for it.
    void setPowerOffHold(std::function<bool()> held) { m_powerOffHeld = std::move(held); }
    bool powerOffHeld() const { return m_heldSince >= 0; }
    void releaseHeldPowerOff();
    Timetable& timetable() { return m_timetable; }

    static QString refusalMessage(const QString& reason);

    // The work of one second, as the wall clock hands it over.
    void handleSecond(qint64 s, bool takeUp);
    // Shortly before second s: when an occasion will get the speakers (for the first time, or
    // back) then, playback may prepare its first item or the one it was cut in.
    void lookAhead(qint64 s);

private:
    void apply(const QList<TimetableChange>& changes);
    void requestPowerOff(qint64 s);
    void powerOffFailed(const QString& reason);

    SchedulerTimers& m_timers;
    Timetable m_timetable;
    PlaybackPort& m_playback;
    PowerOffRequester& m_power;
    StatusReporter m_report;
    std::function<void(qint64)> m_afterSecond;
    std::function<bool()> m_powerOffHeld;
    qint64 m_heldSince = -1; // the second of a shutdown whose power-off waits, or -1
    qint64 m_pendingSince = -1;
    qint64 m_lastHandled = -1;
    qint64 m_preparedFor = -1; // the second a prepared start is due, or -1
    bool m_takeUpNext = false;
    quint64 m_request = 0;
    // Lets an answer that arrives after this object is gone do nothing.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};
