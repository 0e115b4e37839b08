#pragma once

#include <QtGlobal>

// The wall clock, as milliseconds since 1970-01-01 UTC. The scheduler, the catch-up and the
// list filters read the time only through this seam, so that tests run on simulated time.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual qint64 nowMs() const = 0;
    qint64 nowSecs() const { return nowMs() / 1000; }
};

class SystemClock final : public Clock
{
public:
    qint64 nowMs() const override;
};
