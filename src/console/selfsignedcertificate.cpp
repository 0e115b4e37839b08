#include "selfsignedcertificate.h"

#include "consolesettings.h"
#include "ini/atomicfile.h"

#include <QDir>
#include <QFile>
#include <QHostInfo>
#include <QNetworkInterface>

#include <gnutls/crypto.h>
#include <gnutls/gnutls.h>
#include <gnutls/x509.h>

#include <ctime>

namespace {

QByteArray readSmall(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.read(64 * 1024);
}

QByteArray exported(gnutls_datum_t& datum)
{
    QByteArray out(reinterpret_cast<const char*>(datum.data), static_cast<qsizetype>(datum.size));
    gnutls_free(datum.data);
    datum.data = nullptr;
    return out;
}

bool make(QByteArray* certPem, QByteArray* keyPem)
{
    gnutls_x509_privkey_t key = nullptr;
    gnutls_x509_crt_t crt = nullptr;
    bool ok = false;
    do {
        if (gnutls_x509_privkey_init(&key) < 0 || gnutls_x509_crt_init(&crt) < 0)
            break;
        if (gnutls_x509_privkey_generate(key, GNUTLS_PK_ECDSA,
                                         GNUTLS_CURVE_TO_BITS(GNUTLS_ECC_CURVE_SECP256R1), 0) < 0)
            break;
        const QByteArray host = QHostInfo::localHostName().toUtf8();
        const QByteArray cn = host.isEmpty() ? QByteArray("tavolet") : host;
        gnutls_x509_crt_set_version(crt, 3);
        unsigned char serial[16];
        if (gnutls_rnd(GNUTLS_RND_NONCE, serial, sizeof serial) < 0)
            break;
        serial[0] &= 0x7f;
        gnutls_x509_crt_set_serial(crt, serial, sizeof serial);
        const time_t now = std::time(nullptr);
        gnutls_x509_crt_set_activation_time(crt, now - 24 * 3600);
        gnutls_x509_crt_set_expiration_time(crt, now + 3650L * 24 * 3600);
        gnutls_x509_crt_set_dn_by_oid(crt, GNUTLS_OID_X520_COMMON_NAME, 0, cn.constData(),
                                      static_cast<unsigned>(cn.size()));
        const char org[] = "Mirelu web console";
        gnutls_x509_crt_set_dn_by_oid(crt, GNUTLS_OID_X520_ORGANIZATION_NAME, 0, org,
                                      sizeof org - 1);
        gnutls_x509_crt_set_subject_alt_name(crt, GNUTLS_SAN_DNSNAME, cn.constData(),
                                             static_cast<unsigned>(cn.size()), GNUTLS_FSAN_APPEND);
        gnutls_x509_crt_set_subject_alt_name(crt, GNUTLS_SAN_DNSNAME, "localhost", 9,
                                             GNUTLS_FSAN_APPEND);
        const unsigned char v4[4] = {127, 0, 0, 1};
        gnutls_x509_crt_set_subject_alt_name(crt, GNUTLS_SAN_IPADDRESS, v4, 4, GNUTLS_FSAN_APPEND);
        unsigned char v6[16] = {};
        v6[15] = 1;
        gnutls_x509_crt_set_subject_alt_name(crt, GNUTLS_SAN_IPADDRESS, v6, 16, GNUTLS_FSAN_APPEND);
        // The computer's own addresses, so that a browser or curl that trusts the
        // certificate accepts it under the address it was reached at.
        for (const QHostAddress& a : QNetworkInterface::allAddresses()) {
            if (a.isLoopback() || a.isLinkLocal())
                continue;
            bool v4ok = false;
            const quint32 v4address = a.toIPv4Address(&v4ok);
            if (v4ok) {
                const unsigned char b[4] = {static_cast<unsigned char>(v4address >> 24),
                                            static_cast<unsigned char>(v4address >> 16),
                                            static_cast<unsigned char>(v4address >> 8),
                                            static_cast<unsigned char>(v4address)};
                gnutls_x509_crt_set_subject_alt_name(crt, GNUTLS_SAN_IPADDRESS, b, 4,
                                                     GNUTLS_FSAN_APPEND);
            } else if (a.protocol() == QAbstractSocket::IPv6Protocol) {
                const Q_IPV6ADDR b = a.toIPv6Address();
                gnutls_x509_crt_set_subject_alt_name(crt, GNUTLS_SAN_IPADDRESS, b.c, 16,
                                                     GNUTLS_FSAN_APPEND);
            }
        }
        gnutls_x509_crt_set_basic_constraints(crt, 0, -1);
        gnutls_x509_crt_set_key_usage(crt, GNUTLS_KEY_DIGITAL_SIGNATURE);
        gnutls_x509_crt_set_key_purpose_oid(crt, GNUTLS_KP_TLS_WWW_SERVER, 0);
        if (gnutls_x509_crt_set_key(crt, key) < 0)
            break;
        if (gnutls_x509_crt_sign2(crt, crt, key, GNUTLS_DIG_SHA256, 0) < 0)
            break;
        gnutls_datum_t out{};
        if (gnutls_x509_crt_export2(crt, GNUTLS_X509_FMT_PEM, &out) < 0)
            break;
        *certPem = exported(out);
        if (gnutls_x509_privkey_export2_pkcs8(key, GNUTLS_X509_FMT_PEM, nullptr, GNUTLS_PKCS_PLAIN,
                                              &out) < 0)
            break;
        *keyPem = exported(out);
        ok = true;
    } while (false);
    if (crt)
        gnutls_x509_crt_deinit(crt);
    if (key)
        gnutls_x509_privkey_deinit(key);
    return ok;
}

} // namespace

QString SelfSignedCertificate::fingerprintOf(const QByteArray& certificatePem)
{
    gnutls_x509_crt_t crt = nullptr;
    if (gnutls_x509_crt_init(&crt) < 0)
        return {};
    gnutls_datum_t in{
        reinterpret_cast<unsigned char*>(const_cast<char*>(certificatePem.constData())),
        static_cast<unsigned>(certificatePem.size())};
    QString text;
    unsigned char digest[32];
    size_t size = sizeof digest;
    if (gnutls_x509_crt_import(crt, &in, GNUTLS_X509_FMT_PEM) >= 0 &&
        gnutls_x509_crt_get_fingerprint(crt, GNUTLS_DIG_SHA256, digest, &size) >= 0) {
        text = QString::fromLatin1(
            QByteArray(reinterpret_cast<char*>(digest), static_cast<qsizetype>(size))
                .toHex(':')
                .toUpper());
    }
    gnutls_x509_crt_deinit(crt);
    return text;
}

SelfSignedCertificate SelfSignedCertificate::load(const QString& dataDir)
{
    SelfSignedCertificate c;
    const QDir dir(dataDir);
    c.certificatePem = readSmall(dir.filePath(ConsoleSettings::certificateFileName()));
    c.keyPem = readSmall(dir.filePath(ConsoleSettings::keyFileName()));
    if (c.isNull())
        return {};
    c.fingerprint = fingerprintOf(c.certificatePem);
    if (c.fingerprint.isEmpty())
        return {};
    return c;
}

SelfSignedCertificate SelfSignedCertificate::ensure(const QString& dataDir, QString* error)
{
    SelfSignedCertificate c = load(dataDir);
    if (!c.isNull())
        return c;
    if (!make(&c.certificatePem, &c.keyPem)) {
        if (error)
            *error = QStringLiteral("无法生成证书。");
        return {};
    }
    const QDir dir(dataDir);
    const QString keyPath = dir.filePath(ConsoleSettings::keyFileName());
    const QString certPath = dir.filePath(ConsoleSettings::certificateFileName());
    if (!ensurePrivateFile(keyPath) || !writeFileAtomically(keyPath, c.keyPem) ||
        !ensurePrivateFile(certPath) || !writeFileAtomically(certPath, c.certificatePem)) {
        if (error)
            *error = QStringLiteral("无法保存证书到数据文件夹。");
        return {};
    }
    c.fingerprint = fingerprintOf(c.certificatePem);
    return c;
}
