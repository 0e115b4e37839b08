#include "consolesecrets.h"

#include <sodium.h>

namespace ConsoleSecrets {

namespace {
constexpr unsigned long long kOps = 2;
constexpr size_t kMemory = 19u * 1024u * 1024u;
} // namespace

bool init()
{
    return sodium_init() >= 0;
}

QString hash(const QByteArray& secret)
{
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, secret.constData(), static_cast<unsigned long long>(secret.size()),
                          kOps, kMemory) != 0)
        return {};
    return QString::fromLatin1(out);
}

bool verify(const QString& hash, const QByteArray& secret)
{
    const QByteArray stored = hash.toLatin1();
    if (stored.isEmpty() || stored.size() >= crypto_pwhash_STRBYTES)
        return false;
    return crypto_pwhash_str_verify(stored.constData(), secret.constData(),
                                    static_cast<unsigned long long>(secret.size())) == 0;
}

QByteArray randomText(int bytes)
{
    QByteArray raw(bytes, Qt::Uninitialized);
    randombytes_buf(raw.data(), static_cast<size_t>(raw.size()));
    return raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

QByteArray digest(const QByteArray& value)
{
    static const QByteArray key = [] {
        QByteArray k(crypto_generichash_KEYBYTES, Qt::Uninitialized);
        randombytes_buf(k.data(), static_cast<size_t>(k.size()));
        return k;
    }();
    QByteArray out(32, Qt::Uninitialized);
    crypto_generichash(reinterpret_cast<unsigned char*>(out.data()), 32,
                       reinterpret_cast<const unsigned char*>(value.constData()),
                       static_cast<unsigned long long>(value.size()),
                       reinterpret_cast<const unsigned char*>(key.constData()),
                       static_cast<size_t>(key.size()));
    return out;
}

bool equal(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size() || a.isEmpty())
        return false;
    return sodium_memcmp(a.constData(), b.constData(), static_cast<size_t>(a.size())) == 0;
}

} // namespace ConsoleSecrets
