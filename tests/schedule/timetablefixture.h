#pragma once

#include "schedulerformstate.h"
#include "taskrecord.h"

#include <array>

// The options as plain values, and a task in one line, for timetables written in a test.
class PlainOptions final : public SchedulerFormState
{
public:
    bool restDayChecked(int dayOfWeek) const override { return restDays.at(dayOfWeek); }
    bool shutdownEnabled() const override { return !shutdownAt.isEmpty(); }
    QString shutdownTime() const override { return shutdownAt; }
    std::array<bool, 7> restDays{}; // Sunday first
    QString shutdownAt;             // empty: no scheduled shutdown
};

inline TaskRecord t(const QString& name, const QString& start, const QString& end,
                    const QString& device = QStringLiteral("每天"))
{
    return TaskRecord{name, start, end, QStringLiteral("30000"), device, QStringLiteral("顺序播放"),
                      {}};
}
