#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QString>

// File name -> bytes of every regular file in a directory; an absent name is no file.
using DirState = QMap<QString, QByteArray>;

inline DirState readDir(const QString& dir)
{
    DirState state;
    for (const QFileInfo& fi : QDir(dir).entryInfoList(QDir::Files | QDir::Hidden)) {
        QFile f(fi.filePath());
        if (f.open(QIODevice::ReadOnly))
            state.insert(fi.fileName(), f.readAll());
    }
    return state;
}
