#pragma once

#include <QByteArray>
#include <QString>

// The console's own HTTPS certificate: made once, when the console is switched on, for the
// computer's name, "localhost", the loopback addresses and the computer's addresses then,
// valid for ten years; kept as
// "网页管理.crt" and "网页管理.key" in the data folder, both private to their owner.
struct SelfSignedCertificate
{
    QByteArray certificatePem;
    QByteArray keyPem;
    QString fingerprint; // SHA-256 of the certificate, "AB:CD:…"

    bool isNull() const { return certificatePem.isEmpty() || keyPem.isEmpty(); }

    // The stored certificate, or a new one stored first; null when neither works.
    static SelfSignedCertificate ensure(const QString& dataDir, QString* error = nullptr);
    // The stored one only.
    static SelfSignedCertificate load(const QString& dataDir);
    static QString fingerprintOf(const QByteArray& certificatePem);
};
