#pragma once

#include <QByteArray>
#include <QString>

// The console's secrets: the password and the API tokens are kept only as Argon2id hashes
// (libsodium's crypto_pwhash_str, salted, 19 MiB and two passes), and the random values of
// sessions, CSRF tokens and API tokens come from the system's generator.
namespace ConsoleSecrets {

// False when libsodium cannot start (no random source).
bool init();

QString hash(const QByteArray& secret);
bool verify(const QString& hash, const QByteArray& secret);

// `bytes` random bytes as unpadded base64url.
QByteArray randomText(int bytes = 32);

// A fast keyed digest of a high-entropy value (a session id), for a table that must not hold
// the value itself.
QByteArray digest(const QByteArray& value);

// Compares without leaking where the first difference lies.
bool equal(const QByteArray& a, const QByteArray& b);

} // namespace ConsoleSecrets
