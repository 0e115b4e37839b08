#pragma once

#include "holidaytable.h"
#include "ini/inidocument.h"

#include <QString>
#include <QStringList>

// The holiday file "date.ini": section "Holiday" with Date0, Date1, ... in list order, and
// section "The number of date" with "quantity" = the number of dates.

// Fills the table from the file (file order, and the make-up workdays of the file, see
// workdays.h) and returns the holiday dates in file order; a missing file gives none and an
// empty table.
QStringList LoadHolidays(const QString& dir, HolidayTable& table);

// The order of the holiday list box: ascending by text, which for "%Y-%m-%d" is calendar
// order. Equal texts stay in their order.
QStringList HolidayListOrder(QStringList entries);
// Where a new entry takes its place in a list in that order.
qsizetype HolidayInsertPosition(const QStringList& listOrder, const QString& entry);

// Replaces the file with the entries, in list order, in one atomic save, and puts them in
// slots 0 .. n-1 of the table. The make-up workdays of the file are written again in the
// same save. False when it could not be saved (or the file could not be read): file and
// table unchanged.
bool WriteHolidayFile(const QString& dir, const QStringList& entriesInListOrder,
                      HolidayTable& table);

// The file side of the two holiday commands. Add puts the date at its sorted place (twice
// is allowed) and takes it off the make-up workdays; delete removes the entry at `index` of the
// list (none when out of range), sets every slot to "0" and rewrites the file. Both update
// `listOrder` on success only.
bool AddHoliday(const QString& dir, QStringList& listOrder, const QString& date,
                HolidayTable& table);
bool DeleteHoliday(const QString& dir, QStringList& listOrder, qsizetype index,
                   HolidayTable& table);

// The whole content of "date.ini" for these entries and make-up workdays (whose sections
// are left out when there are none), so that all of the file is written in the same save.
IniDocument holidayDocument(const QStringList& entriesInListOrder,
                            const QStringList& workdays = {});
