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

// Each call as "YYYY-MM-DD HH:MM:SS what": "start NAME MODE VOLUME", "resume ...",
// "interrupt", "stop", "close"; forgetting is left out.
class RecordingPlayback final : public PlaybackPort
{
public:
    explicit RecordingPlayback(const Clock& clock) : m_clock(clock) {}

    void playOccasion(const OccasionPlay& p) override
    {
        play(u"start"_s, p);
        if (p.joinSecs != 0)
            joins << u"%1 %2"_s.arg(p.taskName).arg(p.joinSecs);
    }
    // "NAME SECS" for each start taken up SECS after the occasion's start.
    QStringList joins;
    void resumeOccasion(const OccasionPlay& p) override { play(u"resume"_s, p); }
    void interruptOccasion(quint64) override { record(u"interrupt"_s); }
    void forgetOccasion(quint64) override {}
    void stopPlayback() override
    {
        record(u"stop"_s);
        playing.clear();
    }
    void closePlayer() override
    {
        record(u"close"_s);
        playing.clear();
    }
    // Kept apart from the log: "HH:MM:SS.zzz name" for each prepared start, "... -" for each
    // withdrawal.
    void prepareOccasion(const OccasionPlay& p) override { prepared << stamp() + p.taskName; }
    void withdrawPrepared() override { prepared << stamp() + u"-"_s; }
    QStringList prepared;

    void record(const QString& what)
    {
        log.push_back(formatFullMoment(toLocalMoment(m_clock.nowSecs())) + u' ' + what);
    }
    QStringList actions() const { return log; }

    QStringList log;
    QString playing; // the task whose playlist plays

private:
    QString stamp() const
    {
        const qint64 ms = m_clock.nowMs();
        return formatTimeOfDay(toLocalMoment(ms / 1000)) + u'.' +
               QString::number(ms % 1000).rightJustified(3, u'0') + u' ';
    }
    void play(const QString& how, const OccasionPlay& p)
    {
        record(u"%1 %2 %3 %4"_s.arg(how, p.taskName, p.playMode).arg(p.volume));
        playing = p.taskName;
    }
    const Clock& m_clock;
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
        : clock(momentMs(startLocal)), base(clock), timers(clock, base), playback(clock),
          scheduler(timers, tasks, holidays, form, playback, powerOff ? *powerOff : power)
    {
        scheduler.setStatusReporter([this](const QString& m) { status << m; });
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
