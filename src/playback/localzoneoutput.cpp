#include "localzoneoutput.h"

#include "systemvolume.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include <alsa/asoundlib.h>
#include <pulse/error.h>
#include <pulse/simple.h>
#include <time.h>

namespace {

qint64 monotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

qint64 framesToNs(qint64 frames)
{
    return frames * 1'000'000'000 / LocalZoneOutput::kRate;
}

qint64 nsToFrames(qint64 ns)
{
    return qint64(std::llround(double(ns) * LocalZoneOutput::kRate / 1e9));
}

} // namespace

// A device written in blocks, which says how late a block written now is heard.
class LocalZoneOutput::Device
{
public:
    virtual ~Device() = default;
    // -1: the device is gone.
    virtual qint64 latencyNs() = 0;
    virtual bool write(const char* data, size_t bytes) = 0;

    // "auto": the sound server's default sink, else ALSA's default; "pulse/NAME",
    // "alsa/NAME". Null with `error` set when it cannot be opened.
    static std::unique_ptr<Device> open(const std::string& name, std::string& error);
};

namespace {

class PulseDevice final : public LocalZoneOutput::Device
{
public:
    static std::unique_ptr<PulseDevice> open(const char* sink, std::string& error)
    {
        const pa_sample_spec spec{PA_SAMPLE_S16LE, LocalZoneOutput::kRate, 2};
        pa_buffer_attr attr{};
        attr.maxlength = ~0u;
        attr.tlength = uint32_t(pa_usec_to_bytes(LocalZoneOutput::kDeviceBufferMs * 1000, &spec));
        attr.prebuf = ~0u;
        attr.minreq = ~0u;
        attr.fragsize = ~0u;
        int code = 0;
        pa_simple* s = pa_simple_new(nullptr, "tavolet", PA_STREAM_PLAYBACK, sink, "本机分区",
                                     &spec, nullptr, &attr, &code);
        if (!s) {
            error = pa_strerror(code);
            return nullptr;
        }
        return std::unique_ptr<PulseDevice>(new PulseDevice(s));
    }
    ~PulseDevice() override { pa_simple_free(m_s); }
    qint64 latencyNs() override
    {
        int code = 0;
        const pa_usec_t us = pa_simple_get_latency(m_s, &code);
        return us == pa_usec_t(-1) ? -1 : qint64(us) * 1000;
    }
    bool write(const char* data, size_t bytes) override
    {
        int code = 0;
        return pa_simple_write(m_s, data, bytes, &code) == 0;
    }

private:
    explicit PulseDevice(pa_simple* s) : m_s(s) {}
    pa_simple* m_s;
};

class AlsaDevice final : public LocalZoneOutput::Device
{
public:
    static std::unique_ptr<AlsaDevice> open(const char* name, std::string& error)
    {
        SilenceAlsaMessages();
        snd_pcm_t* pcm = nullptr;
        int rc = snd_pcm_open(&pcm, name, SND_PCM_STREAM_PLAYBACK, 0);
        if (rc == 0)
            rc = snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 2,
                                    LocalZoneOutput::kRate, 1,
                                    LocalZoneOutput::kDeviceBufferMs * 1000);
        if (rc != 0) {
            error = snd_strerror(rc);
            if (pcm)
                snd_pcm_close(pcm);
            return nullptr;
        }
        return std::unique_ptr<AlsaDevice>(new AlsaDevice(pcm));
    }
    ~AlsaDevice() override { snd_pcm_close(m_pcm); }
    qint64 latencyNs() override
    {
        snd_pcm_sframes_t delay = 0;
        int rc = snd_pcm_delay(m_pcm, &delay);
        if (rc < 0 && snd_pcm_recover(m_pcm, rc, 1) == 0)
            rc = snd_pcm_delay(m_pcm, &delay);
        // Not started yet, or just recovered: nothing is queued.
        if (rc < 0 || delay < 0)
            delay = 0;
        return framesToNs(delay);
    }
    bool write(const char* data, size_t bytes) override
    {
        snd_pcm_uframes_t left = bytes / LocalZoneOutput::kFrameBytes;
        while (left > 0) {
            snd_pcm_sframes_t n = snd_pcm_writei(m_pcm, data, left);
            if (n < 0)
                n = snd_pcm_recover(m_pcm, int(n), 1);
            if (n < 0)
                return false;
            left -= snd_pcm_uframes_t(n);
            data += n * LocalZoneOutput::kFrameBytes;
        }
        return true;
    }

private:
    explicit AlsaDevice(snd_pcm_t* pcm) : m_pcm(pcm) {}
    snd_pcm_t* m_pcm;
};

} // namespace

std::unique_ptr<LocalZoneOutput::Device> LocalZoneOutput::Device::open(const std::string& name,
                                                                       std::string& error)
{
    if (name.starts_with("pulse/") && name.size() > 6)
        return PulseDevice::open(name.c_str() + 6, error);
    if (name.starts_with("alsa/") && name.size() > 5)
        return AlsaDevice::open(name.c_str() + 5, error);
    if (std::unique_ptr<Device> pulse = PulseDevice::open(nullptr, error))
        return pulse;
    return AlsaDevice::open("default", error);
}

LocalZoneOutput::LocalZoneOutput() = default;

LocalZoneOutput::~LocalZoneOutput()
{
    stop();
}

void LocalZoneOutput::setDevice(const QString& device)
{
    const QString name = device.isEmpty() ? QStringLiteral("auto") : device;
    if (name == m_device)
        return;
    m_device = name;
    if (isActive()) {
        stop();
        start();
    }
}

void LocalZoneOutput::setActive(bool on)
{
    if (on && !isActive())
        start();
    else if (!on && isActive())
        stop();
}

void LocalZoneOutput::start()
{
    m_stop = false;
    m_corrected = 0;
    m_blocks = 0;
    m_accepting = true;
    m_thread = std::thread([this, name = m_device.toStdString()] { run(name); });
}

void LocalZoneOutput::stop()
{
    m_accepting = false;
    if (!m_thread.joinable())
        return;
    m_stop = true;
    m_thread.join();
    const std::lock_guard lock(m_mutex);
    m_queue.clear();
    m_queuedBytes = 0;
}

void LocalZoneOutput::push(const char* data, qsizetype bytes, qint64 sentNs)
{
    if (!m_accepting || bytes <= 0)
        return;
    const int delay = m_delayMs.load();
    Chunk chunk;
    chunk.dueNs = sentNs + qint64(delay) * 1'000'000;
    chunk.bytes.assign(data, data + bytes);
    const std::lock_guard lock(m_mutex);
    m_queuedBytes += chunk.bytes.size();
    m_queue.push_back(std::move(chunk));
    // A device that does not take what it is given holds no more than the delay and two
    // seconds: the oldest goes.
    const size_t most = size_t(delay + 2000) * kRate / 1000 * kFrameBytes;
    while (m_queuedBytes > most && !m_queue.empty()) {
        m_queuedBytes -= m_queue.front().bytes.size() - m_queue.front().offset;
        m_queue.pop_front();
    }
}

qint64 LocalZoneOutput::headDueNs() const
{
    const Chunk& head = m_queue.front();
    return head.dueNs + framesToNs(qint64(head.offset / kFrameBytes));
}

void LocalZoneOutput::dropFrames(qint64 frames)
{
    size_t bytes = size_t(frames) * kFrameBytes;
    while (bytes > 0 && !m_queue.empty()) {
        Chunk& head = m_queue.front();
        const size_t take = std::min(bytes, head.bytes.size() - head.offset);
        head.offset += take;
        bytes -= take;
        m_queuedBytes -= take;
        if (head.offset >= head.bytes.size())
            m_queue.pop_front();
    }
}

void LocalZoneOutput::fill(char* block, qint64 heardNs)
{
    std::memset(block, 0, size_t(kBlockFrames) * kFrameBytes);
    const std::lock_guard lock(m_mutex);
    // The next `frames` frames of the queue are digital silence (the feed's between items):
    // a jump there is heard by no one.
    const auto silent = [this](qint64 frames) {
        qint64 seen = 0;
        for (const Chunk& c : m_queue) {
            for (size_t i = c.offset; i < c.bytes.size() && seen < frames; ++i) {
                if (c.bytes[i] != 0)
                    return false;
                if ((i + 1 - c.offset) % kFrameBytes == 0)
                    ++seen;
            }
            if (seen >= frames)
                return true;
        }
        return false;
    };
    const qint64 toleranceNs = qint64(kToleranceMs * 1e6);
    const qint64 jumpNs = qint64(kJumpMs * 1e6);
    // Frames of the stream that are gone by the time this block is heard.
    while (!m_queue.empty()) {
        const Chunk& head = m_queue.front();
        const qint64 endNs =
            head.dueNs + framesToNs(qint64(head.bytes.size() / kFrameBytes)) + jumpNs;
        if (endNs >= heardNs)
            break;
        const size_t left = head.bytes.size() - head.offset;
        m_queuedBytes -= left;
        m_corrected += qint64(left / kFrameBytes);
        m_queue.pop_front();
    }
    if (m_queue.empty())
        return;
    int from = 0; // frames of this block already given (silence)
    int want = kBlockFrames;
    bool repeatLast = false;
    const qint64 early = headDueNs() - heardNs; // > 0: the stream's next frame is due later
    if (early > toleranceNs) {
        const qint64 wait = nsToFrames(early);
        if (early > jumpNs || silent(std::min<qint64>(wait, kBlockFrames))) {
            from = int(std::min<qint64>(wait, kBlockFrames));
            want = kBlockFrames - from;
            m_corrected += from;
        } else {
            // One frame given twice: the stream slows by a frame in a block.
            want = kBlockFrames - 1;
            repeatLast = true;
            ++m_corrected;
        }
    } else if (early < -toleranceNs) {
        const qint64 late = nsToFrames(-early);
        const qint64 skip = (-early > jumpNs || silent(late)) ? late : 1;
        dropFrames(skip);
        m_corrected += skip;
    }
    char* out = block + size_t(from) * kFrameBytes;
    size_t need = size_t(want) * kFrameBytes;
    while (need > 0 && !m_queue.empty()) {
        Chunk& head = m_queue.front();
        const size_t take = std::min(need, head.bytes.size() - head.offset);
        std::memcpy(out, head.bytes.data() + head.offset, take);
        out += take;
        need -= take;
        head.offset += take;
        m_queuedBytes -= take;
        if (head.offset >= head.bytes.size())
            m_queue.pop_front();
    }
    if (repeatLast && need == 0)
        std::memcpy(out, out - kFrameBytes, kFrameBytes);
}

void LocalZoneOutput::run(std::string name)
{
    std::unique_ptr<Device> device;
    qint64 nextAttemptNs = 0;
    bool warned = false;
    std::vector<char> block(size_t(kBlockFrames) * kFrameBytes);
    while (!m_stop) {
        if (!device) {
            const qint64 now = monotonicNs();
            if (now >= nextAttemptNs) {
                std::string error;
                device = Device::open(name, error);
                nextAttemptNs = now + qint64(kRetryMs) * 1'000'000;
                if (!device && !warned) {
                    warned = true;
                    qWarning("tavolet: 本机设备 %s 无法打开（%s），本机分区的声音每秒重试",
                             name.c_str(), error.c_str());
                }
            }
            m_open = device != nullptr;
            if (!device) {
                // What the rooms are hearing meanwhile is not kept for later.
                fill(block.data(), monotonicNs());
                timespec pause{0, 10'000'000};
                nanosleep(&pause, nullptr);
                continue;
            }
        }
        const qint64 latency = device->latencyNs();
        if (latency >= 0)
            fill(block.data(), monotonicNs() + latency);
        if (latency < 0 || !device->write(block.data(), block.size())) {
            device.reset();
            m_open = false;
            continue;
        }
        ++m_blocks;
    }
    m_open = false;
}
