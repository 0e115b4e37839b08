#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

// The dates of an iCalendar (.ics) file as holidays and make-up workdays, as public holiday
// calendars, Apple, Outlook and Google write them. Each event is marked as a make-up workday,
// as a day off, or not at all:
// - X-APPLE-SPECIAL-DAY (ALTERNATE-WORKDAY, WORK-HOLIDAY) first;
// - then the name, where the first mark in it decides ("寒假春节放假（2月14日周六上班）" is a day
//   off): workday by 补班, 上班, 调休 (not "调休放假"), [加班], （班）, (班), 【班】, [班] or the
//   name "班"; day off by 放假, 假期, 休假, 假日, 休息, （休）, (休), 【休】, [休] or the name
//   "休";
// - then CATEGORIES: 上班, 调休, 工作日, "Business Day" a workday; 假期, 节假日, Holiday a day off.
// Marked workdays give make-up workdays, marked days off holidays. An unmarked event is a
// holiday only in a calendar that marks none of its days off: where some whole-day event is
// marked as a day off, the others are festivals, solar terms or birthdays beside them; where
// only make-up days are marked, solar terms, festivals kept at work (元宵节, 七夕, 教师节, …),
// birthdays and anniversaries are still left out.
// - An all-day event gives one date for each day it covers (its end is exclusive); one whose
//   end is not after its start covers its start day. A timed event from midnight to a later
//   midnight (as written in its time zone, a UTC time in China's time) is whole days too.
// - Another event at a time of day gives its date in China's time (Asia/Shanghai: a floating
//   time as written, a TZID or UTC time converted) when it marks a make-up workday and lasts
//   four hours or more (or has no end); other timed events (meetings, also "上班时间调整会")
//   are left out and counted, like cancelled ones and events without a usable start.
// - Yearly and other repeating events are expanded, up to `horizon` when the rule has no end
//   of its own.
// A file that is not UTF-8 is read as GB18030 (GBK, as Chinese Windows programs save it).
// Only the properties the import uses decide (DTSTART, DTEND, DURATION, SUMMARY, RRULE,
// EXDATE, STATUS, CATEGORIES, X-APPLE-SPECIAL-DAY): a damaged DTSTAMP, alarm or calendar
// property is ignored, a damaged used property refuses the whole file with its line number.
inline constexpr int kMaxCalendarMegabytes = 64; // the largest file read, in MiB
enum class CalendarProblem
{
    None,
    Unreadable,   // the file could not be opened or read
    TooLarge,     // far bigger than any holiday calendar
    NotCalendar,  // not an iCalendar file at all
    Damaged,      // broken at `damagedLine`
    TooManyDates, // more dates than a holiday list can sensibly hold
    NothingFound, // read, but it gives no holiday and no make-up workday (readCalendarFile)
};

struct CalendarImport
{
    QStringList holidays;       // "%Y-%m-%d", calendar order, each once
    QStringList workdays;       // likewise; a date marked as a working day is no holiday
    int events = 0;             // events taken
    int repeating = 0;          // of them, with a repeat rule
    int skipped = 0;            // events left out
    int unmarked = 0;           // of them, whole days without a mark beside marked days off
    bool readAsGb18030 = false; // the file is not UTF-8 and was read as GB18030 (GBK)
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
// What every import uses (the window, the command line, the web console): parseCalendar, and
// a calendar that gives no date at all refused as NothingFound.
CalendarImport importCalendar(const QByteArray& ics, QDate horizon);
// Reads the file (at most kMaxCalendarMegabytes) and imports it (importCalendar).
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
