#include "announcecommand.h"

#include "datadir.h"
#include "singleinstance.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace {

int badArguments(const char* command, const QString& why)
{
    std::fprintf(stderr, "tavolet-cli %s: %s\n", command, qPrintable(why));
    return 2;
}

// Sends the request and reports the answer: 0 when the program did it, 1 otherwise.
int send(const char* command, const QString& dataDir, const QJsonObject& request)
{
    QByteArray answer;
    QString error;
    const QByteArray json = QJsonDocument(request).toJson(QJsonDocument::Compact);
    if (json.size() > SingleInstance::kMaxCommand - 16)
        return badArguments(command, u"the request is too long"_s);
    if (!SingleInstance::sendCommand(dataDir.isEmpty() ? ResolveDataDir() : dataDir, json, -1,
                                     &answer, &error)) {
        std::fprintf(stderr, "tavolet-cli %s: %s\n", command, qPrintable(error));
        return 1;
    }
    const QJsonObject reply = QJsonDocument::fromJson(answer).object();
    if (!reply.value(u"ok"_s).toBool()) {
        std::fprintf(stderr, "tavolet-cli %s: refused: %s\n", command,
                     reply.value(u"error"_s).toString().toUtf8().constData());
        return 1;
    }
    const QString how = reply.value(u"how"_s).toString();
    if (!how.isEmpty())
        std::printf("%s\n", how.toUtf8().constData());
    return 0;
}

// The value after an option, or false when there is none.
bool value(const QStringList& args, qsizetype& i, QString& out)
{
    if (i + 1 >= args.size())
        return false;
    out = args.at(++i);
    return true;
}

} // namespace

int runAnnounce(const QStringList& args)
{
    QString text, file, dataDir, times;
    bool hasText = false, hasFile = false, noChime = false, detach = false;
    QJsonArray zones;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        QString v;
        if (arg == u"--text" && value(args, i, v)) {
            text = v;
            hasText = true;
        } else if (arg == u"--file" && value(args, i, v)) {
            file = v;
            hasFile = true;
        } else if (arg == u"--zone" && value(args, i, v)) {
            zones.append(v);
        } else if (arg == u"--times" && value(args, i, v)) {
            times = v;
        } else if (arg == u"--data" && value(args, i, v)) {
            dataDir = v;
        } else if (arg == u"--no-chime") {
            noChime = true;
        } else if (arg == u"--detach") {
            detach = true;
        } else {
            return badArguments("announce", u"unknown or incomplete argument %1"_s.arg(arg));
        }
    }
    if (hasText == hasFile)
        return badArguments("announce", u"give either --text TEXT or --file FILE"_s);
    QJsonObject request{
        {u"command"_s, u"announce"_s}, {u"chime"_s, !noChime}, {u"detach"_s, detach}};
    if (hasText)
        request.insert(u"text"_s, text);
    else
        request.insert(u"file"_s, QFileInfo(file).absoluteFilePath());
    if (!zones.isEmpty())
        request.insert(u"zones"_s, zones);
    if (!times.isEmpty()) {
        bool ok = false;
        const int n = times.toInt(&ok);
        if (!ok || n < 1 || n > 3)
            return badArguments("announce", u"--times wants 1, 2 or 3, not %1"_s.arg(times));
        request.insert(u"times"_s, n);
    }
    return send("announce", dataDir, request);
}

int runEmergency(const QStringList& args)
{
    if (args.isEmpty() || (args.first() != u"start" && args.first() != u"stop"))
        return badArguments("emergency", u"say start or stop"_s);
    const bool start = args.first() == u"start";
    QString dataDir;
    QJsonObject request{{u"command"_s, start ? u"emergency-start"_s : u"emergency-stop"_s}};
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        QString v;
        if (arg == u"--data" && value(args, i, v)) {
            dataDir = v;
        } else if (start && arg == u"--text" && value(args, i, v) && !request.contains(u"file"_s)) {
            request.insert(u"text"_s, v);
        } else if (start && arg == u"--file" && value(args, i, v) && !request.contains(u"text"_s)) {
            request.insert(u"file"_s, QFileInfo(v).absoluteFilePath());
        } else {
            return badArguments("emergency", u"unknown or incomplete argument %1"_s.arg(arg));
        }
    }
    return send("emergency", dataDir, request);
}
