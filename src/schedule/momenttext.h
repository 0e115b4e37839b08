#pragma once

#include "localmoment.h"

#include <QString>

// The text forms in which moments are stored and compared: zero-padded, 24-hour clock.
QString formatFullMoment(const LocalMoment& m); // "YYYY-MM-DD HH:MM:SS", 19 characters
QString formatTimeOfDay(const LocalMoment& m);  // "HH:MM:SS", 8 characters
QString formatDate(const LocalMoment& m);       // "YYYY-MM-DD", 10 characters
QString formatDateKey(const LocalMoment& m);    // "YYYYMMDD", 8 characters

// Result of reading a full moment: how many of the six fields (year, month, day, hour,
// minute, second) were read before the text stopped matching; unread fields stay 0.
struct ParsedMoment
{
    int fieldsRead = 0;
    LocalMoment moment{0, 0, 0, 0, 0, 0, 0};
};

// Reads "Y-M-D H:M:S" as scanf reads "%d-%d-%d   %d:%d:%d": each number may be preceded by
// white space and a sign, the dashes and colons must follow directly, and any run of white
// space (also none) separates date and time. Numbers too large for an int saturate.
ParsedMoment parseFullMoment(const QString& text);
