#pragma once

#include <QString>

// Calendar arithmetic of the scheduler and the list filters. The weekday comes from a closed
// formula over the proleptic Gregorian calendar, not from the platform, so that every part of
// the program names the same weekday for the same date text.

bool IsLeapYear(int year);

// Day of the year, 1 to 366, from the month-length table; month 1 to 12, day 1 to 31.
int DayOfYear(int year, int month, int day);

// Weekday of a date: 0 = Sunday, 1 = Monday ... 6 = Saturday.
int DayOfWeek(int year, int month, int day);

// The date as the integer yyyymmdd, for range tests.
int DateKey(int year, int month, int day);

// The same key taken from a stored moment text ("YYYY-MM-DD..."): characters 0-3, 5-6 and 8-9
// read as one decimal number. Returns -1 when the text is too short or those are not digits.
int DateKeyOfMoment(const QString& moment);

// English weekday names by weekday number ("sunday" first, in lower case) and the Chinese
// names paired with them ("周日" first). Out-of-range numbers give an empty text.
QString EnglishWeekdayName(int dayOfWeek);
QString ChineseWeekdayName(int dayOfWeek);

// The Chinese name that belongs to an English weekday name, empty for any other text.
QString ChineseNameOfEnglishWeekday(const QString& englishName);
