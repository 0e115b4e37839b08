#pragma once

#include <QSize>
#include <QString>

// The size the main window had when it was last closed, kept in "window.conf" in the data
// folder. It is this program's own file: the data files that the Windows program shares
// (and that backup copies, every "*.ini") stay as they are.
struct WindowSize
{
    QSize size;
    bool maximized = false;

    static QString fileName();
    // An invalid size when there is no file or it holds no usable size.
    static WindowSize read(const QString& dataDir);
    bool write(const QString& dataDir) const;
};
