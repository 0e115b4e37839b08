#pragma once

#include "consolesettings.h"
#include "httpserver.h"

#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>

class ConsoleBackend;

// What the console answers, apart from who may ask: the pages, the API's JSON, the edits of
// the pages' forms, the uploads. Runs on the event loop's thread; every edit goes through
// the data session, which saves first.
namespace ConsoleViews {

HttpResponse html(int status, const QByteArray& body);
HttpResponse text(int status, const QString& message);
HttpResponse json(const QByteArray& body);
HttpResponse jsonError(int status, const QString& message);
HttpResponse redirect(const QByteArray& location);
QByteArray cookie(const QByteArray& name, const QByteArray& value, const QByteArray& path,
                  bool secure, qint64 maxAgeSecs);

// application/x-www-form-urlencoded, UTF-8; a repeated name keeps each value, joined by '\n'.
QMap<QString, QString> parseForm(const QByteArray& body);

// "媒体" in the data folder, made when missing.
QString mediaFolder(const QString& dataDir);
// Whether it is a real folder (not a link) that can be written.
bool mediaFolderUsable(const QString& dataDir);
// The audio files of the media folder, by name.
QStringList mediaFiles(const QString& dataDir);

// Which kind of audio the first bytes of a file show; empty when none (the extension that
// the stored name gets: "mp3", "wav", "ogg", "opus", "flac", "m4a", "aac").
QString audioKindOf(const QByteArray& head);
// A file name that stays inside a folder: no folder part, no control or reserved character,
// no leading dot, at most 200 bytes, ending in ".<kind>".
QString safeMediaName(const QString& given, const QString& kind);

struct UploadResult
{
    bool ok = false;
    QString message;
    QString fileName;
};
// Moves the uploaded temporary file into the media folder under a safe name, or removes it.
UploadResult storeUpload(const QString& dataDir, const QString& tempPath, const QString& name);

QJsonObject status(ConsoleBackend& backend, quint64 version, quint64 dataVersion);
HttpResponse apiGet(ConsoleBackend& backend, const QString& what,
                    const QMap<QString, QString>& query);
HttpResponse apiPost(ConsoleBackend& backend, const QString& what, const QJsonObject& args);

struct Flash
{
    QString text;
    QString kind; // "ok", "error"
};

struct PendingImport
{
    bool active = false;
    QString fileName;
    QStringList holidays;
    QStringList workdays;
    QStringList preview;
    QString error;
    bool anyChange = false;
};
PendingImport previewImport(ConsoleBackend& backend, const QString& fileName,
                            const QByteArray& ics);

struct PageContext
{
    QString dataDir;
    ConsoleBackend& backend;
    QByteArray csrf;
    QMap<QString, QString> query;
    Flash flash;
    QString fingerprint;
    QList<ConsoleSettings::Token> tokens;
    PendingImport pendingImport;
};
HttpResponse renderPage(const QString& path, const PageContext& context);

struct PostContext
{
    QString dataDir;
    ConsoleBackend& backend;
    QByteArray csrf;
    QMap<QString, QString> form;
    PendingImport pendingImport; // in: the one waiting; out: one still waiting
};
struct PostOutcome
{
    QByteArray redirect;   // answered by a redirect when not empty
    HttpResponse response; // otherwise
    QString flash;
    QString flashKind = QStringLiteral("ok");
    bool changed = false;
};
PostOutcome handlePost(const QString& path, PostContext& context);

} // namespace ConsoleViews
