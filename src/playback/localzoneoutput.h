#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The zone that has "本机" among its members heard on this computer's own device: the feed
// hands over the bytes of that zone's stream step by step, as its rooms are sent them, and
// this plays them on the device chosen in "output.conf" as late as the rooms hear them (the
// server's buffer later), so that the computer's speaker and the rooms' speakers sound as
// one. A thread of its own writes to the device in 10 ms blocks; before each block it asks
// the device how late what is written now will be heard, and takes from the stream the
// frames due then. Small differences (the device's clock against this computer's) are taken
// up one frame in a block at a time, which no one hears; a larger one (a stalled machine, a
// new stream) by skipping or waiting at once.
//
// The device: "auto" is the sound server's default sink (else ALSA's "default"), "pulse/NAME"
// that sink of the sound server, "alsa/NAME" that ALSA device. A device that cannot be opened
// is tried again every second.
class LocalZoneOutput
{
public:
    static constexpr int kRate = 48000;
    static constexpr int kFrameBytes = 4;
    static constexpr int kBlockFrames = kRate / 100;
    // What the device holds ahead of what it plays: short, so that its latency is steady.
    static constexpr int kDeviceBufferMs = 50;
    // Within this the device is taken to be on time; beyond it, one frame a block is
    // skipped or repeated; beyond kJumpMs the stream jumps.
    static constexpr double kToleranceMs = 1.0;
    static constexpr double kJumpMs = 20.0;
    static constexpr int kRetryMs = 1000;

    LocalZoneOutput();
    ~LocalZoneOutput();
    LocalZoneOutput(const LocalZoneOutput&) = delete;
    LocalZoneOutput& operator=(const LocalZoneOutput&) = delete;

    // The player's name of the device ("auto", "pulse/…", "alsa/…"); takes effect at once.
    void setDevice(const QString& device);
    // How long after the feed sends a frame the rooms hear it.
    void setDelayMs(int ms) { m_delayMs = ms; }
    // On: the device is opened and plays the stream; off: it is let go, what was held dropped.
    void setActive(bool on);
    bool isActive() const { return m_thread.joinable(); }
    // The device is open and being written to.
    bool isOpen() const { return m_open.load(); }

    // From the feed's thread: the next bytes of the zone's stream, whose first frame is sent
    // to the server at `sentNs` (CLOCK_MONOTONIC). Never blocks.
    void push(const char* data, qsizetype bytes, qint64 sentNs);

    // Frames skipped and repeated to keep in step, and blocks written, since activation.
    qint64 correctedFrames() const { return m_corrected.load(); }
    qint64 blocksWritten() const { return m_blocks.load(); }

    // What the blocks are written to: the sound server or ALSA.
    class Device;

private:
    struct Chunk
    {
        qint64 dueNs = 0; // when its first frame is heard in the rooms
        std::vector<char> bytes;
        size_t offset = 0;
    };

    void start();
    void stop();
    void run(std::string device);
    // Fills one block with the frames due from `heardNs` on (silence where there are none).
    void fill(char* block, qint64 heardNs);
    // Drops `frames` frames from the front of the queue; guarded by m_mutex.
    void dropFrames(qint64 frames);
    qint64 headDueNs() const;

    QString m_device = QStringLiteral("auto");
    std::atomic<int> m_delayMs{1000};
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_open{false};
    std::atomic<bool> m_accepting{false};
    std::atomic<qint64> m_corrected{0};
    std::atomic<qint64> m_blocks{0};
    mutable std::mutex m_mutex; // guards m_queue, m_queuedBytes
    std::deque<Chunk> m_queue;
    size_t m_queuedBytes = 0;
    std::thread m_thread;
};
