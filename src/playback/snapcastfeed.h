#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

// Feeds a snapserver "tcp://…?mode=server" source with 48 kHz 16-bit stereo PCM at the pace
// of the clock, from a thread of its own. The player writes raw PCM into a pipe (mpv's pcm
// output at pcmPath()), which has no pace of its own: the feed reads it in 10 ms steps as
// the time comes, fills whatever the player did not deliver with silence and applies the
// volume. The stream therefore never goes idle while the feed runs, so the first
// milliseconds of a bell are never spent waking it, and the player runs at the speed of the
// clock, held back by the full pipe.
//
// When the server cannot be reached the feed goes on reading (and dropping) the pipe at the
// same pace and tries again every second. Connection changes are reported through the
// handler, on the feed's thread.
class SnapcastFeed
{
public:
    static constexpr int kRate = 48000;
    static constexpr int kFrameBytes = 4;
    static constexpr int kStepMs = 10;
    static constexpr int kRetryMs = 1000;

    using ConnectionHandler = std::function<void(bool connected)>;

    SnapcastFeed();
    ~SnapcastFeed();
    SnapcastFeed(const SnapcastFeed&) = delete;
    SnapcastFeed& operator=(const SnapcastFeed&) = delete;

    // Starts (or moves) the feed to host:port. False when the pipe cannot be made.
    bool start(const QString& host, quint16 port, ConnectionHandler handler);
    void stop();
    bool isRunning() const { return m_thread.joinable(); }
    // Off: the connection is closed and not tried again, but the pipe is still read at the
    // pace of the clock, so that an item still writing to it plays on to its end.
    void setWanted(bool on) { m_wanted = on; }
    bool isWanted() const { return m_wanted.load(); }

    // The file name the player's pcm output writes to; empty before start().
    QByteArray pcmPath() const { return m_pcmPath; }
    bool isConnected() const { return m_connected.load(); }
    // 0..65535 on the sound server's scale: the same loudness as the local output at the
    // same value (PulseAudio's cubic volume curve).
    void setVolume(int volume);
    int volume() const { return m_volume.load(); }
    // Bytes the server has taken since the feed started.
    qint64 bytesSent() const { return m_sent.load(); }

    // Q16 gain for a volume on PulseAudio's curve: (v / 65535)^3.
    static int gainQ16(int volume);

private:
    void run(std::string host, quint16 port);
    int connectTo(const std::string& host, quint16 port);
    void setConnected(bool on);

    int m_pipe[2] = {-1, -1};
    QByteArray m_pcmPath;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_connected{false};
    std::atomic<bool> m_wanted{true};
    std::atomic<int> m_volume{65535};
    std::atomic<qint64> m_sent{0};
    ConnectionHandler m_handler;
};
