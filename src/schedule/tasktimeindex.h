#pragma once

#include <QHash>
#include <QList>
#include <QString>

class TaskTable;

// The slots of a task table by their start text, each list ascending, so that a tick finds
// the slots due to start in its second without comparing every slot. It is
// rebuilt from the table whenever the table changed since the last look.
class TaskTimeIndex
{
public:
    // Brings the index up to date with tasks; cheap when nothing changed.
    void refresh(const TaskTable& tasks);

    // Slots whose Time equals the text, ascending; empty for an empty text.
    const QList<int>& startSlots(const QString& text) const { return find(m_starts, text); }

private:
    using Map = QHash<QString, QList<int>>;
    static const QList<int>& find(const Map& map, const QString& text);

    const TaskTable* m_table = nullptr;
    quint64 m_generation = 0;
    int m_size = -1;
    Map m_starts;
};
