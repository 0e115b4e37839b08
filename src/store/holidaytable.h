#pragma once

#include <QList>
#include <QString>

// The scheduler's table of holiday dates: slots 0 .. count()-1 hold the dates of "date.ini"
// in file order; the other slots hold texts that are no date (empty, or "0" after a
// delete). At least MinimumSlots slots; it grows so that the 101st date counts too.
// Beside the slots it holds the make-up workdays of the same file: dates on which a weekday
// checked as a rest day is worked as an ordinary day.
class HolidayTable
{
public:
    static constexpr int MinimumSlots = 100;

    HolidayTable();

    int size() const { return static_cast<int>(m_slots.size()); }
    int count() const { return m_count; }
    const QString& at(int slot) const { return m_slots.at(slot); }
    const QList<QString>& slotList() const { return m_slots; }
    QList<QString> entries() const { return m_slots.first(m_count); }
    // Whether a slot holds this date text ("%Y-%m-%d").
    bool contains(const QString& date) const;

    // The make-up workdays in calendar order, each once.
    const QList<QString>& workdays() const { return m_workdays; }
    bool isWorkday(const QString& date) const;
    void setWorkdays(const QList<QString>& dates);

    // Changes with every change of the dates, so that a lookup built over them can tell it is
    // out of date; no two contents of any tables share one.
    quint64 generation() const { return m_generation; }

    // Every slot empty, MinimumSlots slots, no make-up workday.
    void clear();
    // Every slot "0"; the make-up workdays stay.
    void fillWithZero();
    // Slots 0 .. n-1 = entries; the other slots keep their texts.
    void assign(const QList<QString>& entries);

private:
    QList<QString> m_slots;
    int m_count = 0;
    QList<QString> m_workdays;
    quint64 m_generation = 0;
};
