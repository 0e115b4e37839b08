#pragma once

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QString>

#include <functional>
#include <mutex>
#include <optional>

// Who may use the console: the sessions of the pages (a random id in an HttpOnly cookie, each
// with its own CSRF token, 8 hours at most), the failed attempts per address (five in a minute
// and the address is refused for a minute), and the API tokens already checked. Safe to use
// from any thread. Only digests of session ids and tokens are held.
class ConsoleAuth
{
public:
    static constexpr qint64 kSessionMs = 8LL * 3600 * 1000;
    static constexpr qint64 kFailureWindowMs = 60 * 1000;
    static constexpr qint64 kBlockMs = 60 * 1000;
    static constexpr int kMaxFailures = 5;
    static constexpr int kMaxSessions = 1000;

    using Now = std::function<qint64()>; // ms, steady
    explicit ConsoleAuth(Now now = {});

    struct Session
    {
        QByteArray csrf;
        qint64 expiresMs = 0;
    };
    // A new session: the cookie's value, and its CSRF token in `csrf`.
    QByteArray createSession(QByteArray* csrf);
    std::optional<Session> session(const QByteArray& cookie) const;
    void endSession(const QByteArray& cookie);
    void endAllSessions();
    int sessionCount() const;

    // Whether the address is refused now.
    bool blocked(const QString& address) const;
    // One failure; true when it is the one that starts the refusal.
    bool noteFailure(const QString& address);

    // API tokens known good, by their text's digest, until the tokens change.
    std::optional<QString> knownToken(const QByteArray& text) const;
    void rememberToken(const QByteArray& text, const QString& name);
    void forgetTokens();

private:
    qint64 now() const;

    Now m_now;
    mutable std::mutex m_mutex;
    QHash<QByteArray, Session> m_sessions;
    QHash<QString, QList<qint64>> m_failures;
    QHash<QString, qint64> m_blockedUntil;
    QHash<QByteArray, QString> m_tokens;
};
