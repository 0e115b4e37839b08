#include "cwmpplayer4.h"

#include <QFile>
#include <QMetaObject>
#include <QTimer>
#include <QUrl>

#include "systemvolume.h"

#include <mpv/client.h>

#include <clocale>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// An item that is opening or buffering has no position yet but counts as being played.
constexpr double kOpeningPosition = 0.001;
// The longest time between two position reports of a playing item that is counted on.
constexpr double kReportGap = 0.1;

// WMP's play states, which callers may print or compare.
constexpr int kStatePaused = 2;
constexpr int kStatePlaying = 3;
constexpr int kStateTransitioning = 9;

void setOption(mpv_handle* mpv, const char* name, const char* value)
{
    // Options this build of libmpv does not know (osc without Lua, for one) are simply left.
    mpv_set_option_string(mpv, name, value);
}

// A line is a local path unless it names a scheme; file:// URLs are local paths too.
bool localPathOf(const QString& url, QString& path)
{
    if (url.startsWith(u"file://", Qt::CaseInsensitive)) {
        path = QUrl(url).toLocalFile();
        return true;
    }
    if (url.contains(u"://"))
        return false;
    path = url;
    return true;
}

} // namespace

LocalPathKind probeLocalPath(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st
    {
    };
    if (::stat(name.constData(), &st) != 0)
        return LocalPathKind::Missing;
    if (S_ISDIR(st.st_mode))
        return LocalPathKind::Directory;
    // The player's core would wait without end in an open or a read that never returns (a
    // FIFO nobody writes, a share that answers the lookup but not the data): both are tried
    // here first, on the probe's own thread, where the bound of the caller gives up on them.
    // A FIFO or a device is only opened, so that nothing of its stream is taken away.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return LocalPathKind::Other; // the core says why it cannot be played
    if (S_ISREG(st.st_mode)) {
        char first[4096];
        [[maybe_unused]] const ssize_t got = ::pread(fd, first, sizeof first, 0);
    }
    ::close(fd);
    return LocalPathKind::Other;
}

// The way back from a probe thread: the player clears it when it goes, so that a probe that
// answers late (or never) touches nothing.
struct CWMPPlayer4::ProbeChannel
{
    std::mutex mutex;
    CWMPPlayer4* player = nullptr;
};

CWMPPlayer4::CWMPPlayer4(const PlayerOptions& options, QObject* parent)
    : QObject(parent), m_options(options), m_probes(std::make_shared<ProbeChannel>())
{
    m_probes->player = this;
    if (!m_options.probe)
        m_options.probe = probeLocalPath;
    m_stallWatch.setSingleShot(true);
    m_stallWatch.setTimerType(Qt::PreciseTimer);
    m_stallWatch.setInterval(static_cast<int>(m_options.networkTimeoutSecs * 1000));
    connect(&m_stallWatch, &QTimer::timeout, this, &CWMPPlayer4::onStalled);
    // libmpv refuses to start unless numbers are formatted the C way.
    std::setlocale(LC_NUMERIC, "C");
    // The audio output may fall back to ALSA, whose failures would otherwise be printed.
    SilenceAlsaMessages();
    m_mpv = mpv_create();
    if (!m_mpv)
        return;
    applyOptions();
    if (mpv_initialize(m_mpv) < 0) {
        mpv_terminate_destroy(m_mpv);
        m_mpv = nullptr;
        return;
    }
    static const char* const formats[] = {"audio-format", "audio-samplerate", "audio-channels"};
    for (int i = 0; i < 3; ++i) {
        char* value = mpv_get_property_string(m_mpv, formats[i]);
        m_formats[i] = value ? QByteArray(value) : QByteArray();
        mpv_free(value);
    }
    mpv_observe_property(m_mpv, TimePos, "time-pos", MPV_FORMAT_DOUBLE);
    mpv_observe_property(m_mpv, Pause, "pause", MPV_FORMAT_FLAG);
    mpv_observe_property(m_mpv, Duration, "duration", MPV_FORMAT_DOUBLE);
    mpv_observe_property(m_mpv, VideoTrack, "vid", MPV_FORMAT_INT64);
    // The callback runs on one of mpv's threads: it only queues the draining to ours, once.
    mpv_set_wakeup_callback(
        m_mpv,
        [](void* self) {
            auto* player = static_cast<CWMPPlayer4*>(self);
            if (!player->m_drainQueued.exchange(true))
                QMetaObject::invokeMethod(player, &CWMPPlayer4::drainEvents, Qt::QueuedConnection);
        },
        this);
}

CWMPPlayer4::~CWMPPlayer4()
{
    emit aboutToTerminate();
    {
        const std::lock_guard lock(m_probes->mutex);
        m_probes->player = nullptr;
    }
    if (m_mpv) {
        mpv_set_wakeup_callback(m_mpv, nullptr, nullptr);
        mpv_terminate_destroy(m_mpv);
    }
}

void CWMPPlayer4::applyOptions()
{
    // A playlist line is only ever opened as media: no user configuration, no scripts, no
    // download helpers, no key bindings or terminal of mpv's own.
    static const char* const safe[][2] = {
        {"config", "no"},
        {"ytdl", "no"},
        {"load-scripts", "no"},
        {"input-default-bindings", "no"},
        {"input-vo-keyboard", "no"},
        {"terminal", "no"},
        {"osc", "no"},
        {"load-stats-overlay", "no"},
        {"load-osd-console", "no"},
        {"load-auto-profiles", "no"},
        {"audio-display", "no"},
        // An item ends once its sound has been played out, unless one is queued behind it
        // (see setGapless).
        {"gapless-audio", "no"},
        {"prefetch-playlist", "yes"},
        {"idle", "yes"},
        {"keep-open", "no"},
        {"force-window", "no"},
        {"audio-client-name", "tavolet"},
    };
    for (const auto& option : safe)
        setOption(m_mpv, option[0], option[1]);
    const QByteArray timeout = QByteArray::number(m_options.networkTimeoutSecs, 'f', 3);
    setOption(m_mpv, "network-timeout", timeout.constData());

    switch (m_options.backend) {
    case PlayerBackend::NoOutput:
        m_localAo = "null";
        setOption(m_mpv, "ao", "null");
        setOption(m_mpv, "vo", "null");
        break;
    case PlayerBackend::SoundServer:
        m_localAo = "pulse";
        setOption(m_mpv, "ao", "pulse");
        setOption(m_mpv, "vo", "null");
        break;
    case PlayerBackend::Video:
        // A machine without a working output still plays the rest of the item: a failing
        // output would otherwise fail the whole file. The picture goes nowhere until the
        // video area has a render context for it (see setVideoOutput).
        m_localAo = "pulse,alsa,null";
        setOption(m_mpv, "ao", "pulse,alsa,null");
        setOption(m_mpv, "vo", "null");
        setOption(m_mpv, "hwdec", "no");
        break;
    }
}

void CWMPPlayer4::command(const char* const* args, std::uint64_t tag)
{
    if (m_mpv)
        mpv_command_async(m_mpv, tag, const_cast<const char**>(args));
}

void CWMPPlayer4::close()
{
    static const char* const stop[] = {"stop", nullptr};
    command(stop);
    if (m_open && m_cut)
        m_cut();
    markClosed();
}

void CWMPPlayer4::markClosed()
{
    m_open = false;
    m_loadSent = false;
    m_stallWatch.stop();
    ++m_loadTag;
    m_currentEntry = -1;
    m_entryStarted = false;
    m_heardTold = false;
    m_firstPos = -1.0;
    dropQueued();
    m_timePos = 0.0;
    m_duration = 0.0;
    emit stateChanged();
}

void CWMPPlayer4::setAutoStart(bool on)
{
    m_autoStart = on;
}

void CWMPPlayer4::open(const QString& url, double startSecs)
{
    if (!m_mpv) {
        close();
        return;
    }
    if (m_open && m_cut)
        m_cut();
    ++m_loadTag;
    m_open = true;
    m_loadSent = false;
    m_currentEntry = -1;
    m_entryStarted = false;
    m_heardTold = false;
    m_firstPos = -1.0;
    dropQueued();
    m_timePos = 0.0;
    m_duration = 0.0;
    emit stateChanged();
    const std::uint64_t tag = m_loadTag;
    QString path;
    if (url.isEmpty()) {
        giveUp(tag, QStringLiteral("播放列表中的这一行是空的"));
        return;
    }
    if (!localPathOf(url, path)) {
        load(url, startSecs);
        return;
    }
    // A folder is not media (mpv would play the files inside it as a list of its own), and
    // a path on a hung mount must not hold up this thread: stat runs on a thread of its own.
    probeThen(path, [this, tag, url, startSecs](LocalPathKind kind) {
        onProbed(tag, kind, url, startSecs);
    });
    QTimer::singleShot(static_cast<int>(m_options.networkTimeoutSecs * 1000), this, [this, tag] {
        giveUp(tag, QStringLiteral("%1 秒内打不开这个文件（所在的网络文件夹可能没有响应）")
                        .arg(m_options.networkTimeoutSecs));
    });
}

void CWMPPlayer4::dropQueued(QueuedEnd how)
{
    m_queuedUrl.clear();
    m_queuedEntry = -1;
    m_queueProbed = false;
    m_queueSent = false;
    // The item that followed is still being set up on the output kept open for it: the core
    // decides there whether it keeps that output, and reads gapless-audio then. Turned off
    // before, it would close the output and open a new one (a gap, the first milliseconds
    // lost). So it stays on until the item has begun (see followerStarted).
    m_keepGapless = how == QueuedEnd::Followed;
    if (!m_keepGapless)
        setGapless(false);
}

void CWMPPlayer4::followerStarted()
{
    if (!std::exchange(m_keepGapless, false))
        return;
    // Kept on if the item after it is in the core's playlist already.
    setGapless(m_queueSent);
}

// With an item queued the output stays open across the end of the one before and the next
// follows without a gap when it has the same audio format (another format gets an output of
// its own). Without one, the end waits until the sound has been played out, so that nothing
// after it (a stop, the next line opened) cuts its last tenths of a second.
void CWMPPlayer4::setGapless(bool on)
{
    if (!m_mpv || on == m_gapless)
        return;
    m_gapless = on;
    const char* value = on ? "weak" : "no";
    mpv_set_property_async(m_mpv, 0, "gapless-audio", MPV_FORMAT_STRING, &value);
}

void CWMPPlayer4::queueNext(const QString& url)
{
    QString path;
    QString openPath;
    if (!m_mpv || !m_open || !m_queuedUrl.isEmpty() || !m_route.pcmPath.isEmpty() ||
        !localPathOf(url, path) || !localPathOf(m_url, openPath))
        return;
    m_queuedUrl = url;
    // Probed first like any line, so that the core never waits in its open.
    const std::uint64_t tag = m_loadTag;
    probeThen(path, [this, tag, url](LocalPathKind kind) { onQueueProbed(tag, kind, url); });
}

// The probe runs on a thread of its own; its answer is handed to `then` on this player's
// thread, and dropped when the player has gone by then (the probe may answer late, or never).
void CWMPPlayer4::probeThen(const QString& path, std::function<void(LocalPathKind)> then)
{
    std::weak_ptr<ProbeChannel> channel = m_probes;
    std::thread([channel, probe = m_options.probe, path, then = std::move(then)] {
        const LocalPathKind kind = probe(path);
        const std::shared_ptr<ProbeChannel> ch = channel.lock();
        if (!ch)
            return;
        const std::lock_guard lock(ch->mutex);
        if (ch->player)
            QMetaObject::invokeMethod(
                ch->player, [then, kind] { then(kind); }, Qt::QueuedConnection);
    }).detach();
}

void CWMPPlayer4::onQueueProbed(std::uint64_t tag, LocalPathKind kind, const QString& url)
{
    if (tag != m_loadTag || !m_open || m_queuedUrl != url || m_queuedEntry != -1)
        return;
    if (kind != LocalPathKind::Other || !m_route.pcmPath.isEmpty()) {
        // Left to the caller, which opens it as usual when the open item ends.
        return;
    }
    // The open item's own probe may answer later: its load replaces the core's playlist, so
    // the queued item is appended after that load, never before it.
    m_queueProbed = true;
    if (m_loadSent)
        appendQueued();
}

void CWMPPlayer4::appendQueued()
{
    if (!m_queueProbed || m_queuedUrl.isEmpty() || !m_route.pcmPath.isEmpty())
        return;
    m_queueProbed = false;
    m_queueSent = true;
    setGapless(true);
    const QByteArray target = m_queuedUrl.toUtf8();
    const char* const append[] = {"loadfile", target.constData(), "append", nullptr};
    command(append, kQueueTag | m_loadTag);
}

void CWMPPlayer4::onProbed(std::uint64_t tag, LocalPathKind kind, const QString& url,
                           double startSecs)
{
    if (tag != m_loadTag || !m_open || m_currentEntry != -1 || m_loadSent)
        return;
    if (kind != LocalPathKind::Other) {
        giveUp(tag, kind == LocalPathKind::Missing
                        ? QStringLiteral("文件不存在")
                        : QStringLiteral("这是一个文件夹，不是媒体文件"));
        return;
    }
    load(url, startSecs);
}

void CWMPPlayer4::load(const QString& url, double startSecs)
{
    m_url = url;
    m_loadStartSecs = qMax(0.0, startSecs);
    applyRoute();
    int pause = m_autoStart ? 0 : 1;
    m_pauseAsked = !m_autoStart;
    mpv_set_property_async(m_mpv, 0, "pause", MPV_FORMAT_FLAG, &pause);
    const QByteArray target = url.toUtf8();
    const QByteArray options =
        startSecs > 0.0 ? "start=" + QByteArray::number(startSecs, 'f', 3) : QByteArray();
    const char* const withStart[] = {"loadfile", target.constData(), "replace", options.constData(),
                                     nullptr};
    const char* const plain[] = {"loadfile", target.constData(), "replace", nullptr};
    m_loadSent = true;
    command(options.isEmpty() ? plain : withStart, m_loadTag);
    appendQueued();
    watchProgress();
}

void CWMPPlayer4::watchProgress()
{
    if (m_open && m_loadSent && !m_pauseAsked)
        m_stallWatch.start();
    else
        m_stallWatch.stop();
}

// Nothing came of the open item for the whole bound while it was to play: its reads hang
// (a share that stopped answering, a FIFO whose writer stopped), so the core would wait
// without end. It is stopped there (a read the core can break off) and ends as failed.
void CWMPPlayer4::onStalled()
{
    if (!m_open || !m_loadSent || m_pauseAsked)
        return;
    static const char* const stop[] = {"stop", nullptr};
    command(stop);
    finishItem(true,
               QStringLiteral("%1 秒内没有读到数据（所在的网络文件夹、管道或网络地址可能没有响应）")
                   .arg(m_options.networkTimeoutSecs));
}

// The item handed over with tag cannot be played: it ends as failed, once.
void CWMPPlayer4::giveUp(std::uint64_t tag, QString reason)
{
    if (tag != m_loadTag || !m_open)
        return;
    QMetaObject::invokeMethod(
        this,
        [this, tag, reason] {
            if (tag != m_loadTag || !m_open || (m_loadSent && m_currentEntry != -1))
                return;
            if (m_loadSent) {
                static const char* const stop[] = {"stop", nullptr};
                command(stop);
            }
            finishItem(true, reason);
        },
        Qt::QueuedConnection);
}

QString CWMPPlayer4::mpvFailureText(int error)
{
    switch (error) {
    case MPV_ERROR_LOADING_FAILED:
        return QStringLiteral("打不开（文件损坏、不是媒体文件，或网络地址无法连接）");
    case MPV_ERROR_UNKNOWN_FORMAT:
        return QStringLiteral("不是能播放的媒体格式");
    case MPV_ERROR_NOTHING_TO_PLAY:
        return QStringLiteral("里面没有可以播放的声音或图像");
    case MPV_ERROR_AO_INIT_FAILED:
        return QStringLiteral("无法打开声音输出");
    case MPV_ERROR_VO_INIT_FAILED:
        return QStringLiteral("无法打开视频输出");
    default:
        return QString::fromUtf8(mpv_error_string(error));
    }
}

// The first report of an entry comes once it is decoded, also while it is held paused; the
// position moves from there only while its sound is being played out. While paused, each
// report is where it starts from.
void CWMPPlayer4::positionReported()
{
    watchProgress();
    if (!m_open || m_heardTold || m_timePos <= 0.0)
        return;
    if (m_firstPos < 0.0 || m_pauseAsked || m_paused)
        m_firstPos = m_timePos;
    else if (m_timePos > m_firstPos)
        tellHeard();
}

void CWMPPlayer4::tellHeard()
{
    if (m_heardTold)
        return;
    m_heardTold = true;
    itemHeard();
}

void CWMPPlayer4::finishItem(bool failed, const QString& reason)
{
    m_failure = failed ? reason : QString();
    markClosed();
    itemEnded(failed ? ItemEnd::Failed : ItemEnd::Finished);
}

double CWMPPlayer4::currentPosition() const
{
    if (!m_open)
        return 0.0;
    if (m_timePos <= 0.0)
        return kOpeningPosition;
    // The core tells the position every few tens of milliseconds; in between the item plays
    // on, so that a resume goes on where the listener stopped hearing it, not where the last
    // report was. A report that stays away (a stalled stream) is not counted past.
    if (m_paused || !m_timePosAt.isValid())
        return m_timePos;
    const double since = qMin(static_cast<double>(m_timePosAt.nsecsElapsed()) / 1e9, kReportGap);
    return m_duration > 0.0 ? qMin(m_timePos + since, m_duration) : m_timePos + since;
}

double CWMPPlayer4::heardPosition() const
{
    const double position = currentPosition();
    if (position <= 0.0 || m_route.pcmPath.isEmpty() || !m_heardSecs)
        return position;
    const double heard = m_heardSecs();
    return heard < 0 ? position : qMax(kOpeningPosition, m_loadStartSecs + heard);
}

int CWMPPlayer4::playState() const
{
    if (!m_open)
        return 0;
    if (m_timePos <= 0.0)
        return kStateTransitioning;
    return m_paused ? kStatePaused : kStatePlaying;
}

void CWMPPlayer4::setPaused(bool paused)
{
    if (!m_mpv || !m_open)
        return;
    int flag = paused ? 1 : 0;
    m_pauseAsked = paused;
    mpv_set_property_async(m_mpv, 0, "pause", MPV_FORMAT_FLAG, &flag);
    watchProgress();
}

void CWMPPlayer4::seek(double secs)
{
    if (!m_open)
        return;
    const QByteArray target = QByteArray::number(qMax(0.0, secs), 'f', 3);
    const char* const args[] = {"seek", target.constData(), "absolute", nullptr};
    command(args);
}

void CWMPPlayer4::setVideoOutput(bool toRenderContext)
{
    if (!m_mpv || m_options.backend != PlayerBackend::Video)
        return;
    // Changing the output while an item plays re-creates it for the running video track.
    // Turning it on need not wait; turning it off must, since the render context goes next.
    if (toRenderContext) {
        const char* value = "libmpv,null";
        mpv_set_property_async(m_mpv, 0, "vo", MPV_FORMAT_STRING, &value);
    } else {
        mpv_set_property_string(m_mpv, "vo", "null");
    }
}

void CWMPPlayer4::setRouteProvider(std::function<AudioRoute()> provider, std::function<void()> cut)
{
    m_routeProvider = std::move(provider);
    m_cut = std::move(cut);
}

// Tells the core where the next item's sound goes, before it is loaded. The requests are
// queued in order with the load that follows, and a change of the output's options makes
// the core open its output anew, so the change takes effect with that item. (A queued item
// follows on the output of the one before; nothing is queued for the broadcast.)
void CWMPPlayer4::applyRoute()
{
    if (!m_mpv || !m_routeProvider)
        return;
    const AudioRoute route = m_routeProvider();
    if (route == m_route)
        return;
    const auto set = [this](const char* name, const QByteArray& value) {
        const char* text = value.constData();
        mpv_set_property_async(m_mpv, 0, name, MPV_FORMAT_STRING, &text);
    };
    if (!route.pcmPath.isEmpty()) {
        // The feed expects exactly this format; a short output buffer keeps what a replaced
        // item leaves in flight short.
        set("ao-pcm-file", route.pcmPath);
        set("ao-pcm-waveheader", "no");
        set("audio-format", "s16");
        set("audio-samplerate", "48000");
        set("audio-channels", "stereo");
        set("audio-buffer", "0.05");
        set("ao", "pcm");
    } else {
        static const char* const formats[] = {"audio-format", "audio-samplerate", "audio-channels"};
        for (int i = 0; i < 3; ++i)
            if (!m_formats[i].isNull())
                set(formats[i], m_formats[i]);
        set("audio-buffer", "0.2");
        set("audio-device", route.device.isEmpty() ? QByteArray("auto") : route.device);
        set("ao", m_localAo);
    }
    m_route = route;
}

void CWMPPlayer4::rerouteCurrent()
{
    if (!m_mpv || !m_routeProvider || !m_open || !m_loadSent || m_currentEntry == -1)
        return;
    if (m_routeProvider() == m_route)
        return;
    // The entry now playing ends as replaced, which closes nothing: only the end of the new
    // entry, which the reply of this load names, closes the item.
    const bool seekable =
        !m_url.contains(u"://") || m_url.startsWith(u"file://", Qt::CaseInsensitive);
    const double at = seekable ? m_timePos : 0.0;
    if (m_cut)
        m_cut();
    ++m_loadTag;
    m_currentEntry = -1;
    m_entryStarted = false;
    m_firstPos = -1.0;
    dropQueued();
    load(m_url, at);
}

QList<std::pair<QString, QString>> CWMPPlayer4::audioDevices() const
{
    QList<std::pair<QString, QString>> devices;
    mpv_node node{};
    if (!m_mpv || mpv_get_property(m_mpv, "audio-device-list", MPV_FORMAT_NODE, &node) < 0)
        return devices;
    if (node.format == MPV_FORMAT_NODE_ARRAY) {
        for (int i = 0; i < node.u.list->num; ++i) {
            const mpv_node& entry = node.u.list->values[i];
            if (entry.format != MPV_FORMAT_NODE_MAP)
                continue;
            QString name;
            QString description;
            for (int k = 0; k < entry.u.list->num; ++k) {
                const mpv_node& value = entry.u.list->values[k];
                if (value.format != MPV_FORMAT_STRING)
                    continue;
                if (std::strcmp(entry.u.list->keys[k], "name") == 0)
                    name = QString::fromUtf8(value.u.string);
                else if (std::strcmp(entry.u.list->keys[k], "description") == 0)
                    description = QString::fromUtf8(value.u.string);
            }
            if (!name.isEmpty())
                devices.append({name, description});
        }
    }
    mpv_free_node_contents(&node);
    return devices;
}
