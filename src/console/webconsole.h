#pragma once

#include "consoleauth.h"
#include "consolesettings.h"
#include "consoleviews.h"
#include "httpserver.h"

#include <QHash>
#include <QObject>
#include <QThreadPool>
#include <QTimer>

#include <memory>

class ConsoleBackend;

// The web console of a running program: follows "网页管理.conf" (checked every second, so
// that `tavolet-cli console …` and the window's dialog take effect within two seconds),
// serves the pages and the JSON API while it is switched on, and answers every request on
// the thread of the event loop, where the data lives. The network itself is HttpServer's
// thread; the password check runs on a worker thread.
class WebConsole final : public QObject
{
    Q_OBJECT
public:
    WebConsole(QString dataDir, ConsoleBackend& backend, QObject* parent = nullptr);
    ~WebConsole() override;

    // Reads the settings and starts following them.
    void start();
    void stop();

    bool serving() const { return m_server && m_server->running(); }
    quint16 port() const { return m_server ? m_server->port() : 0; }
    const ConsoleSettings& settings() const { return m_settings; }
    QString listenError() const { return m_listenError; }
    ConsoleAuth& auth() { return m_auth; }

    // Something that the overview shows changed: waiting status requests are answered.
    void notifyChanged();

    // The settings are read again now (tests; the timer does it every second).
    void reloadSettings();

signals:
    void servingChanged(bool serving);

private:
    struct Context;
    void apply(const ConsoleSettings& settings);
    void handle(const std::shared_ptr<HttpExchange>& exchange);
    bool gate(const HttpRequest& head, bool* upload, HttpResponse* refusal);

    void route(const std::shared_ptr<HttpExchange>& exchange, Context& ctx);
    void login(const std::shared_ptr<HttpExchange>& exchange);
    void api(const std::shared_ptr<HttpExchange>& exchange, Context& ctx);
    void apiWithToken(const std::shared_ptr<HttpExchange>& exchange);
    void page(const std::shared_ptr<HttpExchange>& exchange, Context& ctx);
    void post(const std::shared_ptr<HttpExchange>& exchange, Context& ctx);
    void upload(const std::shared_ptr<HttpExchange>& exchange, Context& ctx);
    void changePassword(const std::shared_ptr<HttpExchange>& exchange, Context& ctx);
    ConsoleViews::PostOutcome tokenEdit(const QString& what, const QMap<QString, QString>& form);
    QByteArray statusJson() const;
    QByteArray liveSignature() const;
    void answerWaiting();

    QString m_dataDir;
    ConsoleBackend& m_backend;
    ConsoleAuth m_auth;
    ConsoleSettings m_settings;
    QByteArray m_settingsBytes;
    QString m_fingerprint;
    QString m_listenError;
    bool m_retryListen = false;
    std::unique_ptr<HttpServer> m_server;
    QTimer m_follow;
    QTimer m_waitTimer;
    QTimer m_live;
    QByteArray m_signature;
    quint64 m_version = 1;
    quint64 m_dataVersion = 1;
    struct Waiting
    {
        std::shared_ptr<HttpExchange> exchange;
        qint64 untilMs;
    };
    QList<Waiting> m_waiting;
    // By the digest of the session's cookie: the note the next page shows, the calendar
    // import waiting for its confirmation.
    QHash<QByteArray, ConsoleViews::Flash> m_flash;
    QHash<QByteArray, ConsoleViews::PendingImport> m_imports;
    // The password and token checks (Argon2id), off the event loop's thread.
    QThreadPool m_pool;
    int m_pendingChecks = 0;
};
