#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The web console's settings, in "网页管理.conf" of the data folder (UTF-8, one key=value a
// line, readable by its owner only). Off by default. It holds the password and the API
// tokens only as Argon2id hashes; the certificate and its key are files of their own beside it.
struct ConsoleSettings
{
    static constexpr quint16 kDefaultPort = 8765;
    static constexpr int kMinPasswordLength = 8;

    struct Token
    {
        QString name;
        QByteArray id; // the public part of the token, which finds its hash
        QString hash;
        friend bool operator==(const Token&, const Token&) = default;
    };

    bool enabled = false;
    quint16 port = kDefaultPort;
    QString listen; // empty: every address
    bool https = true;
    QString passwordHash;
    QList<Token> tokens;

    friend bool operator==(const ConsoleSettings&, const ConsoleSettings&) = default;

    static QString fileName() { return QStringLiteral("网页管理.conf"); }
    static QString certificateFileName() { return QStringLiteral("网页管理.crt"); }
    static QString keyFileName() { return QStringLiteral("网页管理.key"); }
    static QString mediaFolderName() { return QStringLiteral("媒体"); }

    // A missing file gives the defaults; a damaged line is skipped.
    static ConsoleSettings read(const QString& dataDir);
    // One atomic save, the file private to its owner.
    bool write(const QString& dataDir) const;

    const Token* token(const QString& name) const;
};

// Why a password cannot be the console's, empty when it can.
QString passwordProblem(const QString& password);
// A token's name: 1 to 64 letters, digits, '-', '_' or '.'.
bool isValidTokenName(const QString& name);

// A new API token: the text given to its holder once, and the entry that the settings keep.
struct NewToken
{
    QByteArray text; // "tvl_<id>_<secret>"
    ConsoleSettings::Token entry;
};
NewToken makeToken(const QString& name);
// The id part of a token's text, empty when the text is no token.
QByteArray tokenId(const QByteArray& text);

// Creates `path` empty and private (0600) if it does not exist, so that the atomic save that
// follows keeps those permissions.
bool ensurePrivateFile(const QString& path);
