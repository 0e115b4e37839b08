#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

// The dates of an iCalendar (.ics) file as holidays and make-up workdays, as public holiday
// calendars write them. An event whose summary marks a working day (it contains "补班" or
// "上班", as in "调休上班") gives make-up workdays, every other one holidays.
// - An all-day event gives one date for each day it covers (its end is exclusive); one whose
//   end is not after its start covers its start day.
// - An event at a time of day gives its date in China's time (Asia/Shanghai: a floating time
//   as written, a TZID or UTC time converted) when it marks a make-up workday; other timed
//   events are left out and counted, like cancelled ones and events without a usable start.
// - Yearly and other repeating events are expanded, up to `horizon` when the rule has no end
//   of its own.
// Only the properties the import uses decide (DTSTART, DTEND, DURATION, SUMMARY, RRULE,
// EXDATE, STATUS): a damaged DTSTAMP, alarm or calendar property is ignored, a damaged used
// property refuses the whole file with its line number.
enum class CalendarProblem
{
    None,
    Unreadable,   // the file could not be opened or read
    TooLarge,     // far bigger than any holiday calendar
    NotCalendar,  // not an iCalendar file at all
    Damaged,      // broken at `damagedLine`
    TooManyDates, // more dates than a holiday list can sensibly hold
};

struct CalendarImport
{
    QStringList holidays; // "%Y-%m-%d", calendar order, each once
    QStringList workdays; // likewise; a date marked as a working day is no holiday
    int events = 0;       // events taken
    int repeating = 0;    // of them, with a repeat rule
    int skipped = 0;      // events left out
    CalendarProblem problem = CalendarProblem::None;
    int damagedLine = 0; // 1-based, for CalendarProblem::Damaged
    QString error;       // not empty: the file cannot be used and nothing may change (Chinese)

    bool ok() const { return problem == CalendarProblem::None; }
    // The same as `error`, in English, for the command line.
    QString errorInEnglish() const;
    // The earliest and latest date of both lists; empty when there is none.
    QString firstDate() const;
    QString lastDate() const;
};

// How far rules without an end are expanded: to the end of the year after the current one.
QDate calendarHorizon(int currentYear);

CalendarImport parseCalendar(const QByteArray& ics, QDate horizon);
// Reads the file (at most a few megabytes) and parses it.
CalendarImport readCalendarFile(const QString& path, QDate horizon);

// What an import would do to the dates the user already has: the calendar's dates that are
// not yet listed as that kind (new), and among them those listed as the other kind now
// (changed: a holiday of the user's that becomes a make-up workday, or the reverse).
struct CalendarChanges
{
    QStringList newHolidays;
    QStringList newWorkdays;
    QStringList holidaysToWorkdays;
    QStringList workdaysToHolidays;

    bool any() const { return !newHolidays.isEmpty() || !newWorkdays.isEmpty(); }
};

CalendarChanges compareCalendar(const CalendarImport& dates, const QStringList& holidays,
                                const QStringList& workdays);

// The preview shown before the import is confirmed, one line each: file, holidays and
// make-up workdays found and new, changed dates, span, rules expanded, events left out.
QStringList calendarPreview(const QString& fileName, const CalendarImport& dates,
                            const CalendarChanges& changes);
