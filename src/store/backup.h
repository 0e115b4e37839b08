#pragma once

#include <QString>

// Backup and import: copies every "*.ini" entry of folder `from` into folder `to` (created
// when missing, one level), and the zone files ("zones.conf", "zone-tasks.conf"), replacing
// files of the same name; folders whose names match are copied the same way, recursively. Each file
// is written atomically, so copying a folder or a file onto itself leaves it intact, and the
// destination tree is never copied into itself. A file that cannot be copied does not stop the
// others; the result is false when any copy failed, and the last failure is recorded for
// lastSaveFailure() (savefailure.h): the file or folder, and why (a full disk, no permission, a
// folder that cannot be made).
bool CopyIniFiles(const QString& from, const QString& to);
