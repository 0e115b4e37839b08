#include "cwmpplayer4.h"

#include <QFileInfo>
#include <QMetaObject>

#include "systemvolume.h"

#include <mpv/client.h>

#include <clocale>

namespace {

// An item that is opening or buffering has no position yet but counts as being played.
constexpr double kOpeningPosition = 0.001;

// WMP's play states, which callers may print or compare.
constexpr int kStatePaused = 2;
constexpr int kStatePlaying = 3;
constexpr int kStateTransitioning = 9;

void setOption(mpv_handle* mpv, const char* name, const char* value)
{
    // Options this build of libmpv does not know (osc without Lua, for one) are simply left.
    mpv_set_option_string(mpv, name, value);
}

} // namespace

CWMPPlayer4::CWMPPlayer4(const PlayerOptions& options, QObject* parent)
    : QObject(parent), m_options(options)
{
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
        {"gapless-audio", "no"},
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
        setOption(m_mpv, "ao", "null");
        setOption(m_mpv, "vo", "null");
        break;
    case PlayerBackend::SoundServer:
        setOption(m_mpv, "ao", "pulse");
        setOption(m_mpv, "vo", "null");
        break;
    case PlayerBackend::Video:
        // A machine without a working output still plays the rest of the item: a failing
        // output would otherwise fail the whole file. The picture goes nowhere until the
        // video area has a render context for it (see setVideoOutput).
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
    m_open = false;
    ++m_loadTag;
    m_currentEntry = -1;
    m_timePos = 0.0;
    m_duration = 0.0;
    emit stateChanged();
}

void CWMPPlayer4::setAutoStart(bool on)
{
    m_autoStart = on;
}

void CWMPPlayer4::setURL(const QString& url)
{
    // A folder is not media: mpv would play the files inside it as a list of its own.
    if (url.isEmpty() || !m_mpv || QFileInfo(url).isDir()) {
        close();
        return;
    }
    int pause = m_autoStart ? 0 : 1;
    mpv_set_property_async(m_mpv, 0, "pause", MPV_FORMAT_FLAG, &pause);
    const QByteArray target = url.toUtf8();
    const char* const load[] = {"loadfile", target.constData(), "replace", nullptr};
    ++m_loadTag;
    command(load, m_loadTag);
    m_open = true;
    m_currentEntry = -1;
    m_timePos = 0.0;
    m_duration = 0.0;
    emit stateChanged();
}

double CWMPPlayer4::currentPosition() const
{
    if (!m_open)
        return 0.0;
    return m_timePos > 0.0 ? m_timePos : kOpeningPosition;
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
    mpv_set_property_async(m_mpv, 0, "pause", MPV_FORMAT_FLAG, &flag);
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
