#pragma once

#include <QList>
#include <QString>

// The scheduler's table of holiday dates: slots 0 .. count()-1 hold the dates of "date.ini"
// in file order; the other slots hold texts that are no date (empty, or "0" after a
// delete). At least MinimumSlots slots; it grows so that the 101st date counts too.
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

    // Every slot empty, MinimumSlots slots.
    void clear();
    // Every slot "0".
    void fillWithZero();
    // Slots 0 .. n-1 = entries; the other slots keep their texts.
    void assign(const QList<QString>& entries);

private:
    QList<QString> m_slots;
    int m_count = 0;
};
