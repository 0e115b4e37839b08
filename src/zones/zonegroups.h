#pragma once

#include "zones.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

class SnapControl;
class QTimer;

// The zones on the Snapcast side: every zone one group of its rooms playing its own stream
// (ZoneSet::streamOf), the rooms in no zone on the main stream. Set through the control API
// when the connection is made or made again, when a room appears, and when the zones
// change; what is already right is left alone. Knows every room the server knows and
// whether it is connected.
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

signals:
    void roomsChanged();
    // The groups and streams are as the zones say (after every pass).
    void synced();

private:
    void schedule();
    void sync();
    void syncZone(int zone);
    void finish();
    void takeStatus(const QJsonObject& server);
    QString groupOf(const QString& client) const;

    SnapControl* m_control;
    QTimer* m_debounce;
    ZoneSet m_zones;
    QJsonObject m_server; // the last Server.GetStatus "server"
    bool m_syncing = false;
    bool m_again = false;
};
