#pragma once

#include <QString>
#include <QStringView>

// File names of the data directory.
namespace DataFile {
inline constexpr QStringView Tasks = u"song.ini";
inline constexpr QStringView Holidays = u"date.ini";
inline constexpr QStringView Options = u"复选控制.ini";
inline constexpr QStringView ShutdownTime = u"定时器时间设置.ini";
} // namespace DataFile

// The folder holding every data file: $TAVOLET_DATA_DIR when set; else the directory of the
// executable when it is writable and not an installed layout (a portable folder); else
// $XDG_DATA_HOME/tavolet (by default ~/.local/share/tavolet), created on first use. An
// executable with "../share/tavolet" beside it is installed: its folder is the system's
// bin/, which root could write to but which must never hold user data.
QString ResolveDataDir();
// The same choice for an executable living in `exeDir`.
QString resolveDataDirFor(const QString& exeDir);

QString DataFilePath(const QString& dir, QStringView fileName);

// Removes the temporary files that a save interrupted by a crash or power loss left in the
// data folder (".tavolet-save-…", or "<name>.ini.tmp-…" from earlier versions). Files younger than
// a minute are kept: another running instance of the program may be in the middle of its own save.
void RemoveStaleTempFiles(const QString& dir);
