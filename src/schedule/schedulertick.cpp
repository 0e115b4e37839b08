#include "schedulertick.h"

#include "calendar.h"
#include "momenttext.h"
#include "playbackport.h"
#include "scheduledshutdown.h"
#include "schedulerformstate.h"
#include "startupcatchup.h"
#include "taskvolume.h"
#include "timerfacility.h"

#include "holidaytable.h"
#include "taskrecord.h"

using namespace Qt::Literals::StringLiterals;

SchedulerTick::SchedulerTick(const TaskTable& tasks, const HolidayTable& holidays,
                             const SchedulerFormState& form, PlaybackPort& playback,
                             TimerFacility& timers, ScheduledShutdown& shutdown)
    : m_tasks(tasks), m_holidays(holidays), m_form(form), m_playback(playback), m_timers(timers),
      m_shutdown(shutdown)
{}

void SchedulerTick::armCatchUp()
{
    m_catchUpPending = true;
    m_timers.arm(kCatchUpTimer, 1000);
}

void SchedulerTick::onTimer(unsigned id, qint64 nowSecs)
{
    // The catch-up looks once: a later expiry must not restart what the user stopped.
    if (id == kCatchUpTimer)
        m_timers.kill(kCatchUpTimer);
    if (!prologue(nowSecs)) {
        if (id == kCatchUpTimer)
            m_catchUpPending = false;
        return;
    }
    switch (id) {
    case kStartCheckTimer:
        startCheck();
        break;
    case kEndCheckTimer:
        endCheck();
        break;
    case kShutdownCheckTimer:
        shutdownCheck();
        break;
    case kCatchUpTimer:
        catchUp();
        break;
    case kManualStepTimer:
        m_playback.PlaylistStep(PlaylistStepKind::Manual);
        break;
    case kTaskStepTimer:
        m_playback.PlaylistStep(PlaylistStepKind::Task);
        break;
    default:
        break;
    }
}

bool SchedulerTick::prologue(qint64 nowSecs)
{
    // The three checks of one second share one reading; format it once.
    if (nowSecs != m_formattedSecs) {
        m_formattedSecs = nowSecs;
        m_nowSecs = nowSecs;
        m_now = toLocalMoment(nowSecs);
        m_dayOfWeek = DayOfWeek(m_now.year, m_now.month, m_now.day);
        m_full = formatFullMoment(m_now);
        m_clock = m_full.mid(11);
        m_date = m_full.left(10);
    }
    // A make-up workday is worked although its weekday is a rest day; a holiday is not.
    if (m_form.restDayChecked(m_dayOfWeek) && !m_holidays.isWorkday(m_date))
        return false;
    for (int i = 0; i < m_holidays.size(); ++i) {
        if (m_holidays.at(i) == m_date)
            return false;
    }
    m_weekdayName = ChineseNameOfEnglishWeekday(EnglishWeekdayName(m_dayOfWeek));
    return true;
}

bool SchedulerTick::recurrencePasses(const QString& device) const
{
    return device.contains(m_weekdayName) || device == u"每天" || device == u"指定的一天";
}

void SchedulerTick::startCheck()
{
    m_index.refresh(m_tasks);
    // The slots due by time of day and those due by full moment, merged in slot order: the
    // lowest slot whose recurrence passes starts, as a scan of the whole table would find.
    const QList<int>& byClock = m_index.startSlots(m_clock);
    const QList<int>& byFull = m_index.startSlots(m_full);
    qsizetype c = 0;
    qsizetype f = 0;
    while (c < byClock.size() || f < byFull.size()) {
        const bool clockFirst =
            f == byFull.size() || (c < byClock.size() && byClock.at(c) < byFull.at(f));
        const TaskRecord& t = m_tasks.at(clockFirst ? byClock.at(c++) : byFull.at(f++));
        if ((t.Time == m_clock || t.Time == m_full) && recurrencePasses(t.Device)) {
            m_playback.StartTask(t.Name, t.Recurrence, taskVolume(t.Type));
            return;
        }
    }
}

void SchedulerTick::endCheck()
{
    m_index.refresh(m_tasks);
    if (!m_index.endSlots(m_clock).isEmpty() || !m_index.endSlots(m_full).isEmpty())
        m_playback.StopPlayback();
}

void SchedulerTick::shutdownCheck()
{
    const QString at = m_form.shutdownTime();
    if (!at.isEmpty() && at == m_clock && m_form.shutdownEnabled())
        m_shutdown.run();
}

void SchedulerTick::catchUp()
{
    if (!m_catchUpPending)
        return;
    m_catchUpPending = false;
    // The shutdown stopped the checks (the computer is being switched off): they stay
    // stopped unless a refused power-off arms them again.
    if (m_shutdown.requestPending() || !m_timers.isArmed(kStartCheckTimer))
        return;
    // A task started a moment ago waits up to 3 s for its first step: that is playing too.
    if (m_playback.playState() != 0 || m_timers.isArmed(kTaskStepTimer) ||
        m_timers.isArmed(kManualStepTimer))
        return;
    const int slot = findTaskUnderWay(m_tasks, m_full, m_weekdayName);
    if (slot < 0)
        return;
    const TaskRecord& t = m_tasks.at(slot);
    m_playback.StartTask(t.Name, t.Recurrence, taskVolume(t.Type));
}
