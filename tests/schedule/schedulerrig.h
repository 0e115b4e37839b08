#pragma once

#include "holidaytable.h"
#include "localmoment.h"
#include "momenttext.h"
#include "playbackport.h"
#include "poweroffrequester.h"
#include "scheduler.h"
#include "schedulerformstate.h"
#include "schedulertimers.h"
#include "simulatedtime.h"
#include "taskrecord.h"

#include <QStringList>

#include <array>

using namespace Qt::Literals::StringLiterals;

// The scheduler on simulated time with a form, a playback and a power-off that record what
// the scheduler does, each entry "YYYY-MM-DD HH:MM:SS what".
class RecordingForm final : public SchedulerFormState
{
public:
    bool restDayChecked(int dayOfWeek) const override { return restDays.at(dayOfWeek); }
    bool shutdownEnabled() const override { return shutdownBox; }
    QString shutdownTime() const override { return shutdownAt; }

    std::array<bool, 7> restDays{};
    bool shutdownBox = false;
    QString shutdownAt;
};

class RecordingPlayback final : public PlaybackPort
{
public:
    RecordingPlayback(const Clock& clock, TimerFacility& timers) : m_clock(clock), m_timers(timers)
    {}

    // As the playback controller: a task start arms the task step, a stop kills both steps.
    void StartTask(const QString& name, const QString& mode, int volume) override
    {
        record(u"start %1 %2 %3"_s.arg(name, mode).arg(volume));
        m_timers.kill(8);
        m_timers.kill(0);
        m_timers.arm(0, 1000);
        m_timers.arm(9, 3000);
    }
    void StopPlayback() override
    {
        record(u"stop"_s);
        m_timers.kill(9);
        m_timers.kill(8);
        state = 0;
    }
    void PlaylistStep(PlaylistStepKind kind) override
    {
        record(kind == PlaylistStepKind::Task ? u"step task"_s : u"step manual"_s);
    }
    int playState() const override { return state; }
    void closePlayer() override
    {
        record(u"close"_s);
        state = 0;
    }

    void record(const QString& what)
    {
        log.push_back(formatFullMoment(toLocalMoment(m_clock.nowSecs())) + u' ' + what);
    }
    // The entries without the playlist steps.
    QStringList actions() const
    {
        QStringList out;
        for (const QString& e : log) {
            if (!e.contains(u" step "))
                out.push_back(e);
        }
        return out;
    }

    QStringList log;
    int state = 0;

private:
    const Clock& m_clock;
    TimerFacility& m_timers;
};

class ScriptedPowerOff final : public PowerOffRequester
{
public:
    void requestPowerOff(Done done) override
    {
        ++calls;
        pending = std::move(done);
    }
    void answer(bool ok, const QString& error = {})
    {
        Done d = std::move(pending);
        pending = {};
        if (d)
            d(ok, error);
    }

    int calls = 0;
    Done pending;
};

class SchedulerRig
{
public:
    explicit SchedulerRig(const QString& startLocal) : SchedulerRig(startLocal, nullptr) {}
    // With a real power-off in place of the scripted one.
    SchedulerRig(const QString& startLocal, PowerOffRequester& powerOff)
        : SchedulerRig(startLocal, &powerOff)
    {}

    static qint64 momentMs(const QString& localFull)
    {
        return fromLocalMoment(parseFullMoment(localFull).moment) * 1000;
    }
    void setTasks(const QList<TaskRecord>& list) { tasks.assign(list); }
    void runUntil(const QString& localFull) { base.advanceTo(momentMs(localFull)); }

private:
    SchedulerRig(const QString& startLocal, PowerOffRequester* powerOff)
        : clock(momentMs(startLocal)), base(clock), timers(clock, base), playback(clock, timers),
          scheduler(timers, tasks, holidays, form, playback, powerOff ? *powerOff : power)
    {
        scheduler.shutdown().setStatusReporter([this](const QString& m) { status << m; });
    }

public:
    SimulatedClock clock;
    ManualTimerFacility base;
    SchedulerTimers timers;
    TaskTable tasks;
    HolidayTable holidays;
    RecordingForm form;
    RecordingPlayback playback;
    ScriptedPowerOff power;
    Scheduler scheduler;
    QStringList status;
};

inline TaskRecord task(const QString& name, const QString& start, const QString& end,
                       const QString& device = u"每天"_s, const QString& volume = u"30000"_s,
                       const QString& mode = u"顺序播放"_s)
{
    return TaskRecord{name, start, end, volume, device, mode, QString()};
}
