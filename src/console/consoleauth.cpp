#include "consoleauth.h"

#include "consolesecrets.h"

#include <chrono>

ConsoleAuth::ConsoleAuth(Now now) : m_now(std::move(now)) {}

qint64 ConsoleAuth::now() const
{
    if (m_now)
        return m_now();
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

QByteArray ConsoleAuth::createSession(QByteArray* csrf)
{
    const QByteArray cookie = ConsoleSecrets::randomText(32);
    Session s;
    s.csrf = ConsoleSecrets::randomText(32);
    const qint64 t = now();
    s.expiresMs = t + kSessionMs;
    std::lock_guard lock(m_mutex);
    for (auto it = m_sessions.begin(); it != m_sessions.end();)
        it = it->expiresMs <= t ? m_sessions.erase(it) : std::next(it);
    if (m_sessions.size() >= kMaxSessions) {
        // The one that ends first makes room.
        auto oldest = m_sessions.begin();
        for (auto it = m_sessions.begin(); it != m_sessions.end(); ++it)
            if (it->expiresMs < oldest->expiresMs)
                oldest = it;
        m_sessions.erase(oldest);
    }
    m_sessions.insert(ConsoleSecrets::digest(cookie), s);
    *csrf = s.csrf;
    return cookie;
}

std::optional<ConsoleAuth::Session> ConsoleAuth::session(const QByteArray& cookie) const
{
    if (cookie.isEmpty() || cookie.size() > 128)
        return std::nullopt;
    std::lock_guard lock(m_mutex);
    const auto it = m_sessions.constFind(ConsoleSecrets::digest(cookie));
    if (it == m_sessions.constEnd() || it->expiresMs <= now())
        return std::nullopt;
    return *it;
}

void ConsoleAuth::endSession(const QByteArray& cookie)
{
    std::lock_guard lock(m_mutex);
    m_sessions.remove(ConsoleSecrets::digest(cookie));
}

void ConsoleAuth::endAllSessions()
{
    std::lock_guard lock(m_mutex);
    m_sessions.clear();
}

int ConsoleAuth::sessionCount() const
{
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_sessions.size());
}

bool ConsoleAuth::blocked(const QString& address) const
{
    std::lock_guard lock(m_mutex);
    return m_blockedUntil.value(address, 0) > now();
}

bool ConsoleAuth::noteFailure(const QString& address)
{
    const qint64 t = now();
    std::lock_guard lock(m_mutex);
    if (m_failures.size() > 10000)
        m_failures.clear();
    QList<qint64>& list = m_failures[address];
    list.removeIf([t](qint64 at) { return at <= t - kFailureWindowMs; });
    list.append(t);
    if (list.size() >= kMaxFailures && m_blockedUntil.value(address, 0) <= t) {
        m_blockedUntil.insert(address, t + kBlockMs);
        list.clear();
        return true;
    }
    return false;
}

std::optional<QString> ConsoleAuth::knownToken(const QByteArray& text) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_tokens.constFind(ConsoleSecrets::digest(text));
    if (it == m_tokens.constEnd())
        return std::nullopt;
    return *it;
}

void ConsoleAuth::rememberToken(const QByteArray& text, const QString& name)
{
    std::lock_guard lock(m_mutex);
    if (m_tokens.size() < 1000)
        m_tokens.insert(ConsoleSecrets::digest(text), name);
}

void ConsoleAuth::forgetTokens()
{
    std::lock_guard lock(m_mutex);
    m_tokens.clear();
}
