#pragma once

#include "zones.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <map>
#include <vector>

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
// Those settings are kept in a file too (setStateFile), written before the rooms are raised
// and removed once they are all given back: a program killed during the emergency finds it
// at its next start and gives the rooms back their settings as soon as the server answers.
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

    // The file that keeps the rooms' own settings during the emergency. Read at once: the
    // settings of rooms a program before this one raised and did not give back are given back
    // as soon as the server answers (when no emergency runs then). A damaged file is logged
    // and ignored.
    void setStateFile(const QString& path);
    static constexpr qint64 kStateFileLimit = 256 * 1024;
    static constexpr int kStateRoomLimit = 2000;

    // The emergency broadcast begins (true) or has ended (false).
    void setEmergency(bool on);
    bool emergency() const { return m_emergency; }
    // The rooms raised for the emergency and not given their own setting back yet.
    int roomsHeldAtFull() const { return int(m_ownVolumes.size() + m_mutedGroups.size()); }
    // At a normal quit, after setEmergency(false): waits (events of this thread only, no
    // input) until every room raised has its own setting back, the server is gone, or
    // `timeoutMs` has passed. True when none is held any more; what is left stays in the
    // state file for the next start.
    bool waitGivenBack(int timeoutMs);
    static constexpr int kQuitGiveBackMs = 2000;

signals:
    void roomsChanged();
    // The groups and streams are as the zones say (after every pass).
    void synced();
    // Rooms set to full for the emergency, or given their own setting back after it: each
    // room's name with its own setting ("教室 3-2（静音）", "宿舍 1（30%）").
    void roomsRaised(const QStringList& rooms);
    // fromLastRun: the settings came from the file a program before this one left.
    void roomsRestored(const QStringList& rooms, bool fromLastRun);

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
    using Sends = std::vector<std::function<void()>>;
    void applyGroupMute(const QJsonObject& group, Sends& sends);
    void setClientVolume(const QString& id, const Volume& volume, bool restoring,
                         const QString& label, Sends& sends);
    void announceVolumes();
    bool loadState();
    void saveState();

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
    QString m_stateFile;
    QByteArray m_stateSaved; // what the file holds now; empty: no file of ours
    bool m_fromLastRun = false;
};
