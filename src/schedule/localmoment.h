#pragma once

#include <QtGlobal>

// A moment broken down in the local time zone. The platform's time conversion decides the
// zone and daylight saving (TZ, /etc/localtime), as the rest of the system expects.
struct LocalMoment
{
    int year = 1970;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    // Seconds east of UTC in force at this moment; filled by toLocalMoment().
    int utcOffsetSecs = 0;

    friend bool operator==(const LocalMoment&, const LocalMoment&) = default;
};

// Seconds since 1970-01-01 UTC broken down in local time.
LocalMoment toLocalMoment(qint64 secs);

// The six fields made into seconds since 1970-01-01 UTC, the platform deciding whether
// daylight saving is in force. Out-of-range fields are normalised as mktime does.
qint64 fromLocalMoment(const LocalMoment& moment);

// A moment plus a span of days, hours, minutes and seconds, in seconds.
qint64 addSpan(qint64 secs, int days, int hours = 0, int minutes = 0, int seconds = 0);
