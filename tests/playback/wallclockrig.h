#pragma once

#include "poweroffrequester.h"
#include "schedulerformstate.h"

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

// pactl's output, trimmed; empty when it does not answer within 10 s.
inline QString pactl(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("pactl"), args);
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

} // namespace WallClockRig
