#pragma once

#include <QUrl>

#include <functional>

// Hands an address or a document to the desktop's default application. Returns false when
// nothing could take it. Controls take one of these so that tests can stand in for the desktop.
using UrlOpener = std::function<bool(const QUrl&)>;

// The desktop's own handler (xdg-open or the portal, through QDesktopServices).
bool OpenWithDesktop(const QUrl& url);

// The target of a link or command as a URL: web and mail addresses stay as they are, a path
// becomes a file URL.
QUrl TargetUrl(const QString& target);
