#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

// The snapserver and the rooms the harness started (service "snapcast"), and what each
// room played. A room's snapclient writes its output to a file, silence included, in 50 ms
// blocks that it writes 10 ms before they are due: the block written at wall time t holds
// t + 10 ms to t + 60 ms. Sampling the file's size every millisecond therefore tells the
// wall time of every frame in it. A player whose timer comes more than a block late (a
// loaded machine, a client starting) starts its pace afresh and the file loses that time:
// frames are therefore placed by the samples taken within a second of them.
class SnapRooms
{
public:
    static constexpr int kRooms = 3;
    // The rooms of the service "snapzones" (six); at most kMostRooms.
    static constexpr int kMostRooms = 8;
    int roomCount() const
    {
        return qBound(1, qEnvironmentVariableIntValue("TAVOLET_SNAP_ROOMS"), kMostRooms);
    }
    static constexpr double kBlockAheadSecs = 0.060;

    SnapRooms() : m_dir(qEnvironmentVariable("TAVOLET_SNAP_DIR")) {}
    ~SnapRooms()
    {
        stopSampling();
        endRestarted();
    }

    bool available() const { return !m_dir.isEmpty(); }
    QString stream() const { return qEnvironmentVariable("TAVOLET_SNAP_STREAM"); }
    QString serverConf() const { return m_dir + QStringLiteral("/server.conf"); }
    QString rawPath(int room) const { return m_dir + QStringLiteral("/room%1.raw").arg(room + 1); }

    void startSampling()
    {
        m_stop = false;
        m_thread = std::thread([this] {
            while (!m_stop) {
                const double now = wallSecs();
                for (int r = 0; r < roomCount(); ++r) {
                    struct stat st
                    {
                    };
                    if (::stat(QFile::encodeName(rawPath(r)).constData(), &st) != 0)
                        continue;
                    const std::lock_guard lock(m_mutex);
                    Room& room = m_rooms[r];
                    // A file that got shorter was started afresh by a new client.
                    if (st.st_size < room.lastSize) {
                        room.bestStart = 1e300;
                        room.bestByTenth.clear();
                    }
                    room.lastSize = st.st_size;
                    if (st.st_size > 0) {
                        const double start = now - double(st.st_size) / 4 / 48000;
                        room.bestStart = std::min(room.bestStart, start);
                        const qint64 tenth = qint64(now * 10);
                        auto [it, fresh] = room.bestByTenth.try_emplace(tenth, start);
                        if (!fresh)
                            it->second = std::min(it->second, start);
                    }
                }
                timespec pause{0, 1'000'000};
                nanosleep(&pause, nullptr);
            }
        });
    }
    void stopSampling()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }

    // Wall time of the room file's first frame (of its current client).
    double startOf(int room)
    {
        const std::lock_guard lock(m_mutex);
        return m_rooms[room].bestStart + kBlockAheadSecs;
    }
    // Wall time up to which the room's file holds frames.
    double recordedUntil(int room)
    {
        const std::lock_guard lock(m_mutex);
        if (m_rooms[room].bestStart > 1e299)
            return -1;
        return m_rooms[room].bestStart + kBlockAheadSecs +
               double(m_rooms[room].lastSize) / 4 / 48000;
    }

    // Wall time of the room file's first frame as the samples within a second of `near`
    // place it (those of all its current client when there are none).
    double startNear(int room, double near)
    {
        const std::lock_guard lock(m_mutex);
        const Room& r = m_rooms[room];
        double best = 1e300;
        for (auto it = r.bestByTenth.lower_bound(qint64((near - kNearSecs) * 10));
             it != r.bestByTenth.end() && double(it->first) / 10 <= near + kNearSecs; ++it)
            best = std::min(best, it->second);
        return (best > 1e299 ? r.bestStart : best) + kBlockAheadSecs;
    }

    // What the room played from `from` to `to`, wall times, as raw s16 stereo.
    QByteArray played(int room, double from, double to)
    {
        QFile file(rawPath(room));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const double start = startNear(room, from);
        const qint64 first = std::max<qint64>(0, qint64((from - start) * 48000));
        const qint64 last = std::max<qint64>(first, qint64((to - start) * 48000));
        file.seek(first * 4);
        return file.read((last - first) * 4);
    }
    // The first wall time in [from, to) at which the room plays sound (loud = true) or
    // silence; -1 when there is none.
    double onset(int room, double from, double to, bool loud = true)
    {
        const QByteArray raw = played(room, from, to);
        const double start = startNear(room, from);
        const double base = std::max(from, start);
        // Millisecond steps, then the exact frame inside the step.
        for (qsizetype i = 0; i + 48 <= raw.size() / 4; i += 48) {
            if (loudIn(raw, i, i + 48) == loud) {
                for (qsizetype f = i; f < i + 48; ++f)
                    if ((std::abs(sample(raw, f)) > 1000) == loud)
                        return base + double(f) / 48000;
            }
        }
        return -1;
    }
    // The position (ms) that a counter file (MediaFixtures::makeCounter) was at in the
    // room's last counter frame before `before` (backwards = true) or its first one from
    // `from` on; -1 when there is none within a second.
    int counterAt(int room, double at, bool backwards)
    {
        const QByteArray raw = backwards ? played(room, at - 1, at) : played(room, at, at + 1);
        const qsizetype frames = raw.size() / 4;
        for (qsizetype i = 0; i < frames; ++i) {
            const qsizetype f = backwards ? frames - 1 - i : i;
            const int left = sample(raw, f);
            std::int16_t right = 0;
            std::memcpy(&right, raw.constData() + f * 4 + 2, 2);
            if (left >= 3000 && left < 30000 && std::abs(left + right) <= 4)
                return left - 3000;
        }
        return -1;
    }
    double rms(int room, double from, double to)
    {
        const QByteArray raw = played(room, from, to);
        const qsizetype frames = raw.size() / 4;
        double sum = 0;
        for (qsizetype i = 0; i < frames; ++i) {
            const double s = sample(raw, i) / 32768.0;
            sum += s * s;
        }
        return frames ? std::sqrt(sum / double(frames)) : 0.0;
    }

    // How many rooms the server counts as connected (its JSON-RPC control port); -1 when
    // it gave no answer within a second. The server may send notifications (a room
    // connecting, a group changed) on the connection before its answer: the answer is the
    // line that carries the request's id.
    int connectedRooms() const
    {
        const QStringList control = qEnvironmentVariable("TAVOLET_SNAP_CONTROL").split(u':');
        if (control.size() != 2)
            return -1;
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return -1;
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(quint16(control[1].toUInt()));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        timeval timeout{0, 200'000};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        QJsonObject server;
        bool answered = false;
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
            const char request[] =
                "{\"id\":4711,\"jsonrpc\":\"2.0\",\"method\":\"Server.GetStatus\"}\r\n";
            if (::send(fd, request, sizeof request - 1, MSG_NOSIGNAL) > 0) {
                const double until = wallSecs() + 1.0;
                QByteArray pending;
                char chunk[65536];
                while (!answered && wallSecs() < until) {
                    const qsizetype eol = pending.indexOf('\n');
                    if (eol < 0) {
                        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
                        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR))
                            break;
                        if (n > 0)
                            pending.append(chunk, n);
                        continue;
                    }
                    const QJsonObject line = QJsonDocument::fromJson(pending.left(eol)).object();
                    pending.remove(0, eol + 1);
                    if (line[u"id"_qs].toInt() == 4711 && line.contains(u"result"_qs)) {
                        server = line[u"result"_qs].toObject()[u"server"_qs].toObject();
                        answered = true;
                    }
                }
            }
        }
        ::close(fd);
        if (!answered)
            return -1;
        int connected = 0;
        for (const QJsonValue group : server[u"groups"_qs].toArray())
            for (const QJsonValue client : group.toObject()[u"clients"_qs].toArray())
                connected += client.toObject()[u"connected"_qs].toBool() ? 1 : 0;
        return connected;
    }

    // Stops a process the harness (or an earlier restart) started, and starts it again.
    bool stop(const QString& name)
    {
        bool ok = false;
        const qint64 pid = readPid(name, ok);
        return ok && ::kill(pid_t(pid), SIGTERM) == 0;
    }
    // Sends a signal to a process the harness started (SIGSTOP: a frozen server).
    bool signal(const QString& name, int number)
    {
        bool ok = false;
        const qint64 pid = readPid(name, ok);
        return ok && ::kill(pid_t(pid), number) == 0;
    }
    // Whether the process the harness (or an earlier restart) started under `name` has
    // ended: gone, or a zombie its parent has not reaped yet.
    bool ended(const QString& name)
    {
        bool ok = false;
        const qint64 pid = readPid(name, ok);
        if (!ok)
            return false;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return true;
        const QByteArray line = stat.readAll();
        const qsizetype paren = line.lastIndexOf(')');
        return paren >= 0 && line.mid(paren + 2, 1) == "Z";
    }
    // Starts the process again once the stopped one has ended (within 10 s): a server still
    // ending holds its ports, and one started meanwhile cannot bind them and exits; a room
    // still ending may write into the file its successor has just begun.
    bool restart(const QString& name)
    {
        const QDeadlineTimer deadline(10000);
        while (!ended(name) && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(5);
        }
        if (!ended(name)) {
            qWarning("%s did not end within 10 s of being stopped", qPrintable(name));
            return false;
        }
        QFile argvFile(m_dir + u'/' + name + QStringLiteral(".argv"));
        if (!argvFile.open(QIODevice::ReadOnly))
            return false;
        QStringList argv = QString::fromUtf8(argvFile.readAll()).split(u'\n', Qt::SkipEmptyParts);
        if (argv.isEmpty())
            return false;
        auto* process = new QProcess;
        // As the harness starts them: a session of its own, put ahead of the load where the
        // kernel schedules by session (autogroup), and gone with this test.
        process->setChildProcessModifier([] {
            ::setsid();
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            const int fd = ::open("/proc/self/autogroup", O_WRONLY | O_CLOEXEC);
            if (fd >= 0) {
                [[maybe_unused]] const ssize_t n = ::write(fd, "-10\n", 4);
                ::close(fd);
            }
        });
        process->setProcessChannelMode(QProcess::MergedChannels);
        process->setStandardOutputFile(m_dir + u'/' + name + QStringLiteral(".restarted.log"),
                                       QIODevice::Append);
        // One that crashes is started again, as the harness does with the ones it started
        // (snapclient 0.26 at times dies of SIGSEGV when its server goes away); one stopped
        // on purpose is not.
        QObject::connect(
            process, &QProcess::finished, process,
            [this, process, name](int code, QProcess::ExitStatus status) {
                const bool crashed = status == QProcess::CrashExit &&
                                     (code == SIGSEGV || code == SIGABRT || code == SIGBUS ||
                                      code == SIGILL || code == SIGFPE);
                if (crashed && !m_ending) {
                    qWarning("%s died of signal %d, started again", qPrintable(name), code);
                    QTimer::singleShot(0, process, [this, name] {
                        if (!m_ending)
                            restart(name);
                    });
                }
            });
        const QString program = argv.takeFirst();
        process->start(program, argv);
        if (!process->waitForStarted(5000))
            return false;
        m_restarted.push_back(process);
        QFile pidFile(m_dir + u'/' + name + QStringLiteral(".pid"));
        return pidFile.open(QIODevice::WriteOnly) &&
               pidFile.write(QByteArray::number(process->processId()) + '\n') > 0;
    }
    void endRestarted()
    {
        m_ending = true;
        for (QProcess* p : m_restarted) {
            p->terminate();
            p->waitForFinished(5000);
            delete p;
        }
        m_restarted.clear();
    }

    static double wallSecs()
    {
        timespec ts{};
        clock_gettime(CLOCK_REALTIME, &ts);
        return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
    }

private:
    static constexpr double kNearSecs = 1.0;
    struct Room
    {
        double bestStart = 1e300;
        qint64 lastSize = 0;
        // The least start the samples of each tenth of a second gave.
        std::map<qint64, double> bestByTenth;
    };
    static int sample(const QByteArray& raw, qsizetype frame)
    {
        std::int16_t s = 0;
        std::memcpy(&s, raw.constData() + frame * 4, 2);
        return s;
    }
    static bool loudIn(const QByteArray& raw, qsizetype from, qsizetype to)
    {
        int loud = 0;
        for (qsizetype f = from; f < to; ++f)
            loud += std::abs(sample(raw, f)) > 1000 ? 1 : 0;
        return loud > 4;
    }
    qint64 readPid(const QString& name, bool& ok)
    {
        QFile f(m_dir + u'/' + name + QStringLiteral(".pid"));
        ok = f.open(QIODevice::ReadOnly);
        return ok ? f.readAll().trimmed().toLongLong(&ok) : 0;
    }

    QString m_dir;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    Room m_rooms[kMostRooms];
    std::vector<QProcess*> m_restarted;
    bool m_ending = false;
};
