#include "urlopener.h"

#include <QDesktopServices>
#include <QDir>

bool OpenWithDesktop(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

QUrl TargetUrl(const QString& target)
{
    const QString trimmed = target.trimmed();
    if (QDir::isAbsolutePath(trimmed))
        return QUrl::fromLocalFile(trimmed);
    const QUrl url(trimmed, QUrl::TolerantMode);
    if (url.isValid() && !url.scheme().isEmpty() && url.scheme().size() > 1)
        return url;
    return QUrl::fromUserInput(trimmed);
}
