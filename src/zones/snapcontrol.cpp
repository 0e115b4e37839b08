#include "snapcontrol.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

SnapControl::SnapControl(QObject* parent)
    : QObject(parent), m_socket(new QTcpSocket(this)), m_retry(new QTimer(this)),
      m_expiry(new QTimer(this))
{
    m_retry->setSingleShot(true);
    m_retry->setInterval(kRetryMs);
    connect(m_retry, &QTimer::timeout, this, &SnapControl::tryConnect);
    m_expiry->setInterval(500);
    connect(m_expiry, &QTimer::timeout, this, &SnapControl::expire);
    connect(m_socket, &QTcpSocket::connected, this, [this] {
        m_connected = true;
        m_expiry->start();
        emit connectedChanged(true);
    });
    connect(m_socket, &QTcpSocket::readyRead, this, &SnapControl::onReadyRead);
    connect(m_socket, &QTcpSocket::disconnected, this, &SnapControl::onGone);
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this] {
        if (m_socket->state() != QAbstractSocket::ConnectedState)
            onGone();
    });
}

SnapControl::~SnapControl()
{
    m_socket->disconnect(this);
    // What was asked last (the rooms given back their volume as the program ends) still
    // goes out: handed to the system, and with nothing unread the close is no reset.
    if (m_connected) {
        m_socket->flush();
        m_socket->readAll();
    }
    m_socket->abort();
}

void SnapControl::connectTo(const QString& host, quint16 port)
{
    if (host == m_host && port == m_port && (m_connected || m_retry->isActive()))
        return;
    m_host = host;
    m_port = port;
    m_socket->abort();
    onGone();
    m_retry->stop();
    if (!m_host.isEmpty())
        tryConnect();
}

void SnapControl::tryConnect()
{
    if (m_host.isEmpty() || m_socket->state() != QAbstractSocket::UnconnectedState)
        return;
    m_pending.clear();
    m_socket->connectToHost(m_host, m_port);
}

void SnapControl::onGone()
{
    const bool was = m_connected;
    m_connected = false;
    m_expiry->stop();
    std::map<qint64, Waiting> waiting;
    waiting.swap(m_waiting);
    for (auto& [id, w] : waiting)
        if (w.answer)
            w.answer({}, u"与 snapserver 的控制连接已断开"_s);
    if (was)
        emit connectedChanged(false);
    if (!m_host.isEmpty() && !m_retry->isActive())
        m_retry->start();
}

void SnapControl::expire()
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    for (auto it = m_waiting.begin(); it != m_waiting.end();) {
        if (now - it->second.sentMs > kAnswerMs) {
            const Answer answer = std::move(it->second.answer);
            it = m_waiting.erase(it);
            if (answer)
                answer({}, u"snapserver 没有回答"_s);
        } else {
            ++it;
        }
    }
}

void SnapControl::call(const QString& method, const QJsonObject& params, Answer answer)
{
    if (!m_connected) {
        if (answer)
            answer({}, u"没有连接到 snapserver 的控制端口"_s);
        return;
    }
    const qint64 id = m_nextId++;
    QJsonObject request{{u"jsonrpc"_s, u"2.0"_s}, {u"id"_s, id}, {u"method"_s, method}};
    if (!params.isEmpty())
        request.insert(u"params"_s, params);
    m_waiting[id] = Waiting{std::move(answer), QDateTime::currentMSecsSinceEpoch()};
    m_socket->write(QJsonDocument(request).toJson(QJsonDocument::Compact) + "\r\n");
}

void SnapControl::onReadyRead()
{
    m_pending += m_socket->readAll();
    qsizetype end = 0;
    while ((end = m_pending.indexOf('\n')) >= 0) {
        const QByteArray line = m_pending.left(end);
        m_pending.remove(0, end + 1);
        const QJsonDocument doc = QJsonDocument::fromJson(line);
        // A batch holds several objects; the server sends its notifications one by one.
        const QJsonArray batch = doc.isArray() ? doc.array() : QJsonArray{doc.object()};
        for (const QJsonValue item : batch) {
            const QJsonObject message = item.toObject();
            if (message.contains(u"id"_s) && !message.value(u"id"_s).isNull()) {
                const auto it = m_waiting.find(message.value(u"id"_s).toInteger());
                if (it == m_waiting.end())
                    continue;
                const Answer answer = std::move(it->second.answer);
                m_waiting.erase(it);
                if (!answer)
                    continue;
                if (message.contains(u"error"_s))
                    answer({}, message.value(u"error"_s)
                                   .toObject()
                                   .value(u"message"_s)
                                   .toString(u"snapserver 拒绝了请求"_s));
                else
                    answer(message.value(u"result"_s), {});
            } else if (message.contains(u"method"_s)) {
                emit notification(message.value(u"method"_s).toString(),
                                  message.value(u"params"_s).toObject());
            }
        }
    }
    if (m_pending.size() > kMostLineBytes) {
        m_pending.clear();
        m_socket->abort();
    }
}
