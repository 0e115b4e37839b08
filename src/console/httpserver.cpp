#include "httpserver.h"

#include <QDateTime>
#include <QFile>
#include <QUrl>

#include <arpa/inet.h>
#include <fcntl.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <sodium.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace {

qint64 nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

constexpr qint64 kNoDeadline = -1;

// What the server and the exchanges that outlive a request share: whether the server still
// runs, and the connections that wait for an answer.
struct Shared
{
    std::mutex mutex;
    bool stopping = false;
};

struct ConnectionState;

class Exchange final : public HttpExchange
{
public:
    Exchange(std::shared_ptr<Shared> shared, MHD_Connection* connection)
        : m_shared(std::move(shared)), m_connection(connection)
    {}
    const HttpRequest& request() const override { return m_request; }
    void respond(HttpResponse response) override
    {
        std::lock_guard lock(m_shared->mutex);
        if (m_done || m_gone)
            return;
        m_done = true;
        m_response = std::move(response);
        if (m_suspended && !m_shared->stopping) {
            m_suspended = false;
            MHD_resume_connection(m_connection);
        }
    }

    HttpRequest m_request;
    std::shared_ptr<Shared> m_shared;
    MHD_Connection* m_connection;
    // Guarded by m_shared->mutex.
    bool m_done = false;
    bool m_suspended = false;
    bool m_gone = false;
    HttpResponse m_response;
};

struct ConnectionState
{
    std::shared_ptr<Exchange> exchange;
    bool headDone = false;
    bool upload = false;
    bool refused = false;
    bool queued = false;
    int uploadFd = -1;
    qint64 bodyStartMs = 0;
};

struct SocketEntry
{
    int fd = -1;
    qint64 deadline = kNoDeadline;
};

} // namespace

struct HttpServer::Impl
{
    Options options;
    BodyGate gate;
    Handler handler;
    MHD_Daemon* daemon = nullptr;
    std::shared_ptr<Shared> shared = std::make_shared<Shared>();
    quint16 boundPort = 0;

    // The connections' deadlines, watched by a thread of their own: a connection past its
    // deadline is shut down, which the server's thread then sees as a closed connection.
    std::mutex socketMutex;
    std::unordered_map<MHD_Connection*, SocketEntry> sockets;
    std::condition_variable sweepWake;
    bool sweepStop = false;
    std::thread sweeper;

    // The requests waiting for their answer, for stop().
    std::mutex waitMutex;
    std::unordered_map<MHD_Connection*, std::weak_ptr<Exchange>> waiting;

    void setDeadline(MHD_Connection* c, qint64 deadline)
    {
        std::lock_guard lock(socketMutex);
        auto it = sockets.find(c);
        if (it != sockets.end())
            it->second.deadline = deadline;
    }

    void sweep()
    {
        std::unique_lock lock(socketMutex);
        while (!sweepStop) {
            sweepWake.wait_for(lock, std::chrono::milliseconds(200));
            const qint64 now = nowMs();
            for (auto& [connection, entry] : sockets) {
                if (entry.deadline != kNoDeadline && now > entry.deadline && entry.fd >= 0) {
                    ::shutdown(entry.fd, SHUT_RDWR);
                    entry.deadline = kNoDeadline;
                }
            }
        }
    }

    static MHD_Result queue(MHD_Connection* connection, const HttpResponse& r)
    {
        MHD_Response* response = MHD_create_response_from_buffer(
            static_cast<size_t>(r.body.size()), const_cast<char*>(r.body.constData()),
            MHD_RESPMEM_MUST_COPY);
        if (!response)
            return MHD_NO;
        MHD_add_response_header(response, "Content-Type", r.contentType.constData());
        MHD_add_response_header(response, "X-Content-Type-Options", "nosniff");
        MHD_add_response_header(response, "Referrer-Policy", "no-referrer");
        MHD_add_response_header(response, "X-Frame-Options", "DENY");
        MHD_add_response_header(response, "Cache-Control", "no-store");
        for (const auto& [name, value] : r.headers)
            MHD_add_response_header(response, name.constData(), value.constData());
        const MHD_Result result =
            MHD_queue_response(connection, static_cast<unsigned>(r.status), response);
        MHD_destroy_response(response);
        return result;
    }

    static MHD_Result collect(void* cls, MHD_ValueKind kind, const char* key, const char* value)
    {
        auto* request = static_cast<HttpRequest*>(cls);
        if (!key)
            return MHD_YES;
        const QByteArray k(key);
        const QByteArray v(value ? value : "");
        if (kind == MHD_HEADER_KIND)
            request->headers.insert(k.toLower(), v);
        else if (kind == MHD_COOKIE_KIND)
            request->cookies.insert(k, v);
        else if (kind == MHD_GET_ARGUMENT_KIND)
            request->query.insert(QString::fromUtf8(k), QString::fromUtf8(v));
        return MHD_YES;
    }

    MHD_Result access(MHD_Connection* connection, const char* url, const char* method,
                      const char* uploadData, size_t* uploadSize, void** context)
    {
        auto* state = static_cast<ConnectionState*>(*context);
        if (!state) {
            state = new ConnectionState;
            *context = state;
            state->exchange = std::make_shared<Exchange>(shared, connection);
            HttpRequest& request = state->exchange->m_request;
            request.method = QByteArray(method);
            request.path = QString::fromUtf8(url);
            MHD_get_connection_values(connection, MHD_HEADER_KIND, &Impl::collect, &request);
            MHD_get_connection_values(connection, MHD_COOKIE_KIND, &Impl::collect, &request);
            MHD_get_connection_values(connection, MHD_GET_ARGUMENT_KIND, &Impl::collect, &request);
            if (const MHD_ConnectionInfo* info =
                    MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS)) {
                QHostAddress peer(info->client_addr);
                bool v4 = false;
                const quint32 v4Address = peer.toIPv4Address(&v4);
                request.peer = v4 ? QHostAddress(v4Address).toString() : peer.toString();
            }
            // From here on the body's own limits hold, then the handler's time.
            setDeadline(connection, kNoDeadline);
            const bool hasBody = request.method != "GET" && request.method != "HEAD";
            if (hasBody) {
                bool upload = false;
                HttpResponse refusal;
                const qint64 declared = request.header("content-length").isEmpty()
                                            ? 0
                                            : request.header("content-length").toLongLong();
                if (!gate(request, &upload, &refusal)) {
                    state->refused = true;
                    state->queued = true;
                    return queue(connection, refusal);
                }
                if (declared > (upload ? kUploadBytes : kBodyBytes)) {
                    state->refused = true;
                    state->queued = true;
                    HttpResponse tooLarge;
                    tooLarge.status = 413;
                    tooLarge.contentType = "text/plain; charset=utf-8";
                    tooLarge.body = "request body too large\n";
                    return queue(connection, tooLarge);
                }
                state->upload = upload;
                state->bodyStartMs = nowMs();
                setDeadline(connection, nowMs() + (upload ? 3600 * 1000 : kHeaderSecs * 1000));
            }
            return MHD_YES;
        }

        HttpRequest& request = state->exchange->m_request;
        if (*uploadSize > 0) {
            if (state->refused) {
                *uploadSize = 0;
                return MHD_YES;
            }
            const qint64 n = static_cast<qint64>(*uploadSize);
            *uploadSize = 0;
            if (!state->upload) {
                if (request.body.size() + n > kBodyBytes)
                    return MHD_NO;
                request.body.append(uploadData, n);
                return MHD_YES;
            }
            if (request.uploadBytes + n > kUploadBytes)
                return MHD_NO;
            const qint64 elapsed = nowMs() - state->bodyStartMs;
            if (elapsed > 10000 && request.uploadBytes < kUploadMinBytesPerSec * (elapsed / 1000))
                return MHD_NO;
            if (state->uploadFd < 0) {
                unsigned char random[12];
                randombytes_buf(random, sizeof random);
                const QString name =
                    QStringLiteral(".upload-") +
                    QString::fromLatin1(
                        QByteArray(reinterpret_cast<char*>(random), sizeof random).toHex());
                request.uploadPath = options.uploadFolder + u'/' + name;
                state->uploadFd =
                    ::open(QFile::encodeName(request.uploadPath).constData(),
                           O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
                if (state->uploadFd < 0) {
                    request.uploadPath.clear();
                    return MHD_NO;
                }
            }
            const char* p = uploadData;
            qint64 left = n;
            while (left > 0) {
                const ssize_t w = ::write(state->uploadFd, p, static_cast<size_t>(left));
                if (w <= 0)
                    return MHD_NO;
                p += w;
                left -= w;
            }
            request.uploadBytes += n;
            return MHD_YES;
        }

        if (state->queued)
            return MHD_YES;
        if (state->uploadFd >= 0) {
            ::close(state->uploadFd);
            state->uploadFd = -1;
        }
        std::shared_ptr<Exchange> exchange = state->exchange;
        {
            std::lock_guard lock(shared->mutex);
            if (exchange->m_done) {
                state->queued = true;
                setDeadline(connection, nowMs() + 120 * 1000);
                {
                    std::lock_guard wait(waitMutex);
                    waiting.erase(connection);
                }
                return queue(connection, exchange->m_response);
            }
            if (exchange->m_suspended)
                return MHD_YES;
            if (shared->stopping) {
                state->queued = true;
                HttpResponse gone;
                gone.status = 503;
                return queue(connection, gone);
            }
            // Waits, without holding this thread, until the handler answers.
            MHD_suspend_connection(connection);
            exchange->m_suspended = true;
        }
        {
            std::lock_guard wait(waitMutex);
            waiting[connection] = exchange;
        }
        handler(exchange);
        return MHD_YES;
    }

    void completed(void** context)
    {
        auto* state = static_cast<ConnectionState*>(*context);
        if (!state)
            return;
        *context = nullptr;
        if (state->uploadFd >= 0)
            ::close(state->uploadFd);
        if (!state->exchange->m_request.uploadPath.isEmpty())
            ::unlink(QFile::encodeName(state->exchange->m_request.uploadPath).constData());
        {
            std::lock_guard lock(shared->mutex);
            state->exchange->m_gone = true;
        }
        {
            std::lock_guard wait(waitMutex);
            waiting.erase(state->exchange->m_connection);
        }
        delete state;
    }

    void connectionNotice(MHD_Connection* connection, MHD_ConnectionNotificationCode code)
    {
        std::lock_guard lock(socketMutex);
        if (code == MHD_CONNECTION_NOTIFY_STARTED) {
            SocketEntry entry;
            if (const MHD_ConnectionInfo* info =
                    MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD))
                entry.fd = info->connect_fd;
            entry.deadline = nowMs() + kHeaderSecs * 1000;
            sockets[connection] = entry;
        } else {
            sockets.erase(connection);
        }
    }
};

HttpServer::HttpServer(Options options, BodyGate gate, Handler handler)
    : d(std::make_unique<Impl>())
{
    d->options = std::move(options);
    d->gate = std::move(gate);
    d->handler = std::move(handler);
}

HttpServer::~HttpServer()
{
    stop();
}

namespace {

MHD_Result accessThunk(void* cls, MHD_Connection* connection, const char* url, const char* method,
                       const char*, const char* uploadData, size_t* uploadSize, void** context)
{
    return static_cast<HttpServer::Impl*>(cls)->access(connection, url, method, uploadData,
                                                       uploadSize, context);
}

void completedThunk(void* cls, MHD_Connection*, void** context, MHD_RequestTerminationCode)
{
    static_cast<HttpServer::Impl*>(cls)->completed(context);
}

void connectionThunk(void* cls, MHD_Connection* connection, void**,
                     MHD_ConnectionNotificationCode code)
{
    static_cast<HttpServer::Impl*>(cls)->connectionNotice(connection, code);
}

void logThunk(void*, const char*, va_list) {}

} // namespace

bool HttpServer::start(QString* error)
{
    if (d->daemon)
        return true;
    if (sodium_init() < 0) {
        if (error)
            *error = QStringLiteral("libsodium");
        return false;
    }
    unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_ALLOW_SUSPEND_RESUME |
                     MHD_USE_ERROR_LOG;
    const bool tls = !d->options.certificatePem.isEmpty();
    if (tls)
        flags |= MHD_USE_TLS;

    sockaddr_storage address{};
    socklen_t addressLength = 0;
    const QHostAddress& a = d->options.address;
    bool any = a == QHostAddress::Any || a.isNull();
    if (any) {
        flags |= MHD_USE_DUAL_STACK;
    } else if (a.protocol() == QAbstractSocket::IPv4Protocol) {
        auto* in = reinterpret_cast<sockaddr_in*>(&address);
        in->sin_family = AF_INET;
        in->sin_port = htons(d->options.port);
        in->sin_addr.s_addr = htonl(a.toIPv4Address());
        addressLength = sizeof(sockaddr_in);
    } else {
        flags |= MHD_USE_IPv6;
        auto* in6 = reinterpret_cast<sockaddr_in6*>(&address);
        in6->sin6_family = AF_INET6;
        in6->sin6_port = htons(d->options.port);
        const Q_IPV6ADDR v6 = a.toIPv6Address();
        memcpy(&in6->sin6_addr, &v6, sizeof v6);
        addressLength = sizeof(sockaddr_in6);
    }
    (void)addressLength;

    {
        std::lock_guard lock(d->shared->mutex);
        d->shared->stopping = false;
    }
    std::vector<MHD_OptionItem> opts;
    auto add = [&opts](MHD_OPTION o, intptr_t v, void* p = nullptr) {
        opts.push_back(MHD_OptionItem{o, v, p});
    };
    add(MHD_OPTION_CONNECTION_MEMORY_LIMIT, 2 * kHeaderBytes);
    add(MHD_OPTION_CONNECTION_LIMIT, kConnections);
    add(MHD_OPTION_PER_IP_CONNECTION_LIMIT, kConnectionsPerAddress);
    add(MHD_OPTION_CONNECTION_TIMEOUT, kIdleSecs);
    add(MHD_OPTION_NOTIFY_COMPLETED, reinterpret_cast<intptr_t>(&completedThunk), d.get());
    add(MHD_OPTION_NOTIFY_CONNECTION, reinterpret_cast<intptr_t>(&connectionThunk), d.get());
    add(MHD_OPTION_EXTERNAL_LOGGER, reinterpret_cast<intptr_t>(&logThunk), nullptr);
    if (!any)
        add(MHD_OPTION_SOCK_ADDR, 0, &address);
    if (tls) {
        add(MHD_OPTION_HTTPS_MEM_KEY, 0, const_cast<char*>(d->options.keyPem.constData()));
        add(MHD_OPTION_HTTPS_MEM_CERT, 0, const_cast<char*>(d->options.certificatePem.constData()));
    }
    add(MHD_OPTION_END, 0);
    d->daemon = MHD_start_daemon(flags, d->options.port, nullptr, nullptr, &accessThunk, d.get(),
                                 MHD_OPTION_ARRAY, opts.data(), MHD_OPTION_END);
    if (!d->daemon) {
        if (error)
            *error = QStringLiteral("cannot listen on port %1").arg(d->options.port);
        return false;
    }
    if (const MHD_DaemonInfo* info = MHD_get_daemon_info(d->daemon, MHD_DAEMON_INFO_BIND_PORT))
        d->boundPort = info->port;
    else
        d->boundPort = d->options.port;
    {
        std::lock_guard lock(d->socketMutex);
        d->sweepStop = false;
    }
    d->sweeper = std::thread([impl = d.get()] { impl->sweep(); });
    return true;
}

void HttpServer::stop()
{
    if (!d->daemon)
        return;
    {
        std::lock_guard lock(d->shared->mutex);
        d->shared->stopping = true;
        std::lock_guard wait(d->waitMutex);
        for (auto& [connection, weak] : d->waiting) {
            if (auto exchange = weak.lock()) {
                if (exchange->m_suspended) {
                    exchange->m_suspended = false;
                    exchange->m_done = true;
                    exchange->m_response = HttpResponse{};
                    exchange->m_response.status = 503;
                    MHD_resume_connection(connection);
                }
            }
        }
    }
    MHD_stop_daemon(d->daemon);
    d->daemon = nullptr;
    {
        std::lock_guard lock(d->socketMutex);
        d->sweepStop = true;
    }
    d->sweepWake.notify_all();
    if (d->sweeper.joinable())
        d->sweeper.join();
    d->sockets.clear();
    d->waiting.clear();
}

bool HttpServer::running() const
{
    return d->daemon != nullptr;
}

quint16 HttpServer::port() const
{
    return d->boundPort;
}
