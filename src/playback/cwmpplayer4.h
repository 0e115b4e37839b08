#pragma once

#include "mediaplayer.h"
#include "playerbackend.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

struct mpv_handle;
struct mpv_event;

// The embedded media player on libmpv. All mpv calls from the user-interface thread are
// asynchronous; the state the callers read (position, pause, duration) is kept from observed
// properties and events, so no read ever waits for the player's core.
class CWMPPlayer4 final : public QObject, public MediaPlayer
{
    Q_OBJECT
public:
    explicit CWMPPlayer4(const PlayerOptions& options = {}, QObject* parent = nullptr);
    ~CWMPPlayer4() override;

    bool isValid() const { return m_mpv != nullptr; }
    PlayerBackend backend() const { return m_options.backend; }

    void close() override;
    void setAutoStart(bool on) override;
    void open(const QString& url, double startSecs) override;
    // Local files only, and only on the local output: the broadcast counts its items apart.
    void queueNext(const QString& url) override;
    double currentPosition() const override;
    double heardPosition() const override;
    QString failureReason() const override { return m_failure; }
    int playState() const override;
    bool tellsHeard() const override { return true; }

    // The player's own transport controls.
    bool isOpen() const { return m_open; }
    bool isPaused() const { return m_paused; }
    double duration() const { return m_duration; }
    void setPaused(bool paused) override;
    void seek(double secs);

    // True while the open item has a video track selected, so a picture is to be shown.
    bool hasVideo() const { return m_open && m_videoTrack > 0; }
    // Sends the picture to the render context attached to handle() (true), or nowhere. Turning
    // it off waits until the output has let go of the render context, so the context may be
    // freed right after.
    void setVideoOutput(bool toRenderContext);

    // Asked at every item where its sound goes; without one, the backend's own output. The
    // cut handler is told when an item is stopped or replaced before its end, so that a
    // route that buffers sound (the broadcast feed) drops what it holds of it.
    void setRouteProvider(std::function<AudioRoute()> provider, std::function<void()> cut = {});
    // The open item goes on where it is, through the route the provider gives now (a
    // broadcast that went away: the rest is played on the local device).
    void rerouteCurrent();
    // For an item whose sound goes to a file (the broadcast feed): the seconds of it the
    // listeners have been sent, -1 when unknown. Makes heardPosition() exact there.
    void setHeardSecsProvider(std::function<double()> provider)
    {
        m_heardSecs = std::move(provider);
    }
    const AudioRoute& currentRoute() const { return m_route; }
    // mpv's audio devices as (name, description), the default one ("auto") first.
    QList<std::pair<QString, QString>> audioDevices() const;

    // For the video widget, which attaches mpv's render API to this handle.
    mpv_handle* handle() const { return m_mpv; }

signals:
    // Emitted first thing in the destructor, while the core still exists.
    void aboutToTerminate();
    void stateChanged();
    void positionChanged(double secs);
    void videoChanged();

private:
    enum Observed : std::uint64_t
    {
        TimePos = 1,
        Pause,
        Duration,
        VideoTrack
    };

    // Replies to a queued item's load carry the item's tag with this bit.
    static constexpr std::uint64_t kQueueTag = std::uint64_t(1) << 62;

    void applyOptions();
    void drainEvents();
    void handleEvent(const mpv_event& event);
    void command(const char* const* args, std::uint64_t tag = 0);
    void load(const QString& url, double startSecs);
    void giveUp(std::uint64_t tag, QString reason);
    void probeThen(const QString& path, std::function<void(LocalPathKind)> then);
    void onProbed(std::uint64_t tag, LocalPathKind kind, const QString& url, double startSecs);
    void onQueueProbed(std::uint64_t tag, LocalPathKind kind, const QString& url);
    void appendQueued();
    enum class QueuedEnd
    {
        Dropped,
        Followed // the queued item is the open one now
    };
    void dropQueued(QueuedEnd how = QueuedEnd::Dropped);
    void followerStarted();
    void setGapless(bool on);
    void finishItem(bool failed, const QString& reason = {});
    // A position report of the open item: its sound goes out once the position moves.
    void positionReported();
    void tellHeard();
    // The open item is watched while it plays: when no position comes for the bound of the
    // network timeout (a file whose reads hang after its first bytes), it is given up.
    void watchProgress();
    void onStalled();
    // Nothing is open any more: no position, no length, no item's events awaited.
    void markClosed();
    static QString mpvFailureText(int error);
    void applyRoute();

    PlayerOptions m_options;
    mpv_handle* m_mpv = nullptr;
    std::atomic<bool> m_drainQueued{false};
    struct ProbeChannel;
    std::shared_ptr<ProbeChannel> m_probes;

    bool m_autoStart = true;
    bool m_open = false; // an item has been handed over and has not ended yet
    bool m_loadSent = false;
    QString m_failure; // the open item went to the core (a local path after its probe)
    // Each load is tagged; the core answers with the playlist entry it made, and only the
    // end of that entry closes the item, not the late end of one it replaced.
    std::uint64_t m_loadTag = 1;
    std::int64_t m_currentEntry = -1;
    bool m_entryStarted = false;     // the core has begun m_currentEntry: its reports count
    std::int64_t m_lastStarted = -1; // the entry the core began last
    QString m_queuedUrl;             // queued behind the open item, or empty
    std::int64_t m_queuedEntry = -1; // its playlist entry, once the core has answered
    bool m_queueProbed = false;      // probed, waiting for the open item's load to be sent
    bool m_queueSent = false;        // appended to the core's playlist
    bool m_gapless = false;          // gapless-audio as the core was last told
    bool m_keepGapless = false;      // on until the item that followed has begun
    bool m_heardTold = false;        // the open item's sound has gone out and was told
    double m_firstPos = -1.0;        // the first position the current entry reported, or -1
    double m_timePos = 0.0;
    QElapsedTimer m_timePosAt; // when m_timePos was told
    double m_duration = 0.0;
    bool m_paused = false;
    bool m_pauseAsked = false; // what the core was last told, ahead of its report
    QTimer m_stallWatch;
    std::int64_t m_videoTrack = 0;

    std::function<AudioRoute()> m_routeProvider;
    std::function<void()> m_cut;
    std::function<double()> m_heardSecs;
    double m_loadStartSecs = 0.0; // where the current item's last load began
    AudioRoute m_route;           // what the core was last told
    QString m_url;                // the open item, for a reroute
    QByteArray m_localAo;         // the backend's own audio output list
    QByteArray m_formats[3];      // audio-format, -samplerate, -channels as mpv started with them
};
