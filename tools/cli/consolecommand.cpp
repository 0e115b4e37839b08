#include "consolecommand.h"

#include "consolesecrets.h"
#include "consolesettings.h"
#include "datadir.h"
#include "selfsignedcertificate.h"

#include <QFile>
#include <QFileInfo>
#include <QHostAddress>

#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace {

int bad(const QString& message)
{
    std::fprintf(stderr, "tavolet-cli console: %s\n", message.toLocal8Bit().constData());
    return 2;
}

int refused(const QString& message)
{
    std::fprintf(stderr, "tavolet-cli console: %s\n", message.toLocal8Bit().constData());
    return 1;
}

bool save(const ConsoleSettings& s, const QString& dir)
{
    return s.write(dir);
}

} // namespace

int runConsole(const QStringList& argsIn)
{
    QStringList args = argsIn;
    QString dir;
    QString passwordFile;
    QString listen;
    bool http = false;
    int port = -1;
    QStringList words;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        const bool hasValue = i + 1 < args.size();
        if (a == u"--data" || a == u"--password-file" || a == u"--listen" || a == u"--port") {
            if (!hasValue)
                return bad(u"missing value after %1"_s.arg(a));
            const QString v = args.at(++i);
            if (a == u"--data") {
                dir = v;
            } else if (a == u"--password-file") {
                passwordFile = v;
            } else if (a == u"--listen") {
                listen = v;
            } else {
                bool ok = false;
                port = v.toInt(&ok);
                if (!ok || port < 1 || port > 65535)
                    return bad(u"--port wants a number from 1 to 65535, not %1"_s.arg(v));
            }
        } else if (a == u"--http") {
            http = true;
        } else if (a.startsWith(u"--")) {
            return bad(u"unknown argument %1"_s.arg(a));
        } else {
            words.append(a);
        }
    }
    if (words.isEmpty())
        return bad(u"enable, disable, token add NAME or token remove NAME"_s);
    if (dir.isEmpty())
        dir = ResolveDataDir();
    if (!QFileInfo(dir).isDir())
        return refused(u"no data directory %1"_s.arg(dir));
    if (!ConsoleSecrets::init())
        return refused(u"no source of random numbers"_s);
    ConsoleSettings s = ConsoleSettings::read(dir);
    const QString command = words.takeFirst();

    if (command == u"enable") {
        if (!words.isEmpty())
            return bad(u"unexpected %1"_s.arg(words.join(u' ')));
        if (!listen.isEmpty() && listen != u"all" && QHostAddress(listen).isNull())
            return bad(u"--listen wants an address such as 192.168.1.10, not %1"_s.arg(listen));
        if (passwordFile.isEmpty() && s.passwordHash.isEmpty())
            return bad(u"--password-file FILE is required"_s);
        if (!passwordFile.isEmpty()) {
            QFile f(passwordFile);
            if (!f.open(QIODevice::ReadOnly))
                return refused(u"cannot read %1"_s.arg(passwordFile));
            QString password = QString::fromUtf8(f.read(4096));
            if (const qsizetype nl = password.indexOf(u'\n'); nl >= 0)
                password.truncate(nl);
            if (password.endsWith(u'\r'))
                password.chop(1);
            if (password.size() < ConsoleSettings::kMinPasswordLength)
                return refused(u"the password needs at least %1 characters"_s.arg(
                    ConsoleSettings::kMinPasswordLength));
            if (!passwordProblem(password).isEmpty())
                return refused(u"the password is too long"_s);
            s.passwordHash = ConsoleSecrets::hash(password.toUtf8());
            if (s.passwordHash.isEmpty())
                return refused(u"the password could not be hashed"_s);
        }
        s.enabled = true;
        if (port > 0)
            s.port = static_cast<quint16>(port);
        if (!listen.isEmpty())
            s.listen = listen == u"all" ? QString() : listen;
        s.https = !http;
        QString fingerprint;
        if (s.https) {
            QString error;
            const SelfSignedCertificate cert = SelfSignedCertificate::ensure(dir, &error);
            if (cert.isNull())
                return refused(u"no certificate: %1"_s.arg(error));
            fingerprint = cert.fingerprint;
        }
        if (!save(s, dir))
            return refused(u"cannot write %1"_s.arg(ConsoleSettings::fileName()));
        std::printf("web console on: %s://%s:%u/\n", s.https ? "https" : "http",
                    s.listen.isEmpty() ? "<this computer>" : qPrintable(s.listen),
                    unsigned(s.port));
        if (!fingerprint.isEmpty())
            std::printf("certificate SHA-256 fingerprint: %s\n", qPrintable(fingerprint));
        return 0;
    }
    if (command == u"disable") {
        if (!words.isEmpty() || !passwordFile.isEmpty() || http || port > 0 || !listen.isEmpty())
            return bad(u"disable takes only --data"_s);
        s.enabled = false;
        if (!save(s, dir))
            return refused(u"cannot write %1"_s.arg(ConsoleSettings::fileName()));
        std::printf("web console off\n");
        return 0;
    }
    if (command == u"token") {
        if (words.size() != 2 || !passwordFile.isEmpty() || http || port > 0 || !listen.isEmpty())
            return bad(u"token add NAME or token remove NAME"_s);
        const QString& name = words.at(1);
        if (!isValidTokenName(name))
            return bad(u"a token's name has 1 to 64 letters, digits, '-', '_' or '.'"_s);
        if (words.at(0) == u"add") {
            if (s.token(name))
                return refused(u"a token named %1 exists already"_s.arg(name));
            const NewToken t = makeToken(name);
            if (t.entry.hash.isEmpty())
                return refused(u"the token could not be hashed"_s);
            s.tokens.append(t.entry);
            if (!save(s, dir))
                return refused(u"cannot write %1"_s.arg(ConsoleSettings::fileName()));
            // Shown this once; only its hash is kept.
            std::printf("%s\n", t.text.constData());
            return 0;
        }
        if (words.at(0) == u"remove") {
            if (!s.token(name))
                return refused(u"no token named %1"_s.arg(name));
            s.tokens.removeIf([&name](const ConsoleSettings::Token& t) { return t.name == name; });
            if (!save(s, dir))
                return refused(u"cannot write %1"_s.arg(ConsoleSettings::fileName()));
            return 0;
        }
        return bad(u"token add NAME or token remove NAME"_s);
    }
    return bad(u"unknown command %1"_s.arg(command));
}
