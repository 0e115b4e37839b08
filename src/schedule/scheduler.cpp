#include "scheduler.h"

#include "playbackport.h"
#include "poweroffrequester.h"
#include "schedulertimers.h"

using namespace Qt::Literals::StringLiterals;

Scheduler::Scheduler(SchedulerTimers& timers, const TaskTable& tasks, const HolidayTable& holidays,
                     const SchedulerFormState& form, PlaybackPort& playback,
                     PowerOffRequester& power)
    : m_timers(timers), m_timetable(tasks, holidays, form), m_playback(playback), m_power(power)
{
    m_timers.setSecondHandler([this](qint64 s, bool takeUp) { handleSecond(s, takeUp); });
    m_timers.setAheadHandler([this](qint64 s) { lookAhead(s); });
}

Scheduler::~Scheduler()
{
    m_timers.stopSeconds();
    m_timers.setSecondHandler({});
    m_timers.setAheadHandler({});
}

QString Scheduler::refusalMessage(const QString& reason)
{
    return u"定时关机未能执行：%1"_s.arg(reason);
}

void Scheduler::start()
{
    m_timers.startSeconds();
}

void Scheduler::dismissAll()
{
    for (const TimetableChange& c : m_timetable.dismissAll())
        m_playback.forgetOccasion(c.occasion.id);
    m_playback.stopPlayback();
}

void Scheduler::setZones(quint64 zones, Timetable::ZoneCover cover)
{
    m_timetable.setZones(zones, std::move(cover));
    if (m_lastHandled >= 0)
        apply(m_timetable.handleZoneChange(m_lastHandled));
}

void Scheduler::tasksChanged()
{
    // Before the first second the start-up rule takes everything up anyway.
    if (m_lastHandled < 0)
        return;
    apply(m_timetable.handleTaskChange(m_lastHandled));
}

void Scheduler::handleSecond(qint64 s, bool takeUp)
{
    if (m_pendingSince >= 0 && s - m_pendingSince >= kPowerOffAnswerSecs) {
        powerOffFailed(u"系统在 %1 秒内没有回应"_s.arg(kPowerOffAnswerSecs));
        takeUp = true;
    }
    if (m_takeUpNext) {
        m_takeUpNext = false;
        takeUp = true;
    }
    const QList<TimetableChange> changes = m_timetable.handleSecond(s, takeUp);
    m_lastHandled = s;
    apply(changes);
    if (m_preparedFor >= 0 && m_preparedFor <= s) {
        // What was prepared for this second and not started (the tables changed, say) goes.
        m_preparedFor = -1;
        m_playback.withdrawPrepared();
    }
    if (!changes.isEmpty() && changes.last().kind == TimetableChange::Kind::Shutdown) {
        if (m_powerOffHeld && m_powerOffHeld()) {
            m_heldSince = s;
            if (m_report)
                m_report(u"定时关机推迟到紧急广播结束以后"_s);
        } else {
            requestPowerOff(s);
        }
    }
    if (m_afterSecond)
        m_afterSecond(s);
}

void Scheduler::lookAhead(qint64 s)
{
    if (m_lastHandled != s - 1 || m_pendingSince >= 0 || m_takeUpNext ||
        m_timetable.nextEventAfter(m_lastHandled) != s)
        return;
    // The same rules on a copy tell what the coming second will change.
    Timetable ahead = m_timetable;
    for (const TimetableChange& c : ahead.handleSecond(s)) {
        const OccasionPlay play{c.occasion.id, c.occasion.name, c.playMode, c.volume, 0, c.zones};
        if (c.kind == TimetableChange::Kind::Start) {
            m_preparedFor = s;
            m_playback.prepareOccasion(play);
        } else if (c.kind == TimetableChange::Kind::Resume) {
            m_preparedFor = s;
            m_playback.prepareResume(play);
        }
    }
}

void Scheduler::apply(const QList<TimetableChange>& changes)
{
    using Kind = TimetableChange::Kind;
    for (const TimetableChange& c : changes) {
        const OccasionPlay play{c.occasion.id, c.occasion.name, c.playMode,
                                c.volume,      c.joinSecs,      c.zones};
        switch (c.kind) {
        case Kind::Forget:
            m_playback.forgetOccasion(c.occasion.id);
            break;
        case Kind::Stop:
            // With zones the others play on in their zones.
            if (c.zones != kEveryZone) {
                m_playback.stopOccasion(c.occasion.id);
                m_playback.forgetOccasion(c.occasion.id);
                break;
            }
            m_playback.forgetOccasion(c.occasion.id);
            m_playback.stopPlayback();
            break;
        case Kind::Zones:
            m_playback.occasionZones(c.occasion.id, c.zones);
            break;
        case Kind::Interrupt:
            m_playback.interruptOccasion(c.occasion.id);
            break;
        case Kind::Start:
            m_preparedFor = -1;
            m_playback.playOccasion(play);
            break;
        case Kind::Resume:
            m_preparedFor = -1;
            m_playback.resumeOccasion(play);
            break;
        case Kind::Shutdown:
            m_playback.closePlayer();
            break;
        }
    }
}

void Scheduler::releaseHeldPowerOff()
{
    if (m_heldSince < 0)
        return;
    const qint64 s = qMax(m_heldSince, m_lastHandled);
    m_heldSince = -1;
    requestPowerOff(s);
}

void Scheduler::requestPowerOff(qint64 s)
{
    if (m_pendingSince >= 0)
        return;
    m_pendingSince = s;
    const quint64 request = ++m_request;
    std::weak_ptr<int> alive = m_alive;
    m_power.requestPowerOff([this, alive, request](bool ok, const QString& error) {
        // An answer after the wait ran out, or after this object is gone, changes nothing.
        if (alive.expired() || request != m_request || m_pendingSince < 0)
            return;
        m_pendingSince = -1;
        if (!ok) {
            powerOffFailed(error);
            // The occasions still under way are taken up at the next second.
            m_takeUpNext = true;
        }
    });
}

void Scheduler::powerOffFailed(const QString& reason)
{
    m_pendingSince = -1;
    ++m_request;
    if (m_report)
        m_report(refusalMessage(reason));
}
