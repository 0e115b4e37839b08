#pragma once

#include "audiooutput.h"
#include "playerbackend.h"
#include "zones.h"

#include <QObject>
#include <QStringList>

class QTimer;

#include <functional>
#include <memory>

class LocalZoneOutput;
class SnapcastFeed;

// Decides where each item's sound goes and how loud, from the choice in "output.conf". With
// the broadcast chosen, the feed to snapserver runs all the time; an item goes to it while
// the server answers, else to the local device, with a word in the status bar, and back to
// the broadcast with the first item after the server answers again. The broadcast is heard
// in the rooms a fixed time late (snapserver's buffer), so while it is in use the scheduler
// hands every second over that much earlier: leadMs().
class OutputRouter final : public QObject
{
    Q_OBJECT
public:
    // The seconds are handed over this much less early than the rooms are late: an item
    // opened ahead of its second (paused, while nothing plays) reaches the feed within a few
    // milliseconds of being let go, one opened afresh some 30 ms later; both are then heard
    // 20 to 60 ms into their second in every room.
    static constexpr int kLeadTrimMs = 20;

    using SystemVolume = std::function<void(int)>;

    // By default the local volume goes to the system mixer.
    explicit OutputRouter(QString dataDir, SystemVolume systemVolume = {},
                          QObject* parent = nullptr);
    ~OutputRouter() override;

    // Reads "output.conf" and starts or stops the feed to match.
    void load();
    const AudioOutputSettings& settings() const { return m_settings; }
    // Saves the choice and takes it up: the item playing keeps its output, the next one
    // goes where the new choice says. False when the file could not be written.
    bool apply(const AudioOutputSettings& settings);
    // Where the snapserver configuration is read from, for its buffer. By default that of
    // the running server (AudioOutputSettings::locateServerConfig), looked up at every load
    // and every connection; a path set here stands instead.
    void setSnapserverConf(const QString& path);
    const QString& snapserverConf() const { return m_serverConfig.path; }
    const AudioOutputSettings::ServerConfig& serverConfig() const { return m_serverConfig; }
    // "广播延迟 400 毫秒（snapserver 配置 /etc/x.conf 的 buffer，来自正在运行的 snapserver（进程
    // 12））"
    QString latencyText() const;
    // What was wrong with "output.conf" when it was last read; empty when nothing.
    const QString& settingsProblem() const { return m_problem; }

    // Zones ("zones.conf"): with zones defined, the broadcast also feeds one source a zone,
    // on the ports after the stream's own (4954, 4955, … for 127.0.0.1:4953), and each item
    // goes to the zones its task covers; the rooms in no zone (the main stream) hear only
    // the tasks that cover every zone. The zones are read at load() and again within a
    // second of their files changing. The task of every item comes from the provider
    // (empty: the form's own playlist, heard everywhere).
    void setTaskProvider(std::function<QString()> provider) { m_taskOf = std::move(provider); }
    const ZoneSet& zones() const { return m_zones; }
    // The "source = …" lines snapserver's [stream] section needs for the zones.
    QStringList zoneSourceLines() const { return zoneSourceLines(int(m_zones.zones().size())); }
    QStringList zoneSourceLines(int zones) const;

    // For the player, at every item: a broadcast item gets a FIFO of its own in the feed.
    AudioRoute route(RouteUse use = RouteUse::Now);
    // The same for an announcement to the zones named (empty, or 全校: every zone).
    AudioRoute routeToZones(const QStringList& zones);
    // The item playing was stopped or replaced: the broadcast drops what it holds of it.
    void cut();

    // Several performances at once (zones held by different occasions), each on a lane of
    // the feed whose sound goes to the zones the lane holds: an item of the lane's task gets
    // a FIFO in the lane. Lane 0 is the window's player, which without the broadcast plays
    // here; the other lanes go on into the feed at its pace, silent, even while the server
    // does not answer, so they keep their place in step.
    AudioRoute routeLane(int lane, const QString& task, RouteUse use = RouteUse::Now);
    void cutLane(int lane);
    // heardSecs() of the lane's current item.
    double laneHeardSecs(int lane) const;
    // The zones the lane's sound goes to (bit 63: the rooms in no zone); others let go.
    void setLaneZones(int lane, quint64 zones);
    // The volume of a lane's performance (lanes 1 and up; lane 0 follows setVolume()).
    void setLaneVolume(int lane, int volume);
    // For a player of a pair (PlayerPair), whose items are named by their FIFOs: that item
    // alone is dropped, a held item is heard from now, the seconds of that item the rooms
    // have been sent (-1: none, or not on the broadcast).
    void cutItem(const QByteArray& pcmPath);
    void releaseItem(const QByteArray& pcmPath);
    double heardSecs(const QByteArray& pcmPath) const;
    // The volume of what is heard: the broadcast stream's while it is in use, else the
    // local mixer's.
    void setVolume(int volume);
    // A move of the volume slider: the broadcast stream follows it (the slider sets the
    // local mixer itself).
    void setStreamVolume(int volume);
    // The volume last given by setVolume() (-1: none yet), and that volume given back to
    // the broadcast's stream (and kept for a broadcast lost later) without the mixer, which
    // its owner gives back itself.
    int volume() const { return m_volume; }
    void restoreVolume(int volume);
    bool broadcasting() const;
    // Seconds of the current broadcast item the rooms have been sent: where they stop
    // hearing it if it is cut now. -1 when the current item does not go to the broadcast.
    double heardSecs() const;
    int leadMs() const;
    QString statusText() const;
    const SnapcastFeed* feed() const { return m_feed.get(); }
    // The zone with "本机" among its members: while the broadcast is in use, its stream is
    // also heard on this computer's device, as late as its rooms hear it.
    const LocalZoneOutput* localZoneOutput() const { return m_local.get(); }

signals:
    void statusChanged(const QString& text);
    // The zones were read again (their files changed).
    void zonesChanged();
    // An item of `task` goes to the broadcast (its zones' rooms should hear it).
    void itemRouted(const QString& task);
    void leadChanged(int ms);
    // The broadcast went away while it was in use: the item playing should go on locally.
    void broadcastLost();

private:
    AudioRoute routeTo(quint64 streams, const QString& task, RouteUse use = RouteUse::Now);
    void onConnection();
    void update();
    void locateConfig();
    void loadZones();
    void checkZoneFiles();
    QList<quint16> zonePorts() const;
    void updateLocalZone();

    QString m_dataDir;
    SystemVolume m_systemVolume;
    AudioOutputSettings::ServerConfig m_serverConfig;
    bool m_fixedConfig = false;
    AudioOutputSettings m_settings;
    QString m_problem;
    bool m_itemBroadcast = false;
    quint64 m_laneBroadcast = 0; // the lanes whose current item goes to the feed
    ZoneSet m_zones;
    QString m_zoneStamp;
    std::function<QString()> m_taskOf;
    QTimer* m_zoneWatch = nullptr;
    // Declared before the feed, whose thread hands it the local zone's sound.
    std::unique_ptr<LocalZoneOutput> m_local;
    std::unique_ptr<SnapcastFeed> m_feed;
    int m_volume = -1;
    bool m_connected = false;
    bool m_wasBroadcasting = false;
    QString m_status;
    int m_lead = 0;
};
