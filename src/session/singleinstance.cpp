#include "singleinstance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr QByteArrayView kActivate = "activate\n";
constexpr QByteArrayView kAck = "ok\n";
constexpr QByteArrayView kCommand = "command ";
// The answer of a holder that has no window to bring forward (the program without a window).
constexpr QByteArrayView kNoWindow = "no-window\n";
// A request is one short line; a peer that sends more, or nothing for this long, is cut off.
constexpr qint64 kMaxRequest = 64;
constexpr int kPeerTimeoutMs = 5000;
constexpr int kRetryMs = 20;

// Only a process of the same user may ask for the window (the runtime folder and the
// socket's mode already keep others out; this holds even where they do not).
bool fromSameUser(const QLocalSocket* peer)
{
    ucred cred{};
    socklen_t size = sizeof cred;
    return getsockopt(static_cast<int>(peer->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred,
                      &size) == 0 &&
           cred.uid == getuid();
}

void waitMs(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

SingleInstance::SingleInstance(const QString& dataDir, QObject* parent)
    : QObject(parent), m_key(keyFor(dataDir)),
      m_runtimeDir(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation))
{}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close(); // removes the socket file
    // The lock file itself stays: removing it would let a start that already opened it and
    // one that creates it anew both hold "the" lock.
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

QString SingleInstance::lockPath() const
{
    return m_runtimeDir + u"/tavolet-"_s + m_key + u".lock"_s;
}

QString SingleInstance::socketPath() const
{
    return m_runtimeDir + u"/tavolet-"_s + m_key + u".sock"_s;
}

QString SingleInstance::realPath(const QString& path)
{
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QString head = absolute;
    QStringList rest;
    for (;;) {
        const QString canonical = QFileInfo(head).canonicalFilePath();
        if (!canonical.isEmpty())
            return rest.isEmpty() ? canonical : QDir::cleanPath(canonical + u'/' + rest.join(u'/'));
        const qsizetype slash = head.lastIndexOf(u'/');
        if (slash < 0)
            return absolute;
        rest.prepend(head.mid(slash + 1));
        head = slash == 0 ? u"/"_s : head.left(slash);
    }
}

QString SingleInstance::keyFor(const QString& dataDir)
{
    const QByteArray hash =
        QCryptographicHash::hash(realPath(dataDir).toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(hash.toHex().left(16));
}

bool SingleInstance::tryBecomePrimary()
{
    if (m_lockFd >= 0)
        return true;
    m_error.clear();
    if (m_runtimeDir.isEmpty() || !QDir().mkpath(m_runtimeDir)) {
        m_error = u"no runtime folder for the lock"_s;
        return false;
    }
    const QByteArray path = QFile::encodeName(lockPath());
    // Close-on-exec: a program started from here (a shell command, the power-off) must not
    // inherit the lock and hold the folder after this process has ended.
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        m_error = u"cannot open %1: %2"_s.arg(lockPath(), QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error != EWOULDBLOCK)
            m_error =
                u"cannot lock %1: %2"_s.arg(lockPath(), QString::fromLocal8Bit(strerror(error)));
        return false;
    }
    m_lockFd = fd;

    // Holding the lock, any socket file left is a dead holder's: replace it.
    QLocalServer::removeServer(socketPath());
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(socketPath())) {
        // Still the holder: this process schedules, later starts just cannot reach it.
        qWarning("tavolet: cannot open %s: %s", qPrintable(socketPath()),
                 qPrintable(m_server->errorString()));
        delete m_server;
        m_server = nullptr;
        return true;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* peer = m_server->nextPendingConnection())
            serve(peer);
    });
    return true;
}

void SingleInstance::serve(QLocalSocket* peer)
{
    connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
    if (!fromSameUser(peer)) {
        peer->abort();
        peer->deleteLater();
        return;
    }
    auto* timeout = new QTimer(peer);
    const auto handle = [this, peer, timeout] {
        if (!peer->canReadLine()) {
            const bool command = peer->peek(kCommand.size()) == kCommand;
            if (peer->bytesAvailable() > (command ? kMaxCommand : kMaxRequest)) {
                peer->abort();
                peer->deleteLater();
            }
            return;
        }
        // One request per connection: whatever follows it is not read.
        peer->disconnect(this);
        const QByteArray line = peer->readLine(kMaxCommand + 1);
        if (line.startsWith(kCommand) && m_commands) {
            // The answer may come much later: the peer waits as long as it likes.
            timeout->stop();
            QPointer<QLocalSocket> guard(peer);
            m_commands(line.mid(kCommand.size()).trimmed(), [guard](const QByteArray& json) {
                if (!guard)
                    return;
                guard->write(json + '\n');
                guard->disconnectFromServer();
            });
            return;
        }
        if (line == kActivate) {
            const QByteArrayView answer = m_windowless ? kNoWindow : kAck;
            peer->write(answer.data(), answer.size());
            emit activationRequested();
        }
        peer->disconnectFromServer();
    };
    connect(peer, &QLocalSocket::readyRead, this, handle);
    timeout->setSingleShot(true);
    connect(timeout, &QTimer::timeout, peer, [peer] {
        peer->abort();
        peer->deleteLater();
    });
    timeout->start(kPeerTimeoutMs);
    if (peer->bytesAvailable() > 0)
        handle();
}

bool SingleInstance::notifyPrimary(int timeoutMs)
{
    QLocalSocket socket;
    QEventLoop loop;
    bool done = false;
    bool acknowledged = false;
    QByteArray reply;
    const auto finish = [&] {
        done = true;
        loop.quit();
    };
    connect(&socket, &QLocalSocket::connected, &loop,
            [&] { socket.write(kActivate.data(), kActivate.size()); });
    connect(&socket, &QLocalSocket::readyRead, &loop, [&] {
        reply += socket.read(kMaxRequest);
        if (reply.contains('\n') || reply.size() >= kMaxRequest) {
            acknowledged = reply == kAck || reply == kNoWindow;
            m_holderHasWindow = reply != kNoWindow;
            finish();
        }
    });
    connect(&socket, &QLocalSocket::errorOccurred, &loop, finish);
    connect(&socket, &QLocalSocket::disconnected, &loop, finish);
    QTimer deadline;
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, &loop, finish);
    deadline.start(timeoutMs);
    socket.connectToServer(socketPath());
    // A refused connection is reported at once, before any loop would run.
    if (!done && socket.state() != QLocalSocket::UnconnectedState)
        loop.exec();
    socket.abort();
    return acknowledged;
}

bool SingleInstance::sendCommand(const QString& dataDir, const QByteArray& json, int waitMs,
                                 QByteArray* answer, QString* error)
{
    const SingleInstance probe(dataDir);
    QLocalSocket socket;
    socket.connectToServer(probe.socketPath());
    if (!socket.waitForConnected(2000)) {
        *error = u"no program is running on %1"_s.arg(dataDir);
        return false;
    }
    socket.write(kCommand.data(), kCommand.size());
    socket.write(json + '\n');
    socket.flush();
    QByteArray reply;
    while (!reply.contains('\n') && reply.size() < kMaxCommand) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(waitMs))
            break;
        reply += socket.read(kMaxCommand);
    }
    if (!reply.contains('\n')) {
        *error = socket.state() == QLocalSocket::ConnectedState
                     ? u"the program on %1 did not answer"_s.arg(dataDir)
                     : u"the program on %1 closed the connection without an answer"_s.arg(dataDir);
        return false;
    }
    *answer = reply.left(reply.indexOf('\n'));
    return true;
}

SingleInstance::Outcome SingleInstance::claim(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        if (tryBecomePrimary())
            return Outcome::Primary;
        if (!m_error.isEmpty())
            return Outcome::Unguarded;
        if (notifyPrimary(static_cast<int>(qMax<qint64>(1, deadline.remainingTime()))))
            return Outcome::Notified;
        if (deadline.hasExpired())
            return Outcome::Unreachable;
        waitMs(kRetryMs);
    }
}
