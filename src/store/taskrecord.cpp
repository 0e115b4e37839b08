#include "taskrecord.h"

#include <atomic>

using namespace Qt::Literals::StringLiterals;

namespace {

quint64 nextGeneration()
{
    static std::atomic<quint64> last{0};
    return ++last;
}

} // namespace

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

TaskRecord TaskRecord::fromFields(const QStringList& fields)
{
    const auto field = [&fields](int i) {
        return i < fields.size() ? fields[i] : QString();
    };
    return {field(0), field(1), field(2), field(3), field(4), field(5), field(6)};
}

TaskTable::TaskTable()
{
    clear();
}

void TaskTable::clear()
{
    m_slots = QList<TaskRecord>(MinimumSlots);
    m_taskCount = 0;
    m_generation = nextGeneration();
}

void TaskTable::assign(const QList<TaskRecord>& tasks)
{
    m_slots = tasks;
    m_slots.resize(std::max<qsizetype>(tasks.size(), MinimumSlots));
    m_taskCount = static_cast<int>(tasks.size());
    m_generation = nextGeneration();
}
