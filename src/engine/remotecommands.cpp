#include "remotecommands.h"

#include "announcement.h"
#include "announcements.h"
#include "engine.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::Literals::StringLiterals;

namespace {

QByteArray answer(bool ok, const QString& key = {}, const QString& value = {})
{
    QJsonObject o{{u"ok"_s, ok}};
    if (!key.isEmpty())
        o.insert(key, value);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

QByteArray refusal(const QString& why)
{
    return answer(false, u"error"_s, why);
}

} // namespace

void handleRemoteCommand(Engine& engine, const QByteArray& json,
                         const std::function<void(const QByteArray&)>& reply)
{
    QJsonParseError parsed{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parsed);
    if (parsed.error != QJsonParseError::NoError || !doc.isObject()) {
        reply(refusal(u"命令的格式不对"_s));
        return;
    }
    const QJsonObject o = doc.object();
    const QString command = o.value(u"command"_s).toString();
    AnnouncementRequest request;
    request.source = AnnouncementWords::FromCommandLine;
    if (o.contains(u"file"_s)) {
        request.kind = AnnouncementRequest::Kind::File;
        request.file = o.value(u"file"_s).toString();
    } else {
        request.text = o.value(u"text"_s).toString();
    }
    for (const QJsonValue& zone : o.value(u"zones"_s).toArray())
        request.zones << zone.toString();
    request.chime = o.value(u"chime"_s).toBool(true);
    request.times = o.value(u"times"_s).toInt(1);
    QString error;
    if (command == u"announce") {
        const quint64 id = engine.announce(request, &error);
        if (!id) {
            reply(refusal(error));
            return;
        }
        if (o.value(u"detach"_s).toBool()) {
            reply(answer(true));
            return;
        }
        auto* context = new QObject(&engine);
        QObject::connect(&engine, &Engine::announcementEnded, context,
                         [context, id, reply](quint64 ended, const QString& how) {
                             if (ended != id)
                                 return;
                             reply(answer(true, u"how"_s, how));
                             context->deleteLater();
                         });
        return;
    }
    if (command == u"emergency-start") {
        const bool hasSound = o.contains(u"file"_s) || o.contains(u"text"_s);
        if (!hasSound)
            request.text.clear();
        reply(engine.startEmergency(request, &error) ? answer(true) : refusal(error));
        return;
    }
    if (command == u"emergency-stop") {
        reply(engine.stopEmergency(request.source) ? answer(true)
                                                   : refusal(u"没有正在进行的紧急广播"_s));
        return;
    }
    reply(refusal(u"不认识的命令：%1"_s.arg(command)));
}
