#pragma once

#include "zones.h"

#include <QDialog>
#include <QList>
#include <QMap>
#include <QStringList>

class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTableWidget;

// "分区设置…": the zones in their order, created, renamed and deleted; the rooms the server
// knows (and those the zones name) with their state, assigned to the chosen zone by their
// check boxes; "本机" as one more member; the zone's volume; the "source = …" lines the
// server's configuration needs for this many zones. Edits a copy; settings() gives it.
class ZoneDialog final : public QDialog
{
    Q_OBJECT
public:
    struct Room
    {
        QString id;
        QString name;
        bool connected = false;
    };

    ZoneDialog(const ZoneSet& zones, const QList<Room>& rooms,
               const std::function<QStringList(int zones)>& sourceLines, QWidget* parent = nullptr);

    const ZoneSet& zones() const { return m_zones; }
    // The zones renamed in the dialog, from their name at its opening to their name now.
    const QMap<QString, QString>& renamedZones() const { return m_renamed; }

    QListWidget* zoneList() const { return m_list; }
    QTableWidget* roomTable() const { return m_rooms; }
    QSpinBox* volumeBox() const { return m_volume; }
    QLabel* sourceLabel() const { return m_sources; }
    // Adds a zone as the 新建 button does, with this name; false with a word when refused.
    bool addZone(const QString& name);
    bool renameZone(const QString& name);
    void removeCurrentZone();

private:
    void showZones();
    void showMembers();
    void takeMembers();
    QString currentZone() const;
    void refuse(const QString& reason);

    ZoneSet m_zones;
    QMap<QString, QString> m_renamed;
    QList<Room> m_known;
    std::function<QStringList(int)> m_sourceLines;
    QListWidget* m_list;
    QTableWidget* m_rooms;
    QSpinBox* m_volume;
    QLabel* m_sources;
    QLabel* m_error;
    QPushButton* m_rename;
    QPushButton* m_remove;
    bool m_showing = false;
};
