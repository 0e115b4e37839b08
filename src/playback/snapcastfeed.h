#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include "playerbackend.h"

#include <array>
#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Feeds a snapserver "tcp://…?mode=server" source with 48 kHz 16-bit stereo PCM at the pace
// of the clock, from a thread of its own. The player writes each item's raw PCM into a FIFO
// of its own (mpv's pcm output, which has no pace of its own and writes in blocks of more
// than a second): the feed reads the current item's FIFO in 10 ms steps as the time comes,
// fills whatever the player did not deliver with silence and applies the volume. The stream
// therefore never goes idle while the feed runs, so the first moment of a bell is never
// spent waking it, and the player runs at the speed of the clock, held back by its full FIFO.
//
// An item that ends by itself is played to its last frame before the next one starts; an
// item that is replaced or stopped (cut()) is dropped at once, and whatever the player was
// still writing for it is read and thrown away, so the next item is not held up behind it.
//
// When the server cannot be reached the feed goes on reading (and dropping) the FIFOs at
// the same pace and tries again every second. A server that accepts the connection but does
// not read (a frozen snapserver, another service's port) counts as not answering: a
// connection answers only once the server has taken more than the kernel's buffers could
// hold without it reading, and one whose send queue does not drain for a second is given
// up. Connection changes, and the answer to the first attempt, are reported through the
// handler, on the feed's thread.
class SnapcastFeed
{
public:
    static constexpr int kRate = 48000;
    static constexpr int kFrameBytes = 4;
    static constexpr int kStepMs = 10;
    static constexpr int kRetryMs = 1000;
    // A send queue that does not drain for this long: the server does not answer.
    static constexpr int kStallMs = 1000;
    // What a server must have taken before it counts as reading: more than a peer's
    // receive buffer (128 KiB here) takes in without the peer reading.
    static constexpr qint64 kProofBytes = 256 * 1024;

    using ConnectionHandler = std::function<void(bool connected)>;

    SnapcastFeed();
    ~SnapcastFeed();
    SnapcastFeed(const SnapcastFeed&) = delete;
    SnapcastFeed& operator=(const SnapcastFeed&) = delete;

    // Starts (or moves) the feed to host:port. False when its FIFO folder cannot be made.
    bool start(const QString& host, quint16 port, ConnectionHandler handler);
    void stop();
    bool isRunning() const { return m_thread.joinable(); }
    // Off: the connection is closed and not tried again, but the FIFOs are still read at the
    // pace of the clock, so that an item still writing to one plays on to its end.
    void setWanted(bool on) { m_wanted = on; }
    bool isWanted() const { return m_wanted.load(); }

    // Zones: the sound also goes to one more source of the same server for each zone, on
    // its own port ("tcp://…?name=Tavolet-N&mode=server"), each item to the streams its
    // mask names and silence to the others, all at the same pace, so that every zone hears
    // the same moment at the same time. Bit 63 of a mask is the main stream (the rooms in
    // no zone), bit i zone i. Set before start(); the zones' volumes (0..100 %) any time.
    static constexpr quint64 kMainStream = quint64(1) << 63;
    static constexpr int kMaxZoneStreams = 63;
    static constexpr quint64 kEveryStream = ~quint64(0);
    void setZonePorts(const QList<quint16>& ports);
    void setZoneVolume(int zone, int percent);
    // One zone's stream is also handed, step by step, to a listener on this computer (the
    // zone that has "本机" among its members): the step's bytes as that zone's rooms are sent
    // them, and the moment (CLOCK_MONOTONIC) its first frame is due at the server. Called on
    // the feed's thread; it must not block. The tap before start(), the zone any time (-1:
    // none).
    using StreamTap = std::function<void(const char* data, qsizetype bytes, qint64 sentNs)>;
    void setStreamTap(StreamTap tap) { m_tap = std::move(tap); }
    void setTapZone(int zone) { m_tapZone = zone; }

    // A FIFO for the next item's sound, played after the items before it, on the streams
    // of `streams`; empty when none could be made. A held item is not read (its player may
    // fill the FIFO already) until it is released, and no item before it waits for it. An
    // item begun to follow the one playing is taken up once that one's player has closed
    // its FIFO and all of it has been read: it follows without a gap and cuts nothing.
    QByteArray beginItem(quint64 streams = kEveryStream, RouteUse use = RouteUse::Now);
    // The items handed over so far are dropped: the sound stops now.
    void cut();
    // Items named by their FIFOs, in whichever lane: the held item is heard from now (after
    // the items before it, at once when they were cut); that item alone is dropped; the
    // seconds of its sound read so far (-1 when it is not, or no more).
    void releaseItem(const QByteArray& path);
    void cutItem(const QByteArray& path);
    double itemSecs(const QByteArray& path) const;

    // Lanes: several performances at once (zones held by different occasions), each a
    // sequence of items of its own, all read at the clock's pace in the same steps. Each
    // stream takes the sound of the lane that holds it, silence when none does. The items
    // above are lane 0's, each with its own streams; an item begun here follows its lane's
    // streams, which may change at any moment: a stream a lane gets hears it from the next
    // step on (in step with its other streams), a stream it loses is silent for it at once.
    static constexpr int kMaxLanes = 64;
    QByteArray beginLaneItem(int lane, RouteUse use = RouteUse::Now);
    // The lane holds exactly these streams; whatever other lane held one of them lets go.
    void setLaneStreams(int lane, quint64 streams);
    quint64 laneStreams(int lane) const;
    // The lane's own volume (0..65535); -1 (the default): the feed's volume.
    void setLaneVolume(int lane, int volume);
    void cutLane(int lane);
    // newestItemSecs() of the lane.
    double newestLaneItemSecs(int lane) const;

    bool isConnected() const { return m_connected.load(); }
    // The first attempt since start() has had its answer (connected or not).
    bool hasAnswered() const { return m_answered.load(); }
    // Seconds of the newest item's sound read from its FIFO so far: what the rooms have been
    // sent of it. -1 when there is no such item (none begun, or it was cut).
    double newestItemSecs() const;
    // 0..65535 on the sound server's scale: the same loudness as the local output at the
    // same value (PulseAudio's cubic volume curve).
    void setVolume(int volume);
    int volume() const { return m_volume.load(); }
    // Bytes the server has taken since the feed started.
    qint64 bytesSent() const { return m_sent.load(); }

    // Q16 gain for a volume on PulseAudio's curve: (v / 65535)^3.
    static int gainQ16(int volume);

private:
    struct Source
    {
        int fd = -1;
        std::string path;
        bool dropped = false;
        qint64 droppedAtNs = 0;
        qint64 bytesRead = 0;
        quint64 streams = kEveryStream;
        bool followsLane = false; // goes to the lane's streams, not its own
        bool held = false;
        bool following = false;
    };
    // Where in a step's sound an item's bytes begin, and the streams they go to.
    struct Span
    {
        qsizetype from = 0;
        quint64 streams = kEveryStream;
    };
    struct Lane
    {
        std::deque<Source> sources;
        quint64 streams = 0;
        bool cutPending = false;
        std::atomic<int> volume{-1};
        // Read by the feed's thread only: a frame a step ended inside, and this step's sound.
        char carry[kFrameBytes] = {};
        qsizetype carried = 0;
        std::vector<char> sound;
        std::vector<Span> spans;
        bool active = false;
    };

    void run(std::string host, quint16 port);
    int connectTo(const std::string& host, quint16 port);
    void setConnected(bool on);
    // Reads up to `want` bytes of the current item; moves on to the next item when the
    // current one has ended and been read to its end. Throws dropped items' bytes away.
    qsizetype readItems(Lane& lane, char* into, qsizetype want, bool& switched,
                        std::vector<Span>& spans);
    // One step's sound of every lane that has any, read from its items.
    void readLanes(qsizetype bytes);
    void closeSource(Source& source);
    QByteArray addItem(int lane, Source source, RouteUse use);

    std::string m_dir;
    unsigned m_serial = 0;
    mutable std::mutex m_mutex; // guards the lanes' sources, streams and cuts
    std::array<Lane, kMaxLanes> m_lanes;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_connected{false};
    std::atomic<bool> m_answered{false};
    std::atomic<bool> m_wanted{true};
    std::atomic<int> m_volume{65535};
    std::atomic<qint64> m_sent{0};
    std::vector<quint16> m_zonePorts;
    std::array<std::atomic<int>, kMaxZoneStreams> m_zoneVolumes{};
    ConnectionHandler m_handler;
    StreamTap m_tap;
    std::atomic<int> m_tapZone{-1};
};
