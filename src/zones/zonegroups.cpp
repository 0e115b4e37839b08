#include "zonegroups.h"

#include "ini/atomicfile.h"
#include "snapcontrol.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QTimer>

#include <utility>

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

// A room's name on the server, else its host name, else its id.
QString nameOf(const QJsonObject& client)
{
    QString name = client.value(u"config"_s).toObject().value(u"name"_s).toString();
    if (name.isEmpty())
        name = client.value(u"host"_s).toObject().value(u"name"_s).toString();
    return name.isEmpty() ? client.value(u"id"_s).toString() : name;
}

// The status with one client's volume changed.
QJsonObject withVolume(QJsonObject server, const QString& id, const QJsonObject& volume)
{
    QJsonArray groups = groupsOf(server);
    for (auto g = groups.begin(); g != groups.end(); ++g) {
        QJsonObject group = g->toObject();
        QJsonArray clients = group.value(u"clients"_s).toArray();
        for (auto c = clients.begin(); c != clients.end(); ++c) {
            QJsonObject client = c->toObject();
            if (client.value(u"id"_s).toString() != id)
                continue;
            QJsonObject config = client.value(u"config"_s).toObject();
            config.insert(u"volume"_s, volume);
            client.insert(u"config"_s, config);
            *c = client;
        }
        group.insert(u"clients"_s, clients);
        *g = group;
    }
    server.insert(u"groups"_s, groups);
    return server;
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
    applyVolumes();
}

void ZoneGroups::setEmergency(bool on)
{
    if (on == m_emergency)
        return;
    m_emergency = on;
    if (on)
        m_fromLastRun = false; // what it raises is this run's
    // From a fresh status: a room someone changed a moment ago counts as that person left it.
    m_control->call(u"Server.GetStatus"_s, {}, [this](const QJsonValue& result, const QString& e) {
        if (e.isEmpty())
            takeStatus(result.toObject().value(u"server"_s).toObject());
    });
}

bool ZoneGroups::waitGivenBack(int timeoutMs)
{
    const auto done = [this] {
        return m_emergency || roomsHeldAtFull() == 0 || !m_control->isConnected();
    };
    if (done())
        return roomsHeldAtFull() == 0;
    // The answers come on this thread's connection: a loop of its own, looked at every
    // 10 ms, ended by the bound whatever the server does.
    QEventLoop loop;
    QTimer look;
    look.setInterval(10);
    const QDeadlineTimer deadline(timeoutMs);
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (done() || deadline.hasExpired())
            loop.quit();
    });
    look.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return roomsHeldAtFull() == 0;
}

// The rooms' volumes as the emergency wants them: every room at full while it runs, every
// room raised given back its own setting after it.
void ZoneGroups::applyVolumes()
{
    if (!m_control->isConnected() || m_server.isEmpty())
        return;
    Sends sends;
    for (const QJsonValue g : groupsOf(m_server))
        applyGroupMute(g.toObject(), sends);
    for (const QJsonValue g : groupsOf(m_server))
        for (const QJsonValue c : g.toObject().value(u"clients"_s).toArray()) {
            const QJsonObject client = c.toObject();
            const QString id = client.value(u"id"_s).toString();
            if (id.isEmpty() || m_volumeSent.contains(id))
                continue;
            const QJsonObject v =
                client.value(u"config"_s).toObject().value(u"volume"_s).toObject();
            const Volume now{v.value(u"muted"_s).toBool(), v.value(u"percent"_s).toInt(100)};
            const auto label = [&](const Volume& own) {
                return u"%1（%2）"_s.arg(nameOf(client),
                                         own.muted ? u"静音"_s : u"%1%"_s.arg(own.percent));
            };
            if (m_emergency) {
                if (now.full())
                    continue;
                // Its own setting, or the one someone gave it during the emergency.
                m_ownVolumes[id] = now;
                setClientVolume(id, Volume{}, false, label(now), sends);
                continue;
            }
            const auto own = m_ownVolumes.find(id);
            if (own == m_ownVolumes.end())
                continue;
            if (now == own->second) {
                m_ownVolumes.erase(own); // as it was already (a server that started afresh)
                continue;
            }
            setClientVolume(id, own->second, true, label(own->second), sends);
        }
    // The rooms' own settings on disk before any room is raised.
    saveState();
    for (const auto& send : sends)
        send();
    announceVolumes();
}

void ZoneGroups::setClientVolume(const QString& id, const Volume& volume, bool restoring,
                                 const QString& label, Sends& sends)
{
    m_volumeSent.insert(id);
    const QJsonObject v{{u"muted"_s, volume.muted}, {u"percent"_s, volume.percent}};
    sends.push_back([this, id, v, restoring, label] {
        m_control->call(u"Client.SetVolume"_s, {{u"id"_s, id}, {u"volume"_s, v}},
                        [this, id, v, restoring, label](const QJsonValue&, const QString& e) {
                            m_volumeSent.remove(id);
                            if (!e.isEmpty()) {
                                // Tried again at the next status (a room that comes back, a server
                                // again).
                                qWarning("tavolet: snapserver: %s", qPrintable(e));
                                announceVolumes();
                                return;
                            }
                            // The status known here follows, so that a status asked before
                            // this answer does not count as someone's change.
                            m_server = withVolume(m_server, id, v);
                            if (restoring) {
                                m_ownVolumes.erase(id);
                                m_restoredNow << label;
                            } else {
                                m_raisedNow << label;
                            }
                            // The emergency began or ended while the answer was on its way.
                            if (restoring == m_emergency)
                                applyVolumes();
                            announceVolumes();
                        });
    });
}

// A group muted as a whole (the Snapcast app's group mute) silences its rooms too: unmuted
// for the emergency, muted again after it.
void ZoneGroups::applyGroupMute(const QJsonObject& group, Sends& sends)
{
    const QString id = group.value(u"id"_s).toString();
    const QString key = u"group:"_s + id;
    if (id.isEmpty() || m_volumeSent.contains(key))
        return;
    const bool muted = group.value(u"muted"_s).toBool();
    const bool ours = m_mutedGroups.contains(id);
    if (m_emergency ? !muted : (!ours || muted)) {
        if (!m_emergency && ours)
            m_mutedGroups.remove(id); // muted already
        return;
    }
    QStringList names;
    for (const QJsonValue c : group.value(u"clients"_s).toArray())
        names << nameOf(c.toObject());
    const QString label = u"%1（整组静音）"_s.arg(names.join(u'、'));
    const bool restoring = !m_emergency;
    m_volumeSent.insert(key);
    if (!restoring)
        m_mutedGroups.insert(id);
    sends.push_back([this, id, key, restoring, label] {
        m_control->call(u"Group.SetMute"_s, {{u"id"_s, id}, {u"mute"_s, restoring}},
                        [this, id, key, restoring, label](const QJsonValue&, const QString& e) {
                            m_volumeSent.remove(key);
                            if (!e.isEmpty()) {
                                qWarning("tavolet: snapserver: %s", qPrintable(e));
                                announceVolumes();
                                return;
                            }
                            QJsonArray groups = groupsOf(m_server);
                            for (auto g = groups.begin(); g != groups.end(); ++g)
                                if (g->toObject().value(u"id"_s).toString() == id) {
                                    QJsonObject group = g->toObject();
                                    group.insert(u"muted"_s, restoring);
                                    *g = group;
                                }
                            m_server.insert(u"groups"_s, groups);
                            if (restoring) {
                                m_mutedGroups.remove(id);
                                m_restoredNow << label;
                            } else {
                                m_raisedNow << label;
                            }
                            if (restoring == m_emergency)
                                applyVolumes();
                            announceVolumes();
                        });
    });
}

// One notice for every batch of rooms, once all of it is answered.
void ZoneGroups::announceVolumes()
{
    if (!m_volumeSent.isEmpty())
        return;
    saveState();
    const bool fromLastRun = m_fromLastRun;
    if (m_ownVolumes.empty() && m_mutedGroups.isEmpty())
        m_fromLastRun = false;
    if (!m_raisedNow.isEmpty())
        emit roomsRaised(std::exchange(m_raisedNow, {}));
    if (!m_restoredNow.isEmpty())
        emit roomsRestored(std::exchange(m_restoredNow, {}), fromLastRun);
}

void ZoneGroups::setStateFile(const QString& path)
{
    m_stateFile = path;
    m_stateSaved.clear();
    if (loadState() && !m_emergency)
        applyVolumes();
}

// The file: {"rooms": {"<client id>": {"muted": bool, "percent": 0..100}, ...},
// "groups": ["<group id>", ...]}. Anything else in it, or too much of it, and it is ignored
// as a whole: a setting half read could leave a room muted that its owner wanted heard.
bool ZoneGroups::loadState()
{
    const QFileInfo info(m_stateFile);
    if (m_stateFile.isEmpty() || (!info.exists() && !info.isSymLink()))
        return false;
    const auto damaged = [this](const char* why) {
        qWarning("tavolet: %s: %s; ignored", qPrintable(m_stateFile), why);
        return false;
    };
    // Never a link, a pipe or a device: a read that could block or run on without end.
    if (info.isSymLink() || !info.isFile())
        return damaged("not a regular file");
    if (info.size() > kStateFileLimit)
        return damaged("too large");
    QFile file(m_stateFile);
    if (!file.open(QIODevice::ReadOnly))
        return damaged("cannot be read");
    const QByteArray bytes = file.read(kStateFileLimit + 1);
    if (bytes.size() > kStateFileLimit)
        return damaged("too large");
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return damaged("not a JSON object");
    const QJsonObject root = doc.object();
    const QJsonValue roomsValue = root.value(u"rooms"_s);
    const QJsonValue groupsValue = root.value(u"groups"_s);
    if (!(roomsValue.isObject() || roomsValue.isUndefined()) ||
        !(groupsValue.isArray() || groupsValue.isUndefined()))
        return damaged("rooms or groups of the wrong kind");
    const QJsonObject rooms = roomsValue.toObject();
    const QJsonArray groups = groupsValue.toArray();
    if (rooms.size() + groups.size() > kStateRoomLimit)
        return damaged("too many rooms");
    std::map<QString, Volume> own;
    for (auto it = rooms.begin(); it != rooms.end(); ++it) {
        const QJsonObject v = it.value().toObject();
        const QJsonValue muted = v.value(u"muted"_s);
        const QJsonValue percent = v.value(u"percent"_s);
        const double p = percent.toDouble(-1);
        if (it.key().isEmpty() || it.key().size() > 200 || !muted.isBool() || !percent.isDouble() ||
            p < 0 || p > 100 || p != int(p))
            return damaged("a room's setting is damaged");
        own[it.key()] = Volume{muted.toBool(), int(p)};
    }
    QSet<QString> muted;
    for (const QJsonValue g : groups) {
        if (!g.isString() || g.toString().isEmpty() || g.toString().size() > 200)
            return damaged("a group is damaged");
        muted.insert(g.toString());
    }
    // This run's own rooms (an emergency already under way) keep what they have.
    own.merge(m_ownVolumes);
    m_ownVolumes = std::move(own);
    m_mutedGroups.unite(muted);
    m_stateSaved = bytes;
    m_fromLastRun = !m_ownVolumes.empty() || !m_mutedGroups.isEmpty();
    return true;
}

// The file holds the settings to give back, or is gone when there are none.
void ZoneGroups::saveState()
{
    if (m_stateFile.isEmpty())
        return;
    if (m_ownVolumes.empty() && m_mutedGroups.isEmpty()) {
        if (!m_stateSaved.isEmpty() && !QFile::remove(m_stateFile) && QFile::exists(m_stateFile))
            qWarning("tavolet: %s: cannot be removed", qPrintable(m_stateFile));
        m_stateSaved.clear();
        return;
    }
    QJsonObject rooms;
    for (const auto& [id, v] : m_ownVolumes)
        rooms.insert(id, QJsonObject{{u"muted"_s, v.muted}, {u"percent"_s, v.percent}});
    QStringList groups(m_mutedGroups.begin(), m_mutedGroups.end());
    groups.sort();
    const QByteArray bytes =
        QJsonDocument(
            QJsonObject{{u"rooms"_s, rooms}, {u"groups"_s, QJsonArray::fromStringList(groups)}})
            .toJson(QJsonDocument::Indented);
    if (bytes == m_stateSaved)
        return;
    // The rooms are raised all the same: the emergency reaches every speaker first.
    if (!writeFileAtomically(m_stateFile, bytes)) {
        qWarning("tavolet: %s: cannot be written", qPrintable(m_stateFile));
        return;
    }
    m_stateSaved = bytes;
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
            room.name = nameOf(client);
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
