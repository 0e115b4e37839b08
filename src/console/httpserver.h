#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>
#include <memory>

// One request as the console's handlers see it. Header names are lower case.
struct HttpRequest
{
    QByteArray method;
    QString path; // decoded, without the query
    QMap<QString, QString> query;
    QMap<QByteArray, QByteArray> headers;
    QMap<QByteArray, QByteArray> cookies;
    QByteArray body;    // a small body (forms, JSON), empty for an upload
    QString uploadPath; // an upload's temporary file, empty otherwise
    qint64 uploadBytes = 0;
    QString peer; // the client's address, textual

    QByteArray header(const char* lowerName) const { return headers.value(QByteArray(lowerName)); }
};

struct HttpResponse
{
    int status = 200;
    QByteArray contentType = "text/html; charset=utf-8";
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;

    void addHeader(const QByteArray& name, const QByteArray& value)
    {
        headers.append(qMakePair(name, value));
    }
};

// The part of a request that the server answers later, from any thread, exactly once.
class HttpExchange
{
public:
    virtual ~HttpExchange() = default;
    virtual const HttpRequest& request() const = 0;
    virtual void respond(HttpResponse response) = 0;
};

// The listening side of the console, on libmicrohttpd. Its network work runs on a thread of
// its own, so a slow or hostile client holds up neither the event loop that rings the bells
// nor another client. Every request is bounded: the request line and headers in size
// (kHeaderBytes) and time (kHeaderSecs from the connection or the previous answer), a
// small body in size (kBodyBytes), an upload in size (kUploadBytes) and speed, connections
// in number in all and per address. The handler gets each request once it is complete and
// answers it when it likes (the connection waits without holding the thread).
class HttpServer final
{
public:
    static constexpr int kHeaderBytes = 16 * 1024;
    static constexpr int kHeaderSecs = 10;
    static constexpr int kIdleSecs = 30;
    static constexpr qint64 kBodyBytes = 256 * 1024;
    static constexpr qint64 kUploadBytes = 200LL * 1024 * 1024;
    static constexpr qint64 kUploadMinBytesPerSec = 16 * 1024; // averaged after 10 s
    static constexpr int kConnections = 512;
    static constexpr int kConnectionsPerAddress = 64;

    struct Options
    {
        QHostAddress address = QHostAddress::Any; // Any: every address, IPv4 and IPv6
        quint16 port = 8765;
        QByteArray certificatePem; // both empty: plain HTTP
        QByteArray keyPem;
        QString uploadFolder; // where an upload's temporary file goes
    };

    // Whether a request may send a body that is an upload (true) or a small one (false), or
    // is refused before its body is read (the response given). Called on the server's
    // thread, with the headers only; must be quick and thread-safe.
    using BodyGate =
        std::function<bool(const HttpRequest& head, bool* upload, HttpResponse* refusal)>;
    using Handler = std::function<void(std::shared_ptr<HttpExchange>)>;

    HttpServer(Options options, BodyGate gate, Handler handler);
    ~HttpServer(); // stop()

    // False with the reason in `error` when the port could not be opened.
    bool start(QString* error = nullptr);
    // Answers every waiting request with 503 and closes every connection.
    void stop();
    bool running() const;
    quint16 port() const;

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};
