#pragma once

#include "taskname.h"

#include <QString>
#include <QStringList>

// A task's playlist: the file "<task name>.ini" of the data directory, section "歌曲" with
// keys 歌曲名称0, 歌曲名称1, ... and section "多媒体文件数量" with "数量" = the number of
// entries, which is authoritative. The name is used trimmed; a name that IsValidTaskName
// refuses has no playlist file: it reads as empty and nothing is written or deleted.

// The path of the task's playlist file, or an empty text for a refused name.
QString PlaylistFilePath(const QString& dir, const QString& taskName);

QStringList ReadPlaylist(const QString& dir, const QString& taskName);

// Writes every entry and the count in one atomic save. The file is edited, not replaced:
// keys beyond the new count stay and are ignored, other lines keep their bytes.
bool WritePlaylist(const QString& dir, const QString& taskName, const QStringList& entries);

// Removes the task's playlist file; true when it is gone or never existed, false when it
// could not be removed or the name is refused (then no file is touched).
bool DeletePlaylist(const QString& dir, const QString& taskName);
