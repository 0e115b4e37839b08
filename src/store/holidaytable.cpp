#include "holidaytable.h"

#include "tablegeneration.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

HolidayTable::HolidayTable()
{
    clear();
}

bool HolidayTable::contains(const QString& date) const
{
    return !date.isEmpty() && m_slots.contains(date);
}

bool HolidayTable::isWorkday(const QString& date) const
{
    return !date.isEmpty() && std::binary_search(m_workdays.begin(), m_workdays.end(), date);
}

void HolidayTable::setWorkdays(const QList<QString>& dates)
{
    m_workdays = dates;
    std::sort(m_workdays.begin(), m_workdays.end());
    m_workdays.erase(std::unique(m_workdays.begin(), m_workdays.end()), m_workdays.end());
    m_generation = NextTableGeneration();
}

void HolidayTable::clear()
{
    m_slots = QList<QString>(MinimumSlots);
    m_count = 0;
    m_workdays.clear();
    m_generation = NextTableGeneration();
}

void HolidayTable::fillWithZero()
{
    m_slots.fill(u"0"_s);
    m_count = 0;
    m_generation = NextTableGeneration();
}

void HolidayTable::assign(const QList<QString>& entries)
{
    if (entries.size() > m_slots.size())
        m_slots.resize(entries.size());
    for (qsizetype i = 0; i < entries.size(); ++i)
        m_slots[i] = entries[i];
    m_count = static_cast<int>(entries.size());
    m_generation = NextTableGeneration();
}
