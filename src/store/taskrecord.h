#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The texts of a task's play mode (Recurrence) and play date (Device), each spelled here only.
namespace PlayModeText {
inline constexpr QStringView Sequential = u"顺序播放";
inline constexpr QStringView Loop = u"循环播放";
inline constexpr QStringView Random = u"随机播放";
} // namespace PlayModeText
namespace PlayDateText {
inline constexpr QStringView EveryDay = u"每天";
inline constexpr QStringView OneDay = u"指定的一天";
} // namespace PlayDateText

// One playback task: seven texts named by the keys of "song.ini".
struct TaskRecord
{
    QString Name;       // task name, also names the playlist file
    QString Time;       // start, "HH:MM:SS" or "YYYY-MM-DD HH:MM:SS"
    QString Duration;   // end, same form as Time
    QString Type;       // volume 0..65535 as decimal text
    QString Device;     // play date: PlayDateText, or weekday names
    QString Recurrence; // play mode: PlayModeText
    QString Notes;      // carries nothing

    // Field names as stored, in field order.
    static const QStringList& keys();
    QStringList fields() const;

    friend bool operator==(const TaskRecord&, const TaskRecord&) = default;
};

// The scheduler's table of tasks: slots 0 .. taskCount()-1 hold the tasks of "song.ini" in
// file order, every other slot seven empty texts. It has at least MinimumSlots slots and
// grows with the file, so that a task beyond the hundredth is scheduled like the others.
class TaskTable
{
public:
    static constexpr int MinimumSlots = 100;

    TaskTable();

    int size() const { return static_cast<int>(m_slots.size()); }
    int taskCount() const { return m_taskCount; }
    const TaskRecord& at(int slot) const { return m_slots.at(slot); }
    const TaskRecord& operator[](int slot) const { return m_slots.at(slot); }
    const QList<TaskRecord>& slotList() const { return m_slots; }
    // Changes with every clear() and assign(), and no two contents of any tables share one,
    // so that an index built over a table can tell it is out of date (copies share it).
    quint64 generation() const { return m_generation; }

    // Every slot empty, MinimumSlots slots.
    void clear();
    // Slots 0 .. n-1 = tasks, the rest empty.
    void assign(const QList<TaskRecord>& tasks);

private:
    QList<TaskRecord> m_slots;
    int m_taskCount = 0;
    quint64 m_generation = 0;
};
