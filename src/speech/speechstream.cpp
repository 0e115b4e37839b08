#include "speechstream.h"

#include "builtinsounds.h"
#include "speechengine.h"
#include "wavdata.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

std::unique_ptr<SpeechStream> SpeechStream::start(Plan plan, QString* error)
{
    if (!plan.text.isEmpty() && !SpeechEngine::ensureReady(error))
        return nullptr;
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
        if (error)
            *error = QStringLiteral("无法为广播建立声音通道：%1")
                         .arg(QString::fromLocal8Bit(strerror(errno)));
        return nullptr;
    }
    std::unique_ptr<SpeechStream> s(new SpeechStream);
    s->m_plan = std::move(plan);
    s->m_fd = fds[0];
    s->m_url = QStringLiteral("fdclose://%1").arg(fds[1]);
    if (s->m_plan.text.isEmpty()) {
        if (!s->m_plan.sound.isEmpty())
            s->m_pieces.push_back(s->m_plan.sound);
        s->m_made = true;
    } else {
        s->m_maker = std::thread([p = s.get()] { p->make(); });
    }
    s->m_writer = std::thread([p = s.get()] { p->write(); });
    return s;
}

SpeechStream::~SpeechStream()
{
    stop();
    if (m_maker.joinable())
        m_maker.join();
    if (m_writer.joinable())
        m_writer.join();
    if (m_fd >= 0)
        ::close(m_fd);
}

void SpeechStream::stop()
{
    if (m_stop.exchange(true))
        return;
    if (m_fd >= 0)
        ::shutdown(m_fd, SHUT_RDWR); // a send that waits for the player returns at once
    const std::lock_guard lock(m_mutex);
    m_more.notify_all();
}

double SpeechStream::writtenSecs() const
{
    return double(m_written.load()) / SpeechEngine::kSampleRate;
}

void SpeechStream::make()
{
    const SpeechEngine::Sink sink = [this](const qint16* samples, int count) {
        if (m_stop)
            return false;
        const std::lock_guard lock(m_mutex);
        m_pieces.emplace_back(samples, samples + count);
        m_more.notify_all();
        return true;
    };
    SpeechEngine::speak(m_plan.text, sink, nullptr);
    const std::lock_guard lock(m_mutex);
    m_made = true;
    m_more.notify_all();
}

bool SpeechStream::send(const char* data, qsizetype bytes)
{
    while (bytes > 0) {
        if (m_stop)
            return false;
        const ssize_t n = ::send(m_fd, data, size_t(bytes), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false; // the player has gone, or the stream was stopped
        data += n;
        bytes -= n;
    }
    return true;
}

bool SpeechStream::sendSamples(const qint16* samples, qsizetype count)
{
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN);
    if (!send(reinterpret_cast<const char*>(samples), count * 2))
        return false;
    m_written += count;
    return true;
}

void SpeechStream::write()
{
    const QByteArray head = WavData::header(SpeechEngine::kSampleRate, 1, -1);
    bool ok = send(head.constData(), head.size());
    if (ok && m_plan.chime)
        ok = sendSamples(BuiltinSounds::chime().constData(), BuiltinSounds::chime().size());
    const QList<qint16> pause(qsizetype(m_plan.pauseMs) * SpeechEngine::kSampleRate / 1000, 0);
    // Speech that opens the stream starts with its first sound.
    bool trimLead = !m_plan.text.isEmpty() && !m_plan.chime;
    constexpr int kQuiet = 64;
    constexpr qsizetype kKeptBeforeSound = SpeechEngine::kSampleRate / 200; // 5 ms
    for (int round = 0; ok && (m_plan.times == 0 || round < m_plan.times); ++round) {
        if (round > 0)
            ok = sendSamples(pause.constData(), pause.size());
        size_t at = 0;
        while (ok) {
            const QList<qint16>* piece = nullptr;
            {
                std::unique_lock lock(m_mutex);
                m_more.wait(lock, [&] { return m_stop || m_made || m_pieces.size() > at; });
                if (m_stop)
                    return;
                if (m_pieces.size() == at)
                    break; // all of it written (m_made)
                piece = &m_pieces[at];
            }
            ++at;
            qsizetype from = 0;
            if (trimLead) {
                // The voice opens with some 50 ms of silence: a text asked for now is heard
                // from its first sound (with a few milliseconds before it).
                while (from < piece->size() && std::abs(int(piece->at(from))) < kQuiet)
                    ++from;
                if (from == piece->size())
                    continue;
                trimLead = false;
                from = qMax<qsizetype>(0, from - kKeptBeforeSound);
            }
            ok = sendSamples(piece->constData() + from, piece->size() - from);
        }
        if (at == 0)
            break; // nothing was made: nothing to repeat
    }
    // The end of the stream is the end of the item for the player.
    ::shutdown(m_fd, SHUT_WR);
}
