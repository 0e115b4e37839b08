#include "tasktimeindex.h"

#include "taskrecord.h"

void TaskTimeIndex::refresh(const TaskTable& tasks)
{
    if (m_table == &tasks && m_generation == tasks.generation() && m_size == tasks.size())
        return;
    m_table = &tasks;
    m_generation = tasks.generation();
    m_size = tasks.size();
    m_starts.clear();
    // Slots are visited in order, so every list comes out ascending. Empty texts never
    // equal the clock and are left out, which keeps the empty slots out of the index.
    for (int i = 0; i < m_size; ++i) {
        const TaskRecord& t = tasks.at(i);
        if (!t.Time.isEmpty())
            m_starts[t.Time].append(i);
    }
}

const QList<int>& TaskTimeIndex::find(const Map& map, const QString& text)
{
    static const QList<int> none;
    const auto it = map.constFind(text);
    return it == map.constEnd() ? none : it.value();
}
