#include "snapcastfeed.h"

#include <QtGlobal>

#include <chrono>
#include <cstring>
#include <utility>
#include <vector>

#include <QDir>
#include <QStandardPaths>

#include <csignal>

#include <fcntl.h>
#include <linux/sockios.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace {

constexpr int kConnectTimeoutMs = 300;
constexpr int kPipeBytes = 16384;
// A dropped item whose player never opened its FIFO is given this long to do so (the
// player's output may be opening it at this very moment) before the FIFO goes.
constexpr qint64 kDroppedGraceNs = 3'000'000'000;
constexpr qint64 kDrainNs = 5'000'000;
// A step that comes this late (a stopped machine, a debugger) starts the pace afresh rather
// than sending the missed time in one burst.
constexpr qint64 kMostBehindMs = 200;
constexpr size_t kMostPending = SnapcastFeed::kRate / 2 * SnapcastFeed::kFrameBytes;

qint64 monotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

void sleepUntilNs(qint64 ns)
{
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(ns / 1'000'000'000);
    ts.tv_nsec = static_cast<long>(ns % 1'000'000'000);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
}

// Reads what the pipe holds, up to `want` bytes.
qsizetype readSome(int fd, char* into, qsizetype want)
{
    qsizetype got = 0;
    while (got < want) {
        const ssize_t n = ::read(fd, into + got, static_cast<size_t>(want - got));
        if (n > 0)
            got += n;
        else if (n < 0 && errno == EINTR)
            continue;
        else
            break;
    }
    return got;
}

// The writer of a FIFO has closed it.
bool hungUp(int fd)
{
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) >= 0 && (p.revents & POLLHUP);
}

bool peerClosed(int fd)
{
    char byte = 0;
    const ssize_t n = ::recv(fd, &byte, 1, MSG_DONTWAIT | MSG_PEEK);
    if (n == 0)
        return true;
    return n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR;
}

} // namespace

SnapcastFeed::SnapcastFeed()
{
    for (std::atomic<int>& v : m_zoneVolumes)
        v = 100;
}

SnapcastFeed::~SnapcastFeed()
{
    stop();
    const std::lock_guard lock(m_mutex);
    for (Lane& lane : m_lanes) {
        for (Source& source : lane.sources)
            closeSource(source);
        lane.sources.clear();
    }
    if (!m_dir.empty())
        ::rmdir(m_dir.c_str());
}

int SnapcastFeed::gainQ16(int volume)
{
    const double v = qBound(0, volume, 65535) / 65535.0;
    return static_cast<int>(v * v * v * 65536.0 + 0.5);
}

void SnapcastFeed::setVolume(int volume)
{
    m_volume = qBound(0, volume, 65535);
}

bool SnapcastFeed::start(const QString& host, quint16 port, ConnectionHandler handler)
{
    stop();
    if (m_dir.empty()) {
        // The FIFOs live in a folder of this process only, in the user's runtime folder.
        QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        if (base.isEmpty())
            base = QDir::tempPath();
        QByteArray pattern = QFile::encodeName(base) + "/tavolet-feed-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            return false;
        m_dir = pattern.toStdString();
    }
    // A write into a FIFO whose reader has gone would otherwise end the process: the
    // player's output sees an error instead.
    std::signal(SIGPIPE, SIG_IGN);
    m_handler = std::move(handler);
    m_stop = false;
    m_wanted = true;
    m_answered = false;
    m_thread = std::thread([this, h = host.toStdString(), port] { run(h, port); });
    return true;
}

void SnapcastFeed::setZonePorts(const QList<quint16>& ports)
{
    m_zonePorts.assign(ports.begin(),
                       ports.begin() + qMin<qsizetype>(ports.size(), kMaxZoneStreams));
}

void SnapcastFeed::setZoneVolume(int zone, int percent)
{
    if (zone >= 0 && zone < kMaxZoneStreams)
        m_zoneVolumes[size_t(zone)] = qBound(0, percent, 100);
}

QByteArray SnapcastFeed::beginItem(quint64 streams, RouteUse use)
{
    Source source;
    source.streams = streams;
    return addItem(0, std::move(source), use);
}

QByteArray SnapcastFeed::beginLaneItem(int lane, RouteUse use)
{
    if (lane < 0 || lane >= kMaxLanes)
        return {};
    Source source;
    source.followsLane = true;
    return addItem(lane, std::move(source), use);
}

void SnapcastFeed::setLaneStreams(int lane, quint64 streams)
{
    if (lane < 0 || lane >= kMaxLanes)
        return;
    const std::lock_guard lock(m_mutex);
    for (Lane& other : m_lanes)
        other.streams &= ~streams;
    m_lanes[size_t(lane)].streams = streams;
}

void SnapcastFeed::setLaneVolume(int lane, int volume)
{
    if (lane >= 0 && lane < kMaxLanes)
        m_lanes[size_t(lane)].volume = volume < 0 ? -1 : qBound(0, volume, 65535);
}

quint64 SnapcastFeed::laneStreams(int lane) const
{
    if (lane < 0 || lane >= kMaxLanes)
        return 0;
    const std::lock_guard lock(m_mutex);
    return m_lanes[size_t(lane)].streams;
}

QByteArray SnapcastFeed::addItem(int lane, Source source, RouteUse use)
{
    if (m_dir.empty())
        return {};
    source.held = use == RouteUse::Held;
    source.following = use == RouteUse::Following;
    source.path = m_dir + "/item-" + std::to_string(++m_serial) + ".pcm";
    if (::mkfifo(source.path.c_str(), 0600) != 0)
        return {};
    // Opened for reading now, so that the player's open for writing never waits.
    source.fd = ::open(source.path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (source.fd < 0) {
        ::unlink(source.path.c_str());
        return {};
    }
    // A small FIFO keeps what is in flight short (85 ms), but not one of a single page: a
    // writer may only refill a page once it has been read to its end, so a one-page FIFO
    // read in 10 ms steps delivers a third less than the clock asks for.
    ::fcntl(source.fd, F_SETPIPE_SZ, kPipeBytes);
    const QByteArray path = QByteArray::fromStdString(source.path);
    const std::lock_guard lock(m_mutex);
    m_lanes[size_t(lane)].sources.push_back(std::move(source));
    return path;
}

void SnapcastFeed::cut()
{
    cutLane(0);
}

void SnapcastFeed::cutLane(int lane)
{
    if (lane < 0 || lane >= kMaxLanes)
        return;
    const std::lock_guard lock(m_mutex);
    Lane& l = m_lanes[size_t(lane)];
    l.cutPending = true;
    for (Source& source : l.sources)
        if (!source.dropped) {
            source.dropped = true;
            source.droppedAtNs = monotonicNs();
        }
}

void SnapcastFeed::releaseItem(const QByteArray& path)
{
    const std::string name = path.toStdString();
    const std::lock_guard lock(m_mutex);
    for (Lane& lane : m_lanes)
        for (Source& source : lane.sources)
            if (source.path == name)
                source.held = false;
}

void SnapcastFeed::cutItem(const QByteArray& path)
{
    const std::string name = path.toStdString();
    const std::lock_guard lock(m_mutex);
    for (Lane& lane : m_lanes)
        for (Source& source : lane.sources)
            if (!source.dropped && source.path == name) {
                source.dropped = true;
                source.droppedAtNs = monotonicNs();
            }
}

double SnapcastFeed::itemSecs(const QByteArray& path) const
{
    const std::string name = path.toStdString();
    const std::lock_guard lock(m_mutex);
    for (const Lane& lane : m_lanes)
        for (const Source& source : lane.sources)
            if (!source.dropped && source.path == name)
                return double(source.bytesRead / kFrameBytes) / kRate;
    return -1;
}

void SnapcastFeed::closeSource(Source& source)
{
    if (!source.path.empty())
        ::unlink(source.path.c_str());
    if (source.fd >= 0)
        ::close(source.fd);
    source.fd = -1;
    source.path.clear();
}

void SnapcastFeed::readLanes(qsizetype bytes)
{
    const std::lock_guard lock(m_mutex);
    for (Lane& lane : m_lanes) {
        lane.active = !lane.sources.empty() || lane.carried > 0;
        if (!lane.active)
            continue;
        // The player writes whole frames, but a step may end inside one: its first bytes
        // wait for the rest in `carry`, so the stream never slips by a byte.
        lane.sound.assign(static_cast<size_t>(bytes), 0);
        std::memcpy(lane.sound.data(), lane.carry, static_cast<size_t>(lane.carried));
        // The partial frame of an item that was cut goes with it.
        if (std::exchange(lane.cutPending, false))
            lane.carried = 0;
        bool switched = false;
        lane.spans.clear();
        const qsizetype have = lane.carried + readItems(lane, lane.sound.data() + lane.carried,
                                                        bytes - lane.carried, switched, lane.spans);
        // The carried bytes belong to the item read first.
        if (!lane.spans.empty())
            lane.spans.front().from = 0;
        lane.carried = have % kFrameBytes;
        std::memcpy(lane.carry, lane.sound.data() + have - lane.carried,
                    static_cast<size_t>(lane.carried));
        std::memset(lane.sound.data() + have - lane.carried, 0, static_cast<size_t>(lane.carried));
    }
}

qsizetype SnapcastFeed::readItems(Lane& lane, char* into, qsizetype want, bool& switched,
                                  std::vector<Span>& spans)
{
    std::deque<Source>& sources = lane.sources;
    const qint64 now = monotonicNs();
    qsizetype got = 0;
    bool heard = false; // the item heard now has been read
    char sink[16384];
    for (auto it = sources.begin(); it != sources.end();) {
        Source& source = *it;
        if (source.dropped) {
            // The player's output may be inside one write of more than a second of sound:
            // it is read away as fast as it comes, a few milliseconds at most, so that the
            // player lets go of the item and starts the next one at once.
            const qint64 drainUntil = monotonicNs() + kDrainNs;
            pollfd more{source.fd, POLLIN, 0};
            do {
                while (::read(source.fd, sink, sizeof sink) > 0) {
                }
            } while (monotonicNs() < drainUntil && ::poll(&more, 1, 1) == 1 &&
                     (more.revents & POLLIN));
            // Gone once its writer has closed it, or after a grace time in any case: the
            // player's output may still be opening it, and a child process may have
            // inherited the writer's descriptor and keep it open for ever.
            pollfd p{source.fd, POLLIN, 0};
            ::poll(&p, 1, 0);
            if ((p.revents & POLLHUP) || now - source.droppedAtNs > kDroppedGraceNs) {
                closeSource(source);
                it = sources.erase(it);
            } else {
                ++it;
            }
            continue;
        }
        // A held item is not heard yet; the items after the one heard now are only gone
        // through for those dropped, whose players are let go of as above.
        if (source.held || heard) {
            ++it;
            continue;
        }
        if (got < want) {
            spans.push_back({got, source.followsLane ? lane.streams : source.streams});
            const qsizetype n = readSome(source.fd, into + got, want - got);
            source.bytesRead += n;
            got += n;
        }
        // A later item is only begun once this one has ended (or it would have been cut),
        // so this one is done as soon as it has been read to its end; the next follows in
        // the same step, without a gap. An item that failed before it had any sound is
        // done with at once the same way. One begun to follow it while it plays waits until
        // its player has closed it.
        auto next = std::next(it);
        while (next != sources.end() && (next->held || next->dropped))
            ++next;
        int left = 0;
        if (next != sources.end() && got < want && ::ioctl(source.fd, FIONREAD, &left) == 0 &&
            left == 0 && (!next->following || hungUp(source.fd))) {
            source.dropped = true;
            source.droppedAtNs = now;
            switched = true;
            ++it;
            continue;
        }
        heard = true;
        ++it;
    }
    return got;
}

double SnapcastFeed::newestItemSecs() const
{
    return newestLaneItemSecs(0);
}

double SnapcastFeed::newestLaneItemSecs(int lane) const
{
    if (lane < 0 || lane >= kMaxLanes)
        return -1;
    const std::lock_guard lock(m_mutex);
    const std::deque<Source>& sources = m_lanes[size_t(lane)].sources;
    if (sources.empty() || sources.back().dropped)
        return -1;
    return double(sources.back().bytesRead / kFrameBytes) / kRate;
}

void SnapcastFeed::stop()
{
    if (!m_thread.joinable())
        return;
    m_stop = true;
    m_thread.join();
    m_handler = {};
}

void SnapcastFeed::setConnected(bool on)
{
    const bool first = !m_answered.exchange(true);
    if ((m_connected.exchange(on) != on || first) && m_handler)
        m_handler(on);
}

int SnapcastFeed::connectTo(const std::string& host, quint16 port)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0)
        return -1;
    int result = -1;
    for (addrinfo* a = found; a && result < 0; a = a->ai_next) {
        const int fd =
            ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
        if (fd < 0)
            continue;
        int ok = ::connect(fd, a->ai_addr, a->ai_addrlen) == 0 ? 0 : errno;
        if (ok == EINPROGRESS) {
            pollfd p{fd, POLLOUT, 0};
            ok = ::poll(&p, 1, kConnectTimeoutMs) == 1 ? 0 : ETIMEDOUT;
            socklen_t len = sizeof ok;
            if (ok == 0)
                ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &ok, &len);
        }
        if (ok == 0) {
            const int one = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            result = fd;
        } else {
            ::close(fd);
        }
    }
    ::freeaddrinfo(found);
    return result;
}

void SnapcastFeed::run(std::string host, quint16 port)
{
    constexpr qint64 stepNs = qint64(kStepMs) * 1'000'000;
    int sock = -1;
    qint64 nextAttemptNs = 0;
    qint64 epochNs = monotonicNs();
    qint64 framesDone = 0;
    std::vector<char> buffer;
    std::vector<char> out; // accepted by the pace, not yet by the socket
    // The connection's bytes taken by send(), those the server's side has taken from the
    // send queue, when it last took any, and whether it has shown that it reads.
    qint64 sockSent = 0;
    qint64 acked = 0;
    qint64 lastAckNs = 0;
    bool proven = false;
    // The zones' sources: connected, fed and given up like the main one, but the main
    // one alone says whether the broadcast answers.
    struct ZoneTarget
    {
        quint16 port = 0;
        int sock = -1;
        qint64 nextAttemptNs = 0;
        qint64 sent = 0;
        qint64 acked = 0;
        qint64 lastAckNs = 0;
        std::vector<char> out;
    };
    std::vector<ZoneTarget> zones;
    for (const quint16 p : m_zonePorts)
        zones.push_back(ZoneTarget{p, -1, 0, 0, 0, 0, {}});
    std::vector<char> zoneBuffer;
    // Sends what the pace gave to one source; false when the source is lost or stalled.
    const auto feed = [](int fd, std::vector<char>& pending, const std::vector<char>& sound,
                         qint64& sentOnSocket, qint64& ackedOnSocket, qint64& lastAckNsOnSocket,
                         qint64* sentTotal) {
        pending.insert(pending.end(), sound.begin(), sound.end());
        const ssize_t n = ::send(fd, pending.data(), pending.size(), MSG_NOSIGNAL);
        const bool lost = n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR;
        if (n > 0) {
            pending.erase(pending.begin(), pending.begin() + n);
            sentOnSocket += n;
            if (sentTotal)
                *sentTotal += n;
        }
        int queued = 0;
        if (::ioctl(fd, SIOCOUTQ, &queued) != 0)
            queued = 0;
        const qint64 nowNs = monotonicNs();
        if (sentOnSocket - queued > ackedOnSocket || (queued == 0 && pending.empty())) {
            ackedOnSocket = sentOnSocket - queued;
            lastAckNsOnSocket = nowNs;
        }
        const bool stalled = nowNs - lastAckNsOnSocket > qint64(kStallMs) * 1'000'000;
        // A server that stops reading gets no backlog: beyond half a second the newest
        // whole frames are dropped, the pace goes on.
        if (pending.size() > kMostPending)
            pending.resize(pending.size() - (pending.size() - kMostPending + kFrameBytes - 1) /
                                                kFrameBytes * kFrameBytes);
        return !(lost || stalled || peerClosed(fd));
    };
    // One stream's sound of the step: the spans of the lanes' items that go to it (silence
    // elsewhere), each lane at its volume and the stream's percent.
    const auto shape = [this](std::vector<char>& sound, qsizetype bytes, int percent,
                              quint64 stream) {
        sound.assign(static_cast<size_t>(bytes), 0);
        for (const Lane& lane : m_lanes) {
            if (!lane.active)
                continue;
            const int own = lane.volume.load();
            const int gain = gainQ16(int(qint64(own >= 0 ? own : m_volume.load()) * percent / 100));
            const std::vector<Span>& spans = lane.spans;
            for (size_t i = 0; i < spans.size(); ++i) {
                if (!(spans[i].streams & stream))
                    continue;
                const size_t from = size_t(spans[i].from);
                const size_t to =
                    i + 1 < spans.size() ? size_t(spans[i + 1].from) : lane.sound.size();
                if (from >= to || to > lane.sound.size() || to > sound.size())
                    continue;
                if (gain == 65536) {
                    std::memcpy(sound.data() + from, lane.sound.data() + from, to - from);
                    continue;
                }
                for (size_t b = from & ~size_t(1); b + 1 < to; b += 2) {
                    qint16 v = 0;
                    std::memcpy(&v, lane.sound.data() + b, 2);
                    v = static_cast<qint16>((qint32(v) * gain) >> 16);
                    std::memcpy(sound.data() + b, &v, 2);
                }
            }
        }
    };
    while (!m_stop) {
        const qint64 now = monotonicNs();
        if (sock >= 0 && !m_wanted) {
            ::close(sock);
            sock = -1;
            setConnected(false);
        }
        if (sock < 0 && m_wanted && now >= nextAttemptNs) {
            sock = connectTo(host, port);
            nextAttemptNs = now + qint64(kRetryMs) * 1'000'000;
            if (sock >= 0) {
                out.clear();
                epochNs = monotonicNs();
                framesDone = 0;
                sockSent = 0;
                acked = 0;
                lastAckNs = epochNs;
                proven = false;
            } else {
                setConnected(false);
            }
        }
        for (ZoneTarget& z : zones) {
            if (z.sock >= 0 && !m_wanted) {
                ::close(z.sock);
                z.sock = -1;
            }
            if (z.sock < 0 && m_wanted && now >= z.nextAttemptNs) {
                z.sock = connectTo(host, z.port);
                z.nextAttemptNs = now + qint64(kRetryMs) * 1'000'000;
                z.out.clear();
                z.sent = z.acked = 0;
                z.lastAckNs = monotonicNs();
            }
        }
        qint64 due = (monotonicNs() - epochNs) * kRate / 1'000'000'000 - framesDone;
        if (due > kRate * kMostBehindMs / 1000) {
            epochNs = monotonicNs() - stepNs;
            framesDone = 0;
            due = kRate * kStepMs / 1000;
        }
        if (due > 0) {
            const qsizetype bytes = due * kFrameBytes;
            const qint64 stepAtNs = epochNs + framesDone * 1'000'000'000 / kRate;
            readLanes(bytes);
            framesDone += due;
            // Every zone's share of the same moment first, then the main stream's.
            const int tapZone = m_tap ? m_tapZone.load() : -1;
            for (size_t z = 0; z < zones.size(); ++z) {
                ZoneTarget& target = zones[z];
                const bool tapped = int(z) == tapZone;
                if (target.sock < 0 && !tapped)
                    continue;
                shape(zoneBuffer, bytes, m_zoneVolumes[z].load(), quint64(1) << z);
                if (tapped)
                    m_tap(zoneBuffer.data(), qsizetype(zoneBuffer.size()), stepAtNs);
                if (target.sock < 0)
                    continue;
                if (!feed(target.sock, target.out, zoneBuffer, target.sent, target.acked,
                          target.lastAckNs, nullptr)) {
                    ::close(target.sock);
                    target.sock = -1;
                    target.nextAttemptNs = monotonicNs() + qint64(kRetryMs) * 1'000'000;
                }
            }
            if (sock >= 0) {
                shape(buffer, bytes, 100, kMainStream);
                qint64 sentTotal = 0;
                const bool alive = feed(sock, out, buffer, sockSent, acked, lastAckNs, &sentTotal);
                m_sent += sentTotal;
                if (!proven && acked >= kProofBytes) {
                    proven = true;
                    setConnected(true);
                }
                if (!alive) {
                    ::close(sock);
                    sock = -1;
                    out.clear();
                    nextAttemptNs = monotonicNs() + qint64(kRetryMs) * 1'000'000;
                    setConnected(false);
                }
            }
        }
        const qint64 next = epochNs + (framesDone + kRate * kStepMs / 1000) * 1'000'000'000 / kRate;
        sleepUntilNs(qMin(next, monotonicNs() + stepNs));
    }
    if (sock >= 0)
        ::close(sock);
    for (ZoneTarget& z : zones)
        if (z.sock >= 0)
            ::close(z.sock);
    setConnected(false);
}
