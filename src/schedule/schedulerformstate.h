#pragma once

#include <QString>

// The controls of the main form the scheduler reads in every tick: the rest-day boxes
// 1045..1051, box 1076 "开启定时关机" and the shutdown time the view holds.
class SchedulerFormState
{
public:
    virtual ~SchedulerFormState() = default;

    // dayOfWeek 0 = Sunday (box 1051), 1 = Monday (1045) ... 6 = Saturday (1050).
    virtual bool restDayChecked(int dayOfWeek) const = 0;
    virtual bool shutdownEnabled() const = 0;
    virtual QString shutdownTime() const = 0;
};
