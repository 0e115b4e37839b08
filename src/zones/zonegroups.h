#pragma once

#include "zones.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <map>

class SnapControl;
class QTimer;

// The zones on the Snapcast side: every zone one group of its rooms playing its own stream
// (ZoneSet::streamOf), the rooms in no zone on the main stream. Set through the control API
// when the connection is made or made again, when a room appears, and when the zones
// change; what is already right is left alone. Knows every room the server knows and
// whether it is connected.
//
// During the emergency broadcast every room is heard at full loudness: each room the server
// knows that is muted or turned down (its client volume) is unmuted and set to 100 %, also
// a room that connects meanwhile; a room someone turns down or mutes during the emergency is
// set to full again at once, and what that person chose becomes the setting it gets back. A
// group muted as a whole is unmuted likewise.
// After the emergency every room raised gets back its own setting. A server that restarts or
// a control port that is down meanwhile: the same is done as soon as it answers again.
class ZoneGroups final : public QObject
{
    Q_OBJECT
public:
    struct Room
    {
        QString id;
        QString name; // the room's name on the server, else its host name, else its id
        bool connected = false;
        QString zone; // empty: in no zone
    };

    explicit ZoneGroups(QObject* parent = nullptr);
    ~ZoneGroups() override;

    // The control port; an empty host stops.
    void setServer(const QString& host, quint16 port);
    void setZones(const ZoneSet& zones);
    const ZoneSet& zones() const { return m_zones; }
    bool isConnected() const;
    SnapControl& control() const { return *m_control; }

    // Every room the server knows, and those the zones name that it does not know (never
    // connected), in the zones' order then the others.
    QList<Room> rooms() const;
    // The rooms of the zones the task covers that are not connected now ("教室 3-2"), for
    // the record at its start; empty when the control port does not answer.
    QStringList missingRooms(const QString& task) const;
    // Gives a room a name on the server (Client.SetName).
    void setRoomName(const QString& id, const QString& name);

    // The emergency broadcast begins (true) or has ended (false).
    void setEmergency(bool on);
    bool emergency() const { return m_emergency; }
    // The rooms raised for the emergency and not given their own setting back yet.
    int roomsHeldAtFull() const { return int(m_ownVolumes.size() + m_mutedGroups.size()); }

signals:
    void roomsChanged();
    // The groups and streams are as the zones say (after every pass).
    void synced();
    // Rooms set to full for the emergency, or given their own setting back after it: each
    // room's name with its own setting ("教室 3-2（静音）", "宿舍 1（30%）").
    void roomsRaised(const QStringList& rooms);
    void roomsRestored(const QStringList& rooms);

private:
    void schedule();
    void sync();
    void syncZone(int zone);
    void finish();
    void takeStatus(const QJsonObject& server);
    QString groupOf(const QString& client) const;
    struct Volume
    {
        bool muted = false;
        int percent = 100;
        bool full() const { return !muted && percent >= 100; }
        friend bool operator==(const Volume&, const Volume&) = default;
    };
    void applyVolumes();
    void applyGroupMute(const QJsonObject& group);
    void setClientVolume(const QString& id, const Volume& volume, bool restoring,
                         const QString& label);
    void announceVolumes();

    SnapControl* m_control;
    QTimer* m_debounce;
    ZoneSet m_zones;
    QJsonObject m_server; // the last Server.GetStatus "server"
    bool m_syncing = false;
    bool m_again = false;
    bool m_emergency = false;
    // The rooms raised for the emergency: the setting each gets back after it.
    std::map<QString, Volume> m_ownVolumes;
    // The groups muted as a whole that were unmuted for the emergency.
    QSet<QString> m_mutedGroups;
    // Rooms whose Client.SetVolume (groups, "group:" and their id: Group.SetMute) has not been
    // answered yet.
    QSet<QString> m_volumeSent;
    QStringList m_raisedNow;
    QStringList m_restoredNow;
};
