#include "zones.h"

#include "ini/atomicfile.h"
#include "taskfile.h"
#include "taskrecord.h"

#include <QDir>
#include <QFile>
#include <QSet>

using namespace Qt::Literals::StringLiterals;

namespace {

// Far more than any campus needs; anything longer is not ours.
constexpr qint64 kMostBytes = 1024 * 1024;

QList<QByteArray> linesOf(const QString& path, bool* tooLong)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.read(kMostBytes + 1);
    *tooLong = bytes.size() > kMostBytes;
    QList<QByteArray> lines = bytes.left(kMostBytes).split('\n');
    for (QByteArray& line : lines)
        if (line.endsWith('\r'))
            line.chop(1);
    return lines;
}

bool printable(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c == u'\x7f' || c.category() == QChar::Other_Format)
            return false;
    return true;
}

QString utf8(const QByteArray& bytes, bool* ok)
{
    const QString text = QString::fromUtf8(bytes);
    *ok = text.toUtf8() == bytes;
    return text;
}

} // namespace

bool ZoneSet::isValidName(const QString& name)
{
    return !name.isEmpty() && name.size() <= kMaxNameLength && name.trimmed() == name &&
           printable(name) && !name.contains(u'[') && !name.contains(u']') &&
           name != kWholeCampus && name != kLocal && name != kUnzoned;
}

bool ZoneSet::isValidRoomId(const QString& id)
{
    return !id.isEmpty() && id.toUtf8().size() <= 100 && id.trimmed() == id && printable(id) &&
           id != kLocal;
}

ZoneSet ZoneSet::read(const QString& dataDir, QString* problem)
{
    ZoneSet set;
    QString first;
    const auto note = [&first](const QString& file, int line, const QByteArray& text) {
        if (first.isEmpty())
            first = u"%1 第 %2 行无法识别（%3）"_s.arg(file).arg(line).arg(
                QString::fromUtf8(text.left(40)));
    };
    const QDir dir(dataDir);
    QSet<QString> taken;
    bool localTaken = false;
    bool tooLong = false;
    int number = 0;
    Zone* zone = nullptr;
    for (const QByteArray& raw : linesOf(dir.filePath(fileName()), &tooLong)) {
        ++number;
        const QByteArray line = raw.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        bool ok = false;
        if (line.startsWith('[') && line.endsWith(']')) {
            const QString name = utf8(line.mid(1, line.size() - 2).trimmed(), &ok);
            zone = nullptr;
            if (ok && isValidName(name) && set.indexOf(name) < 0 &&
                set.m_zones.size() < kMaxZones) {
                set.m_zones.append(Zone{name, {}, false, 100});
                zone = &set.m_zones.last();
            } else {
                note(fileName(), number, line);
            }
            continue;
        }
        const qsizetype eq = line.indexOf('=');
        const QByteArray key = eq > 0 ? line.left(eq).trimmed() : QByteArray();
        const QString value = utf8(line.mid(eq + 1).trimmed(), &ok);
        if (!zone || !ok) {
            note(fileName(), number, line);
            continue;
        }
        if (key == "volume") {
            const int v = value.toInt(&ok);
            if (ok && v >= 0 && v <= 100)
                zone->volume = v;
            else
                note(fileName(), number, line);
        } else if (key == "room" && isValidRoomId(value) && !taken.contains(value)) {
            taken.insert(value);
            zone->rooms.append(value);
        } else if (key == "local" && (value == u"yes" || value == u"no")) {
            if (value == u"yes" && !localTaken)
                zone->local = localTaken = true;
        } else {
            note(fileName(), number, line);
        }
    }
    number = 0;
    for (const QByteArray& raw : linesOf(dir.filePath(assignmentsFileName()), &tooLong)) {
        ++number;
        if (raw.trimmed().isEmpty() || raw.startsWith('#'))
            continue;
        bool ok = false;
        const QStringList fields = utf8(raw, &ok).split(u'\t');
        QStringList zones;
        for (const QString& z : fields.mid(1))
            if (isValidName(z) && !zones.contains(z))
                zones.append(z);
        if (!ok || fields.size() < 2 || fields.first().isEmpty() || !printable(fields.first()) ||
            zones.size() != fields.size() - 1) {
            note(assignmentsFileName(), number, raw);
            if (!ok || fields.size() < 2 || fields.first().isEmpty() || zones.isEmpty())
                continue;
        }
        set.m_assignments.insert(fields.first(), zones);
    }
    if (tooLong && first.isEmpty())
        first = u"分区文件过大"_s;
    if (problem)
        *problem = first;
    return set;
}

bool ZoneSet::write(const QString& dataDir)
{
    TaskTable tasks;
    LoadTaskTable(dataDir, tasks);
    QSet<QString> names;
    for (int slot = 0; slot < tasks.taskCount(); ++slot)
        names.insert(tasks.at(slot).Name);
    for (auto it = m_assignments.begin(); it != m_assignments.end();)
        it = names.contains(it.key()) ? std::next(it) : m_assignments.erase(it);

    QByteArray zones = "# Tavolet 分区 (zones): one section a zone; room=Snapcast client id; "
                       "local=yes: this computer (本机); volume in percent.\n";
    for (const Zone& z : m_zones) {
        zones += "\n[" + z.name.toUtf8() + "]\nvolume=" + QByteArray::number(z.volume) + '\n';
        for (const QString& room : z.rooms)
            zones += "room=" + room.toUtf8() + '\n';
        if (z.local)
            zones += "local=yes\n";
    }
    QByteArray assigned = "# Tavolet: task<TAB>zone<TAB>zone...; a task not named here plays "
                          "in every zone (全校).\n";
    for (auto it = m_assignments.cbegin(); it != m_assignments.cend(); ++it)
        assigned += (it.key() + u'\t' + it.value().join(u'\t')).toUtf8() + '\n';
    const QDir dir(dataDir);
    return writeFileAtomically(dir.filePath(fileName()), zones) &&
           writeFileAtomically(dir.filePath(assignmentsFileName()), assigned);
}

int ZoneSet::indexOf(const QString& zone) const
{
    for (int i = 0; i < m_zones.size(); ++i)
        if (m_zones[i].name == zone)
            return i;
    return -1;
}

QString ZoneSet::zoneOfRoom(const QString& room) const
{
    for (const Zone& z : m_zones)
        if (z.rooms.contains(room))
            return z.name;
    return {};
}

QString ZoneSet::localZone() const
{
    for (const Zone& z : m_zones)
        if (z.local)
            return z.name;
    return {};
}

QList<int> ZoneSet::coveredZones(const QString& task) const
{
    QList<int> covered;
    const auto named = m_assignments.constFind(task);
    for (int i = 0; i < m_zones.size(); ++i)
        if (named == m_assignments.cend() || named->contains(m_zones[i].name))
            covered.append(i);
    return covered;
}

QList<TaskRecord> ZoneSet::tasksCovering(const TaskTable& table, int index) const
{
    QList<TaskRecord> covering;
    for (int slot = 0; slot < table.taskCount(); ++slot)
        if (coveredZones(table.at(slot).Name).contains(index))
            covering.append(table.at(slot));
    return covering;
}

bool ZoneSet::coversEveryZone(const QString& task) const
{
    return coveredZones(task).size() == m_zones.size();
}

QString ZoneSet::coverageText(const QString& task) const
{
    if (m_zones.isEmpty() || !m_assignments.contains(task))
        return kWholeCampus;
    QStringList names;
    for (int i : coveredZones(task))
        names.append(m_zones[i].name);
    return names.isEmpty() ? u"（无：分区已删除）"_s : names.join(u'、');
}

bool ZoneSet::setZone(const QString& zone, const QStringList& rooms, bool local, QString* reason,
                      QStringList* moved)
{
    if (!isValidName(zone)) {
        *reason = u"分区名称“%1”不可用（不能为空、过长，或为“全校”“本机”“未分区”）"_s.arg(zone);
        return false;
    }
    for (const QString& room : rooms)
        if (!isValidRoomId(room) || rooms.count(room) > 1) {
            *reason = isValidRoomId(room) ? u"教室 %1 写了两次"_s.arg(room)
                                          : u"教室编号“%1”不可用"_s.arg(room);
            return false;
        }
    int index = indexOf(zone);
    if (index < 0 && m_zones.size() >= kMaxZones) {
        *reason = u"分区已达 %1 个"_s.arg(kMaxZones);
        return false;
    }
    for (Zone& other : m_zones) {
        if (other.name == zone)
            continue;
        for (const QString& room : rooms)
            if (other.rooms.removeAll(room) && moved)
                moved->append(u"%1（原在 %2）"_s.arg(room, other.name));
        if (local && other.local) {
            other.local = false;
            if (moved)
                moved->append(u"%1（原在 %2）"_s.arg(kLocal, other.name));
        }
    }
    if (index < 0) {
        m_zones.append(Zone{zone, {}, false, 100});
        index = int(m_zones.size()) - 1;
    }
    m_zones[index].rooms = rooms;
    m_zones[index].local = local;
    return true;
}

bool ZoneSet::removeZone(const QString& zone, QString* reason)
{
    const int index = indexOf(zone);
    if (index < 0) {
        *reason = u"没有分区“%1”"_s.arg(zone);
        return false;
    }
    m_zones.removeAt(index);
    return true;
}

bool ZoneSet::renameZone(const QString& from, const QString& to, QString* reason)
{
    const int index = indexOf(from);
    if (index < 0) {
        *reason = u"没有分区“%1”"_s.arg(from);
        return false;
    }
    if (!isValidName(to) || (to != from && indexOf(to) >= 0)) {
        *reason = u"分区名称“%1”不可用或已有"_s.arg(to);
        return false;
    }
    m_zones[index].name = to;
    for (QStringList& named : m_assignments)
        for (QString& z : named)
            if (z == from)
                z = to;
    return true;
}

bool ZoneSet::setVolume(const QString& zone, int percent, QString* reason)
{
    const int index = indexOf(zone);
    if (index < 0) {
        *reason = u"没有分区“%1”"_s.arg(zone);
        return false;
    }
    if (percent < 0 || percent > 100) {
        *reason = u"音量应为 0 到 100"_s;
        return false;
    }
    m_zones[index].volume = percent;
    return true;
}

bool ZoneSet::assign(const QString& task, const QStringList& zones, QString* reason)
{
    if (zones.isEmpty() || zones == QStringList{kWholeCampus}) {
        m_assignments.remove(task);
        return true;
    }
    QStringList named;
    for (const QString& z : zones) {
        if (z == kWholeCampus || indexOf(z) < 0) {
            *reason = z == kWholeCampus ? u"“全校”不能与分区同时指定"_s : u"没有分区“%1”"_s.arg(z);
            return false;
        }
        if (!named.contains(z))
            named.append(z);
    }
    m_assignments.insert(task, named);
    return true;
}

void ZoneSet::renameTask(const QString& from, const QString& to)
{
    if (from == to)
        return;
    // The task plays where it played: a line the new name had from a task gone is replaced.
    // The old name's line stays for another task of that name; a write drops it otherwise.
    if (m_assignments.contains(from))
        m_assignments.insert(to, m_assignments.value(from));
    else
        m_assignments.remove(to);
}

ZoneSet ZoneSet::withAssignmentsOf(const ZoneSet& current,
                                   const QMap<QString, QString>& renamed) const
{
    ZoneSet merged = *this;
    merged.m_assignments = current.m_assignments;
    for (QStringList& named : merged.m_assignments)
        for (QString& zone : named)
            zone = renamed.value(zone, zone);
    return merged;
}

void ZoneSet::removeTask(const QString& task)
{
    m_assignments.remove(task);
}

bool FollowTaskRename(const QString& dataDir, const QString& from, const QString& to)
{
    if (from == to)
        return true;
    // Called once the task file holds the new name. A name another task already had stays
    // as it is: the zones are kept by name, and that task's are not taken from it.
    int named = 0;
    for (const TaskRecord& task : ReadTaskFile(dataDir))
        named += task.Name == to ? 1 : 0;
    ZoneSet set = ZoneSet::read(dataDir);
    const ZoneSet before = set;
    if (named <= 1)
        set.renameTask(from, to);
    return set == before || set.write(dataDir);
}

bool FollowTaskDelete(const QString& dataDir, const QString& task)
{
    ZoneSet set = ZoneSet::read(dataDir);
    if (!set.assignments().contains(task))
        return true;
    set.removeTask(task);
    return set.write(dataDir);
}
