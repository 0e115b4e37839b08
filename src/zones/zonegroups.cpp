#include "zonegroups.h"

#include "snapcontrol.h"

#include <QJsonArray>
#include <QSet>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

namespace {

QJsonArray groupsOf(const QJsonObject& server)
{
    return server.value(u"groups"_s).toArray();
}

QStringList clientIds(const QJsonObject& group)
{
    QStringList ids;
    for (const QJsonValue c : group.value(u"clients"_s).toArray())
        ids << c.toObject().value(u"id"_s).toString();
    return ids;
}

} // namespace

ZoneGroups::ZoneGroups(QObject* parent)
    : QObject(parent), m_control(new SnapControl(this)), m_debounce(new QTimer(this))
{
    m_debounce->setSingleShot(true);
    m_debounce->setInterval(100);
    connect(m_debounce, &QTimer::timeout, this, &ZoneGroups::sync);
    connect(m_control, &SnapControl::connectedChanged, this, [this](bool on) {
        if (on) {
            schedule();
        } else {
            m_server = {};
            emit roomsChanged();
        }
    });
    connect(m_control, &SnapControl::notification, this, [this](const QString& method) {
        // A room that appears or goes, a server that changed: groups and states again.
        if (method.startsWith(u"Client.On"_s) || method == u"Server.OnUpdate"_s)
            schedule();
    });
}

ZoneGroups::~ZoneGroups() = default;

void ZoneGroups::setServer(const QString& host, quint16 port)
{
    m_control->connectTo(host, port);
}

void ZoneGroups::setZones(const ZoneSet& zones)
{
    if (zones == m_zones)
        return;
    m_zones = zones;
    schedule();
    emit roomsChanged();
}

bool ZoneGroups::isConnected() const
{
    return m_control->isConnected();
}

void ZoneGroups::schedule()
{
    if (m_control->isConnected())
        m_debounce->start();
}

void ZoneGroups::takeStatus(const QJsonObject& server)
{
    m_server = server;
}

QString ZoneGroups::groupOf(const QString& client) const
{
    for (const QJsonValue g : groupsOf(m_server))
        if (clientIds(g.toObject()).contains(client))
            return g.toObject().value(u"id"_s).toString();
    return {};
}

void ZoneGroups::sync()
{
    if (m_syncing) {
        m_again = true;
        return;
    }
    m_syncing = true;
    m_control->call(u"Server.GetStatus"_s, {}, [this](const QJsonValue& result, const QString& e) {
        if (!e.isEmpty()) {
            m_syncing = false;
            return;
        }
        takeStatus(result.toObject().value(u"server"_s).toObject());
        emit roomsChanged();
        syncZone(0);
    });
}

// One zone after the other, each from a fresh status: a regrouping moves the others.
void ZoneGroups::syncZone(int zone)
{
    if (zone >= int(m_zones.zones().size())) {
        finish();
        return;
    }
    QSet<QString> known;
    for (const QJsonValue g : groupsOf(m_server))
        for (const QString& id : clientIds(g.toObject()))
            known.insert(id);
    QStringList members;
    for (const QString& id : m_zones.zones()[zone].rooms)
        if (known.contains(id))
            members << id;
    if (members.isEmpty()) {
        syncZone(zone + 1);
        return;
    }
    const QString stream = ZoneSet::streamOf(zone);
    const auto setStream = [this, zone, stream, first = members.first()] {
        QString group;
        QString current;
        for (const QJsonValue g : groupsOf(m_server))
            if (clientIds(g.toObject()).contains(first)) {
                group = g.toObject().value(u"id"_s).toString();
                current = g.toObject().value(u"stream_id"_s).toString();
            }
        if (group.isEmpty() || current == stream) {
            syncZone(zone + 1);
            return;
        }
        m_control->call(u"Group.SetStream"_s, {{u"id"_s, group}, {u"stream_id"_s, stream}},
                        [this, zone](const QJsonValue&, const QString& e) {
                            if (!e.isEmpty())
                                qWarning("tavolet: snapserver: %s", qPrintable(e));
                            syncZone(zone + 1);
                        });
    };
    const QString group = groupOf(members.first());
    QStringList inGroup;
    for (const QJsonValue g : groupsOf(m_server))
        if (g.toObject().value(u"id"_s).toString() == group)
            inGroup = clientIds(g.toObject());
    if (QSet<QString>(inGroup.begin(), inGroup.end()) ==
        QSet<QString>(members.begin(), members.end())) {
        setStream();
        return;
    }
    m_control->call(u"Group.SetClients"_s,
                    {{u"id"_s, group}, {u"clients"_s, QJsonArray::fromStringList(members)}},
                    [this, setStream](const QJsonValue& result, const QString& e) {
                        if (!e.isEmpty()) {
                            qWarning("tavolet: snapserver: %s", qPrintable(e));
                            m_syncing = false;
                            return;
                        }
                        // The answer holds the server's new state.
                        const QJsonObject server = result.toObject().value(u"server"_s).toObject();
                        if (!server.isEmpty()) {
                            takeStatus(server);
                            setStream();
                            return;
                        }
                        m_control->call(u"Server.GetStatus"_s, {},
                                        [this, setStream](const QJsonValue& r, const QString& e2) {
                                            if (!e2.isEmpty()) {
                                                m_syncing = false;
                                                return;
                                            }
                                            takeStatus(r.toObject().value(u"server"_s).toObject());
                                            setStream();
                                        });
                    });
}

// The groups of rooms in no zone play the main stream.
void ZoneGroups::finish()
{
    for (const QJsonValue v : groupsOf(m_server)) {
        const QJsonObject g = v.toObject();
        bool unzoned = true;
        for (const QString& id : clientIds(g))
            unzoned = unzoned && m_zones.zoneOfRoom(id).isEmpty();
        if (unzoned && g.value(u"stream_id"_s).toString() != ZoneSet::mainStream())
            m_control->call(u"Group.SetStream"_s, {{u"id"_s, g.value(u"id"_s).toString()},
                                                   {u"stream_id"_s, ZoneSet::mainStream()}});
    }
    m_syncing = false;
    emit synced();
    if (m_again) {
        m_again = false;
        schedule();
    }
}

QList<ZoneGroups::Room> ZoneGroups::rooms() const
{
    QList<Room> all;
    QSet<QString> seen;
    QList<Room> unzoned;
    std::map<QString, Room> known;
    for (const QJsonValue g : groupsOf(m_server))
        for (const QJsonValue c : g.toObject().value(u"clients"_s).toArray()) {
            const QJsonObject client = c.toObject();
            Room room;
            room.id = client.value(u"id"_s).toString();
            room.name = client.value(u"config"_s).toObject().value(u"name"_s).toString();
            if (room.name.isEmpty())
                room.name = client.value(u"host"_s).toObject().value(u"name"_s).toString();
            if (room.name.isEmpty())
                room.name = room.id;
            room.connected = client.value(u"connected"_s).toBool();
            known[room.id] = room;
        }
    for (const Zone& z : m_zones.zones())
        for (const QString& id : z.rooms) {
            const auto it = known.find(id);
            Room room = it != known.end() ? it->second : Room{id, id, false, {}};
            room.zone = z.name;
            all << room;
            seen.insert(id);
        }
    for (const auto& [id, room] : known)
        if (!seen.contains(id))
            all << room;
    return all;
}

QStringList ZoneGroups::missingRooms(const QString& task) const
{
    QStringList missing;
    if (!m_control->isConnected() || m_server.isEmpty())
        return missing;
    const QList<int> covered = m_zones.coveredZones(task);
    for (const Room& room : rooms())
        if (!room.connected && !room.zone.isEmpty() && covered.contains(m_zones.indexOf(room.zone)))
            missing << room.name;
    return missing;
}

void ZoneGroups::setRoomName(const QString& id, const QString& name)
{
    m_control->call(u"Client.SetName"_s, {{u"id"_s, id}, {u"name"_s, name}},
                    [this](const QJsonValue&, const QString&) { schedule(); });
}
