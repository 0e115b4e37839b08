#include "nextaction.h"

#include "calendar.h"
#include "localmoment.h"
#include "momenttext.h"
#include "schedulerformstate.h"
#include "timetable.h"
#include "timetablepreview.h"

#include "holidaytable.h"
#include "taskrecord.h"

using namespace Qt::Literals::StringLiterals;

namespace {

QString inWords(qint64 secs)
{
    if (secs < 60)
        return u"%1 秒后"_s.arg(secs);
    const qint64 minutes = (secs + 59) / 60;
    if (minutes < 60)
        return u"%1 分钟后"_s.arg(minutes);
    return minutes % 60 == 0 ? u"%1 小时后"_s.arg(minutes / 60)
                             : u"%1 小时 %2 分钟后"_s.arg(minutes / 60).arg(minutes % 60);
}

} // namespace

NextAction::NextAction(const TaskTable& tasks, const HolidayTable& holidays,
                       const SchedulerFormState& form)
    : m_tasks(tasks), m_holidays(holidays), m_form(form)
{}

QString NextAction::signature() const
{
    QString s = QString::number(m_tasks.generation()) + u' ' +
                QString::number(m_holidays.generation()) + u' ';
    for (int d = 0; d < 7; ++d)
        s += m_form.restDayChecked(d) ? u'1' : u'0';
    return s + (m_form.shutdownEnabled() ? u"+"_s : u"-"_s) + m_form.shutdownTime();
}

void NextAction::recompute(qint64 nowSecs)
{
    m_valid = true;
    m_signature = signature();
    const LocalMoment now = toLocalMoment(nowSecs);
    m_date = formatDate(now);
    m_dayEnd = fromLocalMoment(LocalMoment{now.year, now.month, now.day + 1, 0, 0, 0, 0});
    m_next.reset();
    Timetable today(m_tasks, m_holidays, m_form);
    m_dayOff = !today.isPlayDay(nowSecs);
    m_holiday = m_holidays.contains(m_date);
    // From the current second, whose changes the program has made already: the first change
    // after it is the next action.
    previewTimetable(m_tasks, m_holidays, m_form, nowSecs, m_dayEnd,
                     [this, nowSecs](qint64 at, const TimetableChange& c) {
                         if (at == nowSecs)
                             return true;
                         using Kind = TimetableChange::Kind;
                         if (c.kind == Kind::Shutdown)
                             m_next = Found{at, u"定时关机"_s};
                         else if (c.kind == Kind::Stop)
                             m_next = Found{at, c.occasion.name + u"结束"_s};
                         else
                             m_next = Found{at, c.occasion.name};
                         return false;
                     });
}

QString NextAction::textAt(qint64 nowSecs)
{
    if (!m_valid || nowSecs >= m_dayEnd || (m_next && nowSecs >= m_next->at) ||
        signature() != m_signature || formatDate(toLocalMoment(nowSecs)) != m_date)
        recompute(nowSecs);
    if (m_next) {
        return u"下一个：%1 %2（%3）"_s.arg(formatTimeOfDay(toLocalMoment(m_next->at)),
                                            m_next->what, inWords(m_next->at - nowSecs));
    }
    if (m_dayOff)
        return m_holiday ? u"今天是节假日，不播放"_s : u"今天是休息日，不播放"_s;
    return u"今天没有更多播放任务"_s;
}
