#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QString>

#include <functional>
#include <map>

class QTcpSocket;
class QTimer;

// A client of snapserver's control API: JSON-RPC 2.0 on its TCP control port (1705 by
// default), one JSON object a line. Requests go out at once and their answers come to their
// callbacks; the server's notifications ("Client.OnConnect", "Server.OnUpdate", …) come as
// a signal. The connection is tried again every two seconds while it is down. What the
// server sends is bounded: a line longer than 4 MiB closes the connection. A request without
// an answer within 5 s fails, as do those pending when the connection goes.
class SnapControl final : public QObject
{
    Q_OBJECT
public:
    static constexpr int kRetryMs = 2000;
    static constexpr int kAnswerMs = 5000;
    static constexpr qint64 kMostLineBytes = 4 * 1024 * 1024;

    using Answer = std::function<void(const QJsonValue& result, const QString& error)>;

    explicit SnapControl(QObject* parent = nullptr);
    ~SnapControl() override;

    // Connects (and keeps connecting) to host:port; an empty host stops.
    void connectTo(const QString& host, quint16 port);
    bool isConnected() const { return m_connected; }
    void call(const QString& method, const QJsonObject& params, Answer answer = {});

signals:
    void connectedChanged(bool connected);
    void notification(const QString& method, const QJsonObject& params);

private:
    void tryConnect();
    void onReadyRead();
    void onGone();
    void expire();

    QTcpSocket* m_socket;
    QTimer* m_retry;
    QTimer* m_expiry;
    QString m_host;
    quint16 m_port = 0;
    bool m_connected = false;
    QByteArray m_pending;
    qint64 m_nextId = 1;
    struct Waiting
    {
        Answer answer;
        qint64 sentMs = 0;
    };
    std::map<qint64, Waiting> m_waiting;
};
