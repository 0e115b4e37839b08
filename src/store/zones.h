#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

struct TaskRecord;
class TaskTable;

// The zones (分区) of a campus and which tasks play in which of them, kept in two files of
// this program's own in the data folder, UTF-8 (the Windows program's files stay as they are):
//
//   "zones.conf"        one section a zone, in the order the zones were defined:
//                           [教学楼]
//                           volume=80
//                           room=classroom-3-1
//                           room=classroom-3-2
//                           local=yes            (this computer's own device, "本机")
//   "zone-tasks.conf"   one line a task that does not play everywhere: the task's name and
//                       the zones it covers, separated by tabs ("早操<TAB>操场<TAB>宿舍楼").
//
// A room (a Snapcast client, by its id) is in at most one zone, and "本机" in at most one. A
// task that the second file does not name covers every zone (全校); a zone named for a task
// that is no longer defined is ignored, so a task whose named zones are all gone covers none.
// With no zone defined the campus is one zone and the second file means nothing.
//
// Edits are whole-file cycles: read both files afresh, change, write atomically; a task that
// the second file names but "song.ini" no longer holds is dropped on that write.
struct Zone
{
    QString name;
    QStringList rooms; // Snapcast client ids, in the order given
    bool local = false;
    int volume = 100; // percent, on top of the task's volume

    friend bool operator==(const Zone&, const Zone&) = default;
};

class ZoneSet
{
public:
    static QString fileName() { return QStringLiteral("zones.conf"); }
    static QString assignmentsFileName() { return QStringLiteral("zone-tasks.conf"); }
    // The words the window and the command line use for what is no zone.
    static inline const QString kWholeCampus = QStringLiteral("全校");
    static inline const QString kLocal = QStringLiteral("本机");
    static inline const QString kUnzoned = QStringLiteral("未分区");
    // The Snapcast streams: the rooms in no zone hear "Tavolet", zone i "Tavolet-<i+1>" (the
    // names of the tcp sources in snapserver.conf).
    static QString mainStream() { return QStringLiteral("Tavolet"); }
    static QString streamOf(int zone) { return QStringLiteral("Tavolet-%1").arg(zone + 1); }
    static constexpr int kMaxNameLength = 40;
    static constexpr int kMaxZones = 32;

    // Missing files: no zones, no assignments. A damaged line is skipped; `problem` (when
    // given) tells the first one, in words for the user.
    static ZoneSet read(const QString& dataDir, QString* problem = nullptr);
    // Writes both files; assignments of tasks that "song.ini" does not hold are dropped.
    bool write(const QString& dataDir);

    // Whether a name may name a zone: not empty, at most kMaxNameLength characters, no control
    // characters, no [ ] or tab, not one of the words above.
    static bool isValidName(const QString& name);
    // Whether a text may be a room id: printable, no blanks at its ends, at most 100 bytes.
    static bool isValidRoomId(const QString& id);

    bool isEmpty() const { return m_zones.isEmpty(); }
    const QList<Zone>& zones() const { return m_zones; }
    int indexOf(const QString& zone) const;
    // The zone a room is in; empty when none.
    QString zoneOfRoom(const QString& room) const;
    // The zone "本机" is in; empty when none.
    QString localZone() const;

    // The zones stored for the task (which may name zones that are gone); empty: 全校.
    QStringList namedZones(const QString& task) const { return m_assignments.value(task); }
    const QMap<QString, QStringList>& assignments() const { return m_assignments; }
    // The indexes of the zones the task covers, in the zones' order.
    QList<int> coveredZones(const QString& task) const;
    bool coversEveryZone(const QString& task) const;
    // The tasks of the table that cover zone `index`, in their order.
    QList<TaskRecord> tasksCovering(const TaskTable& table, int index) const;
    // "全校", "教学楼、操场", or "（无：分区已删除）" when all named zones are gone.
    QString coverageText(const QString& task) const;

    // Edits. Each returns false with `reason` (in words for the user) when it is refused.
    // setZone: a zone gets exactly these rooms (and 本机 when `local`); a new zone comes after
    // the others. Rooms and 本机 taken from another zone are moved and listed in `moved`
    // ("教室 3-2（原在 宿舍楼）").
    bool setZone(const QString& zone, const QStringList& rooms, bool local, QString* reason,
                 QStringList* moved = nullptr);
    bool removeZone(const QString& zone, QString* reason);
    bool renameZone(const QString& from, const QString& to, QString* reason);
    bool setVolume(const QString& zone, int percent, QString* reason);
    // Zones for a task: empty or {"全校"}: every zone. Names must be defined zones.
    bool assign(const QString& task, const QStringList& zones, QString* reason);
    // The renamed task keeps its zones under the new name (none named: every zone).
    void renameTask(const QString& from, const QString& to);
    // These zones with the task assignments of `current` (the files as they are now), the
    // zones in `renamed` (old name → new) followed: what an edit of the zones alone writes,
    // so that which task plays where, as another program may have set it meanwhile, stays.
    ZoneSet withAssignmentsOf(const ZoneSet& current, const QMap<QString, QString>& renamed) const;
    void removeTask(const QString& task);

    friend bool operator==(const ZoneSet&, const ZoneSet&) = default;

private:
    QList<Zone> m_zones;
    QMap<QString, QStringList> m_assignments;
};

// The task file's edits follow on the assignments: a renamed task keeps its zones, a deleted
// one loses them. Nothing is written when the file names neither.
bool FollowTaskRename(const QString& dataDir, const QString& from, const QString& to);
bool FollowTaskDelete(const QString& dataDir, const QString& task);
