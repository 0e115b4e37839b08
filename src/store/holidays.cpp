#include "holidays.h"

#include "datadir.h"
#include "workdays.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr QStringView kDateSection = u"Holiday";
constexpr QStringView kDateKey = u"Date";
constexpr QStringView kCountSection = u"The number of date";
constexpr QStringView kCountKey = u"quantity";

bool listLess(const QString& a, const QString& b)
{
    const int folded = a.compare(b, Qt::CaseInsensitive);
    return folded != 0 ? folded < 0 : a < b;
}

} // namespace

QStringList LoadHolidays(const QString& dir, HolidayTable& table)
{
    const IniDocument doc = IniDocument::fromFile(DataFilePath(dir, DataFile::Holidays));
    const quint32 count = doc.intValue(kCountSection, kCountKey, 0);
    const QStringList entries = doc.numberedValues(kDateSection, kDateKey, count);
    table.clear();
    table.assign(entries);
    table.setWorkdays(workdaysOf(doc));
    return entries;
}

QStringList HolidayListOrder(QStringList entries)
{
    std::stable_sort(entries.begin(), entries.end(), listLess);
    return entries;
}

qsizetype HolidayInsertPosition(const QStringList& listOrder, const QString& entry)
{
    return std::upper_bound(listOrder.begin(), listOrder.end(), entry, listLess) -
           listOrder.begin();
}

IniDocument holidayDocument(const QStringList& entriesInListOrder, const QStringList& workdays)
{
    IniDocument doc;
    doc.setNumberedValues(kDateSection, kDateKey, entriesInListOrder);
    doc.setValue(kCountSection, kCountKey, QString::number(entriesInListOrder.size()));
    // After the holidays, so that a file without make-up days keeps the Windows layout.
    if (!workdays.isEmpty()) {
        doc.setNumberedValues(u"Workday", kDateKey, workdays);
        doc.setValue(u"The number of workday", kCountKey, QString::number(workdays.size()));
    }
    return doc;
}

bool WriteHolidayFile(const QString& dir, const QStringList& entriesInListOrder,
                      HolidayTable& table)
{
    const std::optional<QStringList> workdays = storedWorkdays(dir);
    return workdays && WriteCalendarFile(dir, entriesInListOrder, *workdays, table);
}

bool AddHoliday(const QString& dir, QStringList& listOrder, const QString& date,
                HolidayTable& table)
{
    QStringList changed = listOrder;
    changed.insert(HolidayInsertPosition(changed, date), date);
    std::optional<QStringList> workdays = storedWorkdays(dir);
    if (!workdays)
        return false;
    workdays->removeAll(date);
    if (!WriteCalendarFile(dir, changed, *workdays, table))
        return false;
    listOrder = changed;
    return true;
}

bool DeleteHoliday(const QString& dir, QStringList& listOrder, qsizetype index, HolidayTable& table)
{
    QStringList changed = listOrder;
    if (index >= 0 && index < changed.size())
        changed.removeAt(index);
    HolidayTable zeroed = table;
    zeroed.fillWithZero();
    if (!WriteHolidayFile(dir, changed, zeroed))
        return false;
    table = zeroed;
    listOrder = changed;
    return true;
}
