#pragma once

#include "announcement.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

struct pa_threaded_mainloop;
struct pa_context;
struct pa_stream;

// The live voice (实时喊话): a PulseAudio source (a microphone, a line input) captured on a
// thread of its own (libpulse's threaded main loop) in 10 ms fragments, and handed on as it
// comes, 48 kHz 16-bit stereo, to where the announcement goes: a FIFO of the broadcast feed
// (written without waiting: a fragment the feed has no room for is dropped, so the voice is
// never late by more than the FIFO holds), and/or a playback stream on a sink of the same
// server with a short buffer (as PulseAudio's own loopback does). With no target it only
// measures the level, for the meter before one speaks.
//
// The capture does not follow the source elsewhere: when the source goes away (a USB
// microphone pulled, the server gone) the stream ends and `lost` is called, once, on the
// capture's thread.
class LiveVoice final : public LiveSound
{
public:
    static constexpr int kRate = 48000;
    static constexpr int kChannels = 2;
    static constexpr int kFragmentMs = 10;
    // The playback stream's target latency on a local sink.
    static constexpr int kPlaybackMs = 30;
    // More than this waiting to be played: fragments are dropped until it is back near the
    // target.
    static constexpr int kMostBehindMs = 60;

    struct Source
    {
        QString name;
        QString description;
    };
    struct Sources
    {
        QList<Source> list; // the inputs, monitors of sinks left out
        QString defaultName;
        QString error; // the server could not be asked
    };
    // The server's inputs now (bounded by timeoutMs).
    static Sources sources(int timeoutMs = 2000);

    struct Target
    {
        QByteArray fifo; // the feed's FIFO for this announcement; empty: none
        QByteArray sink; // a sink to play on ("@DEFAULT_SINK@"); empty: none
    };
    using LostHandler = std::function<void(const QString& why)>;

    // Null with the reason when the source cannot be captured.
    static std::unique_ptr<LiveVoice> start(const QString& source, Target target, LostHandler lost,
                                            QString* error);
    ~LiveVoice() override;
    LiveVoice(const LiveVoice&) = delete;
    LiveVoice& operator=(const LiveVoice&) = delete;

    // 0..1: the loudest sample of the last fragments, falling off over some 300 ms.
    float level() const override { return m_level.load(); }
    const QString& sourceName() const { return m_source; }
    // What the sound server says the voice is behind: the capture's latency plus the
    // playback's (ms); -1 when it has not said yet.
    double reportedLatencyMs() const;
    // Fragments a full FIFO or playback buffer had no room for.
    qint64 dropped() const { return m_dropped.load(); }

private:
    LiveVoice() = default;
    bool open(QString* error);
    void close();
    void onRead(size_t bytes);
    void onStreamState(pa_stream* s);
    void onContextState();
    void reportLost(const QString& why);

    static void contextStateCb(pa_context* c, void* self);
    static void streamStateCb(pa_stream* s, void* self);
    static void readCb(pa_stream* s, size_t bytes, void* self);

    QString m_source;
    Target m_target;
    LostHandler m_lost;
    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    pa_stream* m_record = nullptr;
    pa_stream* m_play = nullptr;
    int m_fifo = -1;
    bool m_closing = false; // under the loop's lock
    bool m_lostReported = false;
    bool m_catchingUp = false; // on the loop's thread
    bool m_skip = false;
    std::atomic<float> m_level{0.0f};
    std::atomic<qint64> m_dropped{0};
};
