#pragma once

#include <QString>
#include <QStringList>

// Data directories in shapes that real machines produce: a file cut short by a crash or a
// full disk, random bytes, a file of 50 MB, one saved as UTF-8 by an editor instead of GBK,
// one with 100,000 sections. Every data file of the directory (the task file, the first
// task's playlist, holidays, options, shutdown time) gets the same shape.
namespace HostileFiles {

// "truncated", "binary", "huge", "utf8", "sections".
QStringList kinds();
bool makeDirectory(const QString& dir, const QString& kind);

// The first task of the well-formed content, whose playlist file the directory holds.
inline constexpr QStringView kFirstTask = u"早操";
// Sections of the task file of each kind that a reader must find whole.
int wholeTasks(const QString& kind);

} // namespace HostileFiles
