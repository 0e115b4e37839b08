#pragma once

#include <QByteArray>
#include <QString>

// The name every save's temporary file starts with, followed by a number in base 36.
inline constexpr char kTemporaryPrefix[] = ".tavolet-save-";

// Replaces the file at `path` with `bytes`: a temporary file in the same folder is written,
// flushed to disk and renamed over the old one, and the folder entry is flushed too. Any
// error (a full disk, a write limit, a missing folder) leaves the old file as it was and no
// temporary file behind. A symbolic link at `path` is replaced, not followed, so that a
// link never leads a write out of the data directory. Keeps the old file's permissions.
// A failure is recorded for lastSaveFailure() (savefailure.h).
bool writeFileAtomically(const QString& path, const QByteArray& bytes);
