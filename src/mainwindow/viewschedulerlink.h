#pragma once

#include "schedulerformstate.h"

class HolidayPanel;
class SystemPanel;

// What the scheduler reads of the form in every tick: the rest-day boxes, box 1076 and the
// shutdown time, straight from the form's own widgets.
class ViewSchedulerLink final : public SchedulerFormState
{
public:
    ViewSchedulerLink(const HolidayPanel& holidays, const SystemPanel& system);

    bool restDayChecked(int dayOfWeek) const override;
    bool shutdownEnabled() const override;
    QString shutdownTime() const override;

private:
    const HolidayPanel& m_holidays;
    const SystemPanel& m_system;
};
