#include "resourcelookup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

QString FindResource(const QString& relativePath)
{
    return FindResourceIn(QCoreApplication::applicationDirPath(), relativePath);
}

QString FindResourceIn(const QString& programDir, const QString& relativePath)
{
    if (relativePath.isEmpty() || QDir::isAbsolutePath(relativePath))
        return {};
    const QDir dir(programDir);
    const QStringList candidates{
        dir.filePath(relativePath),
        dir.filePath(u"../share/tavolet/"_s + relativePath),
        u":/tavolet/"_s + relativePath,
    };
    for (const QString& candidate : candidates) {
        const QFileInfo info(candidate);
        if (info.isFile())
            return candidate.startsWith(u':') ? candidate
                                              : QDir::cleanPath(info.absoluteFilePath());
    }
    return {};
}
