#include "holidayimportcommand.h"

#include "clock.h"
#include "datasession.h"
#include "holidayimportdialog.h"
#include "holidaypanel.h"
#include "holidays.h"
#include "icalimport.h"
#include "ini/savefailure.h"
#include "localmoment.h"
#include "userprompts.h"
#include "workdays.h"

#include <QFileDialog>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kCaption = u"导入节假日"_s;

} // namespace

HolidayImportCommand::HolidayImportCommand(DataSession& session, HolidayPanel& panel,
                                           UserPrompts& prompts, const Clock& clock,
                                           QWidget* window)
    : QObject(window), m_session(session), m_panel(panel), m_prompts(prompts), m_clock(clock),
      m_window(window), m_chooser([](QWidget* parent) {
          return QFileDialog::getOpenFileName(parent, u"选择节假日日历文件"_s, QString(),
                                              u"iCalendar 日历 (*.ics);;所有文件 (*)"_s);
      })
{}

void HolidayImportCommand::run()
{
    const QString path = m_chooser(m_window);
    if (!path.isEmpty())
        importFile(path);
}

void HolidayImportCommand::importFile(const QString& path)
{
    // Festivals that repeat for ever are taken up to the end of next year.
    const int year = toLocalMoment(m_clock.nowSecs()).year;
    const CalendarImport dates = readCalendarFile(path, calendarHorizon(year));
    if (!dates.ok()) {
        m_prompts.warn(m_window, kCaption, dates.error);
        return;
    }
    QStringList holidays = HolidayListOrder(m_panel.holidayDates());
    QStringList workdays = m_panel.workdayDates();
    const CalendarChanges changes = compareCalendar(dates, holidays, workdays);
    HolidayImportDialog preview(path, dates, changes, m_window);
    if (preview.exec() != QDialog::Accepted || !changes.any())
        return;
    if (!m_session.importCalendar(holidays, workdays, dates.holidays, dates.workdays)) {
        m_prompts.warn(m_window, kCaption, SaveFailureMessage(u"节假日"_s, u"日期没有导入。"_s));
        return;
    }
    m_panel.LoadHolidays();
}
