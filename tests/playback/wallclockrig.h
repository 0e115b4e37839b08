#pragma once

#include "clock.h"
#include "holidaytable.h"
#include "poweroffrequester.h"
#include "qttimerfacility.h"
#include "schedulerformstate.h"
#include "schedulertimers.h"

#include <QProcess>
#include <QString>
#include <QStringList>

// What the timetable needs around it when it runs on the wall clock against the test's sound
// server: no rest day and no shutdown, a power-off that is never granted, and pactl.
namespace WallClockRig {

class NoOptions final : public SchedulerFormState
{
public:
    bool restDayChecked(int) const override { return false; }
    bool shutdownEnabled() const override { return false; }
    QString shutdownTime() const override { return {}; }
};

class NoPowerOff final : public PowerOffRequester
{
public:
    void requestPowerOff(Done done) override { done(false, {}); }
};

// The rest of what a scheduler on the wall clock needs: no holidays, the options and the
// power-off above, and the second cycle on the system clock and Qt's timers.
struct Surroundings
{
    HolidayTable holidays;
    NoOptions form;
    NoPowerOff power;
    SystemClock clock;
    QtTimerFacility base;
    SchedulerTimers timers{clock, base};
};

// pactl's output, trimmed; empty when it does not answer within 10 s.
inline QString pactl(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("pactl"), args);
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

} // namespace WallClockRig
