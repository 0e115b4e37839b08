#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QProcess>
#include <QStringList>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

// The null sink's monitor with the wall time of every frame, to within a few milliseconds:
// a recorder asking for 2 ms blocks is attached while the sink is suspended (so that the
// sink renders in real time, in blocks that short), and a thread of its own notes when each
// read comes. Frame n is rendered no later than the read that brings it, so the least of
// (arrival - n / rate) over the reads is the wall time of the first frame. The sink's clock
// is not quite the wall clock's (it counts whole microseconds a block), so that least is
// taken over the reads within a few seconds of the moment asked about.
class TimedMonitor
{
public:
    ~TimedMonitor() { stop(); }

    bool start()
    {
        pactl({QStringLiteral("suspend-sink"), QStringLiteral("nullsink"), QStringLiteral("1")});
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        const char* argv[] = {
            "parec",        "-d",           "nullsink.monitor", "--raw", "--format=s16le",
            "--rate=48000", "--channels=2", "--latency-msec=2", nullptr};
        const int rc = posix_spawnp(&m_pid, "parec", &actions, nullptr,
                                    const_cast<char* const*>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        if (rc != 0) {
            ::close(fds[0]);
            m_pid = -1;
            return false;
        }
        m_fd = fds[0];
        m_stop = false;
        m_thread = std::thread([this] { read(); });
        const QDeadlineTimer deadline(5000);
        bool attached = false;
        while (!(attached = !pactl({QStringLiteral("list"), QStringLiteral("short"),
                                    QStringLiteral("source-outputs")})
                                 .isEmpty()) &&
               !deadline.hasExpired())
            QThread::msleep(10);
        pactl({QStringLiteral("suspend-sink"), QStringLiteral("nullsink"), QStringLiteral("0")});
        return attached;
    }

    void stop()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

    // Wall time of the first frame, as seen from the reads around `near`; a huge value
    // before any.
    double startOf(double near) const
    {
        const std::lock_guard lock(m_mutex);
        return startNear(near);
    }
    // Wall time up to which frames have come; -1 before any.
    double recordedUntil() const
    {
        const std::lock_guard lock(m_mutex);
        return m_reads.empty()
                   ? -1
                   : startNear(m_reads.back().arrival) + double(m_data.size()) / 4 / 48000;
    }
    // What the sink played from `from` to `to`, wall times.
    QByteArray played(double from, double to) const
    {
        const std::lock_guard lock(m_mutex);
        const double start = startNear(from);
        const qint64 first = std::max<qint64>(0, qint64((from - start) * 48000));
        const qint64 last = std::max<qint64>(first, qint64((to - start) * 48000));
        return m_data.mid(first * 4, (last - first) * 4);
    }
    // The first wall time in [from, to) with a loud frame (> 1000); -1 when none.
    double onset(double from, double to) const
    {
        const QByteArray raw = played(from, to);
        const double base = std::max(from, startOf(from));
        for (qsizetype f = 0; f < raw.size() / 4; ++f) {
            std::int16_t s = 0;
            std::memcpy(&s, raw.constData() + f * 4, 2);
            if (std::abs(s) > 1000)
                return base + double(f) / 48000;
        }
        return -1;
    }
    double rms(double from, double to) const
    {
        const QByteArray raw = played(from, to);
        const qsizetype frames = raw.size() / 4;
        double sum = 0;
        for (qsizetype f = 0; f < frames; ++f) {
            std::int16_t s = 0;
            std::memcpy(&s, raw.constData() + f * 4, 2);
            sum += (s / 32768.0) * (s / 32768.0);
        }
        return frames ? std::sqrt(sum / double(frames)) : 0.0;
    }

    static double wallSecs()
    {
        timespec ts{};
        clock_gettime(CLOCK_REALTIME, &ts);
        return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
    }

private:
    static QByteArray pactl(const QStringList& args)
    {
        QProcess p;
        p.start(QStringLiteral("pactl"), args);
        p.waitForFinished(5000);
        return p.readAllStandardOutput().trimmed();
    }

    void read()
    {
        char chunk[65536];
        while (!m_stop) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const ssize_t n = ::read(m_fd, chunk, sizeof chunk);
            const double now = wallSecs();
            if (n <= 0) {
                if (n < 0 && errno == EINTR)
                    continue;
                break;
            }
            const std::lock_guard lock(m_mutex);
            m_reads.push_back({now, now - double(m_data.size()) / 4 / 48000});
            m_data.append(chunk, n);
        }
    }

    static constexpr double kWindowSecs = 3.0;
    struct Read
    {
        double arrival;
        double start; // the first frame's wall time if this read came at once
    };
    // Guarded by m_mutex.
    double startNear(double t) const
    {
        auto it = std::lower_bound(m_reads.begin(), m_reads.end(), t - kWindowSecs,
                                   [](const Read& r, double v) { return r.arrival < v; });
        double start = 1e300;
        for (; it != m_reads.end() && it->arrival <= t + kWindowSecs; ++it)
            start = std::min(start, it->start);
        // Nothing within the window (before the first read, after the last): the nearest.
        if (start > 1e299 && !m_reads.empty())
            start = t < m_reads.front().arrival ? m_reads.front().start : m_reads.back().start;
        return start;
    }

    pid_t m_pid = -1;
    int m_fd = -1;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    QByteArray m_data;
    std::vector<Read> m_reads;
};
