#pragma once

#include <QUrl>

#include <functional>

// Hands an address or a document to the desktop's default application. Returns false when
// nothing could take it. Controls take one of these so that tests can stand in for the desktop.
using UrlOpener = std::function<bool(const QUrl&)>;

// The desktop's own handler (xdg-open or the portal, through QDesktopServices).
bool OpenWithDesktop(const QUrl& url);

// Opens a local document with the desktop's opener (xdg-open) and tells `done` whether it was
// opened: false when the opener is missing or ends with a failure (no program for the file)
// within a few seconds; true when it succeeds or is still busy by then (an opener that waits
// for the browser it started). Without xdg-open, asks QDesktopServices. `done` runs once, from
// the event loop, while `context` lives.
void OpenDocumentChecked(const QUrl& url, QObject* context, std::function<void(bool)> done);

// The target of a link or command as a URL: web and mail addresses stay as they are, a path
// becomes a file URL.
QUrl TargetUrl(const QString& target);
