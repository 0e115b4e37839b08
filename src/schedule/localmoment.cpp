#include "localmoment.h"

#include <ctime>

LocalMoment toLocalMoment(qint64 secs)
{
    const std::time_t t = static_cast<std::time_t>(secs);
    std::tm tm{};
    LocalMoment m;
    if (!localtime_r(&t, &tm))
        return m;
    m.year = tm.tm_year + 1900;
    m.month = tm.tm_mon + 1;
    m.day = tm.tm_mday;
    m.hour = tm.tm_hour;
    m.minute = tm.tm_min;
    m.second = tm.tm_sec;
    m.utcOffsetSecs = static_cast<int>(tm.tm_gmtoff);
    return m;
}

qint64 fromLocalMoment(const LocalMoment& moment)
{
    std::tm tm{};
    tm.tm_year = moment.year - 1900;
    tm.tm_mon = moment.month - 1;
    tm.tm_mday = moment.day;
    tm.tm_hour = moment.hour;
    tm.tm_min = moment.minute;
    tm.tm_sec = moment.second;
    tm.tm_isdst = -1;
    return static_cast<qint64>(std::mktime(&tm));
}

qint64 addSpan(qint64 secs, int days, int hours, int minutes, int seconds)
{
    return secs + static_cast<qint64>(days) * 86400 + static_cast<qint64>(hours) * 3600 +
           static_cast<qint64>(minutes) * 60 + seconds;
}
