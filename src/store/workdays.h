#pragma once

#include "holidaytable.h"
#include "ini/inidocument.h"

#include <QString>
#include <QStringList>

#include <optional>

// Make-up workdays (调休上班日) in "date.ini", beside the holidays: section "Workday" with
// Date0, Date1, ... in calendar order, and section "The number of workday" with "quantity".
// A file without these sections, as the Windows program writes it, has none. A date is
// either a holiday or a make-up workday: adding it to one list takes it off the other.

// The make-up workdays of a parsed "date.ini", in calendar order, each once.
QStringList workdaysOf(const IniDocument& doc);
// Those of the file in `dir`; none when it is missing. std::nullopt when it exists but
// cannot be read, so that a save never drops what it could not see.
std::optional<QStringList> storedWorkdays(const QString& dir);

// Replaces "date.ini" with both lists in one atomic save (the workday sections only when
// there are make-up days) and puts both into the table. False when it could not be saved:
// file and table unchanged.
bool WriteCalendarFile(const QString& dir, const QStringList& holidaysInListOrder,
                       const QStringList& workdays, HolidayTable& table);

// The make-up workday commands. Add puts the date in calendar order (once) and removes every
// holiday entry of that date from `holidayOrder`; delete removes the make-up day at `index`
// of `workdayOrder` (none when out of range). Both lists change on success only.
bool AddWorkday(const QString& dir, QStringList& holidayOrder, QStringList& workdayOrder,
                const QString& date, HolidayTable& table);
bool DeleteWorkday(const QString& dir, const QStringList& holidayOrder, QStringList& workdayOrder,
                   qsizetype index, HolidayTable& table);

// Adds the dates of an imported calendar in one save: each holiday and make-up day not yet
// listed as such, a date of one kind leaving the other list. Returns false when the save
// failed (nothing changed); `added` gets the number of dates that were new.
bool AddCalendarDates(const QString& dir, QStringList& holidayOrder, QStringList& workdayOrder,
                      const QStringList& holidays, const QStringList& workdays, HolidayTable& table,
                      int* added = nullptr);
