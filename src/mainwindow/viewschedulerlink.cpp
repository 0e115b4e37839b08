#include "viewschedulerlink.h"

#include "holidaypanel.h"
#include "systempanel.h"

#include <QCheckBox>

ViewSchedulerLink::ViewSchedulerLink(const HolidayPanel& holidays, const SystemPanel& system)
    : m_holidays(holidays), m_system(system)
{}

bool ViewSchedulerLink::restDayChecked(int dayOfWeek) const
{
    // The boxes count whether the group enables them or not.
    return dayOfWeek >= 0 && dayOfWeek <= 6 && m_holidays.restDayBox(dayOfWeek)->isChecked();
}

bool ViewSchedulerLink::shutdownEnabled() const
{
    return m_system.shutdownBox()->isChecked();
}

QString ViewSchedulerLink::shutdownTime() const
{
    return m_system.shutdownTime();
}
