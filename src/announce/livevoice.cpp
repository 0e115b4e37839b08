#include "livevoice.h"

#include <pulse/pulseaudio.h>

#include <QElapsedTimer>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>

#include <climits>
#include <fcntl.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr char kAppName[] = "Mirelu多媒体定时播放系统";
constexpr size_t kFrameBytes = sizeof(qint16) * LiveVoice::kChannels;
constexpr size_t kFragmentBytes = LiveVoice::kRate / 1000 * LiveVoice::kFragmentMs * kFrameBytes;
// The FIFO to the feed: a little more than the feed reads in one of its 10 ms steps, a few
// times over, so that the voice is never more than this much behind.
constexpr int kFifoBytes = 16384;
constexpr int kConnectMs = 3000;
constexpr size_t kPipePiece = PIPE_BUF / kFrameBytes * kFrameBytes;

pa_sample_spec sampleSpec()
{
    pa_sample_spec spec{};
    spec.format = PA_SAMPLE_S16LE;
    spec.rate = LiveVoice::kRate;
    spec.channels = LiveVoice::kChannels;
    return spec;
}

QString paError(pa_context* c)
{
    return QString::fromUtf8(pa_strerror(c ? pa_context_errno(c) : PA_ERR_CONNECTIONREFUSED));
}

// A context on a main loop of its own, connected or not within the bound.
bool connectContext(pa_threaded_mainloop* loop, pa_context* c, QString* error)
{
    if (pa_context_connect(c, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        if (error)
            *error = u"连接不上声音服务器（%1）"_s.arg(paError(c));
        return false;
    }
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        const pa_context_state_t state = pa_context_get_state(c);
        if (state == PA_CONTEXT_READY)
            return true;
        if (!PA_CONTEXT_IS_GOOD(state) || clock.elapsed() > kConnectMs) {
            if (error)
                *error = u"连接不上声音服务器（%1）"_s.arg(paError(c));
            return false;
        }
        // The loop's thread moves the state on meanwhile.
        pa_threaded_mainloop_unlock(loop);
        ::usleep(5000);
        pa_threaded_mainloop_lock(loop);
    }
}

} // namespace

LiveVoice::Sources LiveVoice::sources(int timeoutMs)
{
    Sources out;
    pa_mainloop* loop = pa_mainloop_new();
    pa_context* c = pa_context_new(pa_mainloop_get_api(loop), kAppName);
    struct Query
    {
        Sources* out;
        bool listed = false;
        bool named = false;
    } q{&out};
    const auto finish = [&] {
        pa_context_disconnect(c);
        pa_context_unref(c);
        pa_mainloop_free(loop);
        return out;
    };
    if (pa_context_connect(c, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        out.error = u"连接不上声音服务器（%1）"_s.arg(paError(c));
        return finish();
    }
    QElapsedTimer clock;
    clock.start();
    bool asked = false;
    while (!(q.listed && q.named)) {
        if (clock.elapsed() > timeoutMs) {
            out.error = u"声音服务器没有回答"_s;
            return finish();
        }
        // Waits for the server's next word, 10 ms at most, so that the bound holds.
        if (pa_mainloop_prepare(loop, 10000) < 0 || pa_mainloop_poll(loop) < 0 ||
            pa_mainloop_dispatch(loop) < 0) {
            out.error = u"声音服务器没有回答"_s;
            return finish();
        }
        const pa_context_state_t state = pa_context_get_state(c);
        if (!PA_CONTEXT_IS_GOOD(state)) {
            out.error = u"连接不上声音服务器（%1）"_s.arg(paError(c));
            return finish();
        }
        if (state != PA_CONTEXT_READY)
            continue;
        if (!asked) {
            asked = true;
            pa_operation_unref(pa_context_get_source_info_list(
                c,
                [](pa_context*, const pa_source_info* info, int eol, void* data) {
                    auto* query = static_cast<Query*>(data);
                    if (eol) {
                        query->listed = true;
                        return;
                    }
                    // A sink's monitor is what this computer plays, not an input.
                    if (info->monitor_of_sink != PA_INVALID_INDEX)
                        return;
                    query->out->list.append(
                        {QString::fromUtf8(info->name), QString::fromUtf8(info->description)});
                },
                &q));
            pa_operation_unref(pa_context_get_server_info(
                c,
                [](pa_context*, const pa_server_info* info, void* data) {
                    auto* query = static_cast<Query*>(data);
                    if (info && info->default_source_name)
                        query->out->defaultName = QString::fromUtf8(info->default_source_name);
                    query->named = true;
                },
                &q));
        }
    }
    return finish();
}

std::unique_ptr<LiveVoice> LiveVoice::start(const QString& source, Target target, LostHandler lost,
                                            QString* error)
{
    std::unique_ptr<LiveVoice> voice(new LiveVoice);
    voice->m_source = source;
    voice->m_target = std::move(target);
    voice->m_lost = std::move(lost);
    if (!voice->open(error))
        return nullptr;
    return voice;
}

bool LiveVoice::open(QString* error)
{
    const auto refuse = [&](const QString& why) {
        if (error)
            *error = why;
        close();
        return false;
    };
    if (m_source.isEmpty())
        return refuse(u"没有选择话筒（输入）"_s);
    if (!m_target.fifo.isEmpty()) {
        // The feed holds the read end open already, so this open does not wait.
        m_fifo = ::open(m_target.fifo.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (m_fifo < 0)
            return refuse(u"无法把喊话送到广播：%1"_s.arg(QString::fromLocal8Bit(strerror(errno))));
        ::fcntl(m_fifo, F_SETPIPE_SZ, kFifoBytes);
        // A feed that has let go of the FIFO makes a write fail, not end the program.
        std::signal(SIGPIPE, SIG_IGN);
    }
    m_loop = pa_threaded_mainloop_new();
    m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), kAppName);
    pa_context_set_state_callback(m_context, &LiveVoice::contextStateCb, this);
    pa_threaded_mainloop_lock(m_loop);
    if (pa_threaded_mainloop_start(m_loop) < 0) {
        pa_threaded_mainloop_unlock(m_loop);
        return refuse(u"无法启动录音线程"_s);
    }
    QString why;
    if (!connectContext(m_loop, m_context, &why)) {
        pa_threaded_mainloop_unlock(m_loop);
        return refuse(why);
    }
    const pa_sample_spec spec = sampleSpec();
    if (!m_target.sink.isEmpty()) {
        m_play = pa_stream_new(m_context, "实时喊话", &spec, nullptr);
        pa_buffer_attr attr{};
        attr.maxlength = uint32_t(-1);
        attr.tlength = uint32_t(pa_usec_to_bytes(kPlaybackMs * PA_USEC_PER_MSEC, &spec));
        attr.prebuf = uint32_t(kFragmentBytes); // plays as soon as the first fragment is in
        attr.minreq = uint32_t(-1);
        attr.fragsize = uint32_t(-1);
        const char* sink = m_target.sink == "@DEFAULT_SINK@" ? nullptr : m_target.sink.constData();
        if (!m_play ||
            pa_stream_connect_playback(
                m_play, sink, &attr,
                pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE |
                                  PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_INTERPOLATE_TIMING),
                nullptr, nullptr) < 0) {
            why = u"无法在本机播放喊话（%1）"_s.arg(paError(m_context));
            pa_threaded_mainloop_unlock(m_loop);
            return refuse(why);
        }
    }
    m_record = pa_stream_new(m_context, "实时喊话（话筒）", &spec, nullptr);
    pa_buffer_attr attr{};
    attr.maxlength = uint32_t(-1);
    attr.fragsize = uint32_t(kFragmentBytes);
    pa_stream_set_state_callback(m_record, &LiveVoice::streamStateCb, this);
    pa_stream_set_read_callback(m_record, &LiveVoice::readCb, this);
    // Not moved to another input when this one goes away: the announcement ends instead.
    if (pa_stream_connect_record(m_record, m_source.toUtf8().constData(), &attr,
                                 pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE |
                                                   PA_STREAM_AUTO_TIMING_UPDATE |
                                                   PA_STREAM_INTERPOLATE_TIMING)) < 0) {
        why = u"无法打开话筒“%1”（%2）"_s.arg(m_source, paError(m_context));
        pa_threaded_mainloop_unlock(m_loop);
        return refuse(why);
    }
    // Wait until the source answers: a name that is not there fails here.
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        const pa_stream_state_t state = pa_stream_get_state(m_record);
        if (state == PA_STREAM_READY)
            break;
        if (!PA_STREAM_IS_GOOD(state) || clock.elapsed() > kConnectMs) {
            why = u"无法打开话筒“%1”（%2）"_s.arg(m_source, paError(m_context));
            pa_threaded_mainloop_unlock(m_loop);
            return refuse(why);
        }
        pa_threaded_mainloop_unlock(m_loop);
        ::usleep(2000);
        pa_threaded_mainloop_lock(m_loop);
    }
    // From here a failure of either stream or of the server is a loss.
    if (m_play)
        pa_stream_set_state_callback(m_play, &LiveVoice::streamStateCb, this);
    pa_threaded_mainloop_unlock(m_loop);
    return true;
}

double LiveVoice::reportedLatencyMs() const
{
    if (!m_loop)
        return -1;
    pa_threaded_mainloop_lock(m_loop);
    double ms = 0;
    bool known = true;
    for (pa_stream* s : {m_record, m_play}) {
        if (!s)
            continue;
        pa_usec_t usec = 0;
        int negative = 0;
        // A capture may be reported a little ahead (negative): it then adds nothing.
        if (pa_stream_get_latency(s, &usec, &negative) != 0)
            known = false;
        else if (!negative)
            ms += double(usec) / 1000.0;
    }
    pa_threaded_mainloop_unlock(m_loop);
    return known ? ms : -1;
}

LiveVoice::~LiveVoice()
{
    close();
}

void LiveVoice::close()
{
    if (m_loop) {
        pa_threaded_mainloop_lock(m_loop);
        m_closing = true;
        for (pa_stream** s : {&m_record, &m_play}) {
            if (!*s)
                continue;
            pa_stream_set_state_callback(*s, nullptr, nullptr);
            pa_stream_set_read_callback(*s, nullptr, nullptr);
            pa_stream_disconnect(*s);
            pa_stream_unref(*s);
            *s = nullptr;
        }
        if (m_context) {
            pa_context_set_state_callback(m_context, nullptr, nullptr);
            pa_context_disconnect(m_context);
        }
        pa_threaded_mainloop_unlock(m_loop);
        pa_threaded_mainloop_stop(m_loop);
        if (m_context)
            pa_context_unref(m_context);
        m_context = nullptr;
        pa_threaded_mainloop_free(m_loop);
        m_loop = nullptr;
    }
    if (m_fifo >= 0)
        ::close(m_fifo);
    m_fifo = -1;
}

void LiveVoice::contextStateCb(pa_context*, void* self)
{
    static_cast<LiveVoice*>(self)->onContextState();
}

void LiveVoice::streamStateCb(pa_stream* s, void* self)
{
    static_cast<LiveVoice*>(self)->onStreamState(s);
}

void LiveVoice::readCb(pa_stream*, size_t bytes, void* self)
{
    static_cast<LiveVoice*>(self)->onRead(bytes);
}

void LiveVoice::onContextState()
{
    if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(m_context)) && m_record)
        reportLost(u"声音服务器已断开"_s);
}

void LiveVoice::onStreamState(pa_stream* s)
{
    const pa_stream_state_t state = pa_stream_get_state(s);
    if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED)
        reportLost(s == m_record ? u"话筒“%1”已断开"_s.arg(m_source) : u"本机的声音输出已断开"_s);
}

void LiveVoice::reportLost(const QString& why)
{
    if (m_closing || m_lostReported)
        return;
    m_lostReported = true;
    if (m_lost)
        m_lost(why);
}

void LiveVoice::onRead(size_t)
{
    const void* data = nullptr;
    size_t bytes = 0;
    while (pa_stream_readable_size(m_record) > 0) {
        if (pa_stream_peek(m_record, &data, &bytes) < 0 || bytes == 0)
            return;
        if (data) {
            const auto* samples = static_cast<const qint16*>(data);
            const size_t n = bytes / sizeof(qint16);
            int peak = 0;
            for (size_t i = 0; i < n; ++i)
                peak = std::max(peak, std::abs(int(samples[i])));
            // Falls by a tenth every 10 ms fragment: some 300 ms from full to nothing shown.
            const float fragment = float(peak) / 32768.0f;
            m_level = std::max(fragment, m_level.load() * 0.9f);
            if (m_fifo >= 0) {
                // Pieces of at most PIPE_BUF bytes, whole frames: each goes in whole or not
                // at all, so the feed never gets half a frame.
                const char* from = static_cast<const char*>(data);
                for (size_t done = 0; done < bytes;) {
                    const size_t piece = std::min(bytes - done, kPipePiece);
                    if (::write(m_fifo, from + done, piece) != ssize_t(piece))
                        ++m_dropped;
                    done += piece;
                }
            }
            if (m_play && pa_stream_get_state(m_play) == PA_STREAM_READY) {
                // What waits to be heard grows by every moment the sink ran dry (a busy
                // machine: the sink does not skip what comes late) and when the capture runs
                // faster than the sink: once it is well over the target, every other
                // fragment is dropped until it is back near the target, so the voice never
                // stays late. (Dropping them all would let the playback run dry, and its
                // latency would no longer be told.)
                pa_usec_t queued = 0;
                int negative = 0;
                if (pa_stream_get_latency(m_play, &queued, &negative) == 0 && !negative) {
                    const pa_usec_t ms = queued / PA_USEC_PER_MSEC;
                    if (ms > pa_usec_t(kMostBehindMs))
                        m_catchingUp = true;
                    else if (ms <= pa_usec_t(kPlaybackMs + kFragmentMs))
                        m_catchingUp = false;
                }
                if (m_catchingUp && (m_skip = !m_skip))
                    ++m_dropped;
                else
                    pa_stream_write(m_play, data, bytes, nullptr, 0, PA_SEEK_RELATIVE);
            }
        }
        pa_stream_drop(m_record);
    }
}
