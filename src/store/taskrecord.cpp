#include "taskrecord.h"

#include "tablegeneration.h"

using namespace Qt::Literals::StringLiterals;

const QStringList& TaskRecord::keys()
{
    static const QStringList names{u"Name"_s,   u"Time"_s,       u"Duration"_s, u"Type"_s,
                                   u"Device"_s, u"Recurrence"_s, u"Notes"_s};
    return names;
}

QStringList TaskRecord::fields() const
{
    return {Name, Time, Duration, Type, Device, Recurrence, Notes};
}

TaskTable::TaskTable()
{
    clear();
}

void TaskTable::clear()
{
    m_slots = QList<TaskRecord>(MinimumSlots);
    m_taskCount = 0;
    m_generation = NextTableGeneration();
}

void TaskTable::assign(const QList<TaskRecord>& tasks)
{
    m_slots = tasks;
    m_slots.resize(std::max<qsizetype>(tasks.size(), MinimumSlots));
    m_taskCount = static_cast<int>(tasks.size());
    m_generation = NextTableGeneration();
}
