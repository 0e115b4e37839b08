#include "workdays.h"

#include "datadir.h"
#include "holidays.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

QStringList calendarOrder(QStringList dates)
{
    std::sort(dates.begin(), dates.end());
    dates.erase(std::unique(dates.begin(), dates.end()), dates.end());
    return dates;
}

} // namespace

QStringList workdaysOf(const IniDocument& doc)
{
    const quint32 count = doc.intValue(u"The number of workday", u"quantity", 0);
    QStringList dates = doc.numberedValues(u"Workday", u"Date", count);
    dates.removeAll(QString());
    return calendarOrder(dates);
}

std::optional<QStringList> storedWorkdays(const QString& dir)
{
    const std::optional<IniDocument> doc =
        IniDocument::openForEdit(DataFilePath(dir, DataFile::Holidays));
    if (!doc)
        return std::nullopt;
    return workdaysOf(*doc);
}

bool WriteCalendarFile(const QString& dir, const QStringList& holidaysInListOrder,
                       const QStringList& workdays, HolidayTable& table)
{
    const QStringList ordered = calendarOrder(workdays);
    if (!holidayDocument(holidaysInListOrder, ordered)
             .saveTo(DataFilePath(dir, DataFile::Holidays)))
        return false;
    table.assign(holidaysInListOrder);
    table.setWorkdays(ordered);
    return true;
}

bool AddWorkday(const QString& dir, QStringList& holidayOrder, QStringList& workdayOrder,
                const QString& date, HolidayTable& table)
{
    QStringList holidays = holidayOrder;
    holidays.removeAll(date);
    const QStringList workdays = calendarOrder(workdayOrder + QStringList{date});
    // Slots left behind by a removed holiday must not keep its date.
    HolidayTable changed = table;
    if (holidays.size() != holidayOrder.size())
        changed.fillWithZero();
    if (!WriteCalendarFile(dir, holidays, workdays, changed))
        return false;
    table = changed;
    holidayOrder = holidays;
    workdayOrder = workdays;
    return true;
}

bool DeleteWorkday(const QString& dir, const QStringList& holidayOrder, QStringList& workdayOrder,
                   qsizetype index, HolidayTable& table)
{
    QStringList workdays = workdayOrder;
    if (index >= 0 && index < workdays.size())
        workdays.removeAt(index);
    if (!WriteCalendarFile(dir, holidayOrder, workdays, table))
        return false;
    workdayOrder = calendarOrder(workdays);
    return true;
}

bool AddCalendarDates(const QString& dir, QStringList& holidayOrder, QStringList& workdayOrder,
                      const QStringList& holidays, const QStringList& workdays, HolidayTable& table,
                      int* added)
{
    QStringList newHolidays = holidayOrder;
    QStringList newWorkdays = workdayOrder;
    int count = 0;
    for (const QString& date : calendarOrder(workdays)) {
        if (newWorkdays.contains(date))
            continue;
        newHolidays.removeAll(date);
        newWorkdays.append(date);
        ++count;
    }
    for (const QString& date : calendarOrder(holidays)) {
        if (newHolidays.contains(date) || workdays.contains(date))
            continue;
        newWorkdays.removeAll(date);
        newHolidays.insert(HolidayInsertPosition(newHolidays, date), date);
        ++count;
    }
    HolidayTable changed = table;
    changed.fillWithZero();
    if (!WriteCalendarFile(dir, newHolidays, newWorkdays, changed))
        return false;
    table = changed;
    holidayOrder = newHolidays;
    workdayOrder = calendarOrder(newWorkdays);
    if (added)
        *added = count;
    return true;
}
