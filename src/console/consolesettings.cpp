#include "consolesettings.h"

#include "consolesecrets.h"
#include "ini/atomicfile.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

ConsoleSettings ConsoleSettings::read(const QString& dataDir)
{
    ConsoleSettings s;
    QFile file(QDir(dataDir).filePath(fileName()));
    if (!file.open(QIODevice::ReadOnly))
        return s;
    const QByteArray bytes = file.read(1024 * 1024);
    for (const QByteArray& rawLine : bytes.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        if (key == u"enabled") {
            s.enabled = value == u"1";
        } else if (key == u"port") {
            bool ok = false;
            const uint p = value.toUInt(&ok);
            if (ok && p > 0 && p < 65536)
                s.port = static_cast<quint16>(p);
        } else if (key == u"listen") {
            s.listen = value;
        } else if (key == u"https") {
            s.https = value != u"0";
        } else if (key == u"password") {
            s.passwordHash = value;
        } else if (key == u"token") {
            const QStringList parts = value.split(u' ', Qt::SkipEmptyParts);
            if (parts.size() == 3 && isValidTokenName(parts.at(0)))
                s.tokens.append({parts.at(0), parts.at(1).toLatin1(), parts.at(2)});
        }
    }
    return s;
}

bool ConsoleSettings::write(const QString& dataDir) const
{
    QString text = u"# 网页管理 (Mirelu多媒体定时播放系统)\n"_s;
    text += u"enabled="_s + (enabled ? u"1"_s : u"0"_s) + u'\n';
    text += u"port="_s + QString::number(port) + u'\n';
    text += u"listen="_s + listen + u'\n';
    text += u"https="_s + (https ? u"1"_s : u"0"_s) + u'\n';
    text += u"password="_s + passwordHash + u'\n';
    for (const Token& t : tokens)
        text += u"token="_s + t.name + u' ' + QString::fromLatin1(t.id) + u' ' + t.hash + u'\n';
    const QString path = QDir(dataDir).filePath(fileName());
    return ensurePrivateFile(path) && writeFileAtomically(path, text.toUtf8());
}

const ConsoleSettings::Token* ConsoleSettings::token(const QString& name) const
{
    for (const Token& t : tokens)
        if (t.name == name)
            return &t;
    return nullptr;
}

QString passwordProblem(const QString& password)
{
    if (password.size() < ConsoleSettings::kMinPasswordLength)
        return u"密码至少要有 %1 个字符。"_s.arg(ConsoleSettings::kMinPasswordLength);
    if (password.size() > 1024)
        return u"密码太长。"_s;
    return {};
}

bool isValidTokenName(const QString& name)
{
    static const QRegularExpression pattern(u"^[\\p{L}\\p{N}._-]{1,64}$"_s);
    return pattern.match(name).hasMatch();
}

NewToken makeToken(const QString& name)
{
    NewToken t;
    t.entry.name = name;
    t.entry.id = ConsoleSecrets::randomText(9);
    const QByteArray secret = ConsoleSecrets::randomText(32);
    t.text = "tvl_" + t.entry.id + '_' + secret;
    t.entry.hash = ConsoleSecrets::hash(t.text);
    return t;
}

QByteArray tokenId(const QByteArray& text)
{
    // "tvl_" + 12 characters of id + "_" + 43 characters of secret.
    if (text.size() != 4 + 12 + 1 + 43 || !text.startsWith("tvl_") || text.at(16) != '_')
        return {};
    return text.mid(4, 12);
}

bool ensurePrivateFile(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd =
        ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    if (errno != EEXIST)
        return false;
    struct stat st
    {
    };
    if (::lstat(native.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    return (st.st_mode & 077) == 0 || ::chmod(native.constData(), 0600) == 0;
}
