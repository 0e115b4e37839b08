#include "skin.h"

#include <QApplication>
#include <QDir>
#include <QFile>

QString Skin::attach(QApplication& app, const QStringList& directories)
{
    for (const QString& directory : directories) {
        if (directory.isEmpty())
            continue;
        QFile file(QDir(directory).filePath(QString::fromUtf16(kFileName)));
        // A skin is a small text file; anything huge is not one.
        if (file.size() > 4 * 1024 * 1024 || !file.open(QIODevice::ReadOnly))
            continue;
        app.setStyleSheet(QString::fromUtf8(file.readAll()));
        return file.fileName();
    }
    return {};
}
