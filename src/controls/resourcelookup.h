#pragma once

#include <QString>

// Finds one of the program's own files (help, pictures) by its path relative to the resource
// folder. It looks beside the executable first, then in ../share/tavolet/ of an installed
// program, and for pictures finally in the copies compiled into the program. Never the current
// directory. Returns an empty string when the file is nowhere.
QString FindResource(const QString& relativePath);

// The same search below a given program directory (the one of the running executable in
// FindResource).
QString FindResourceIn(const QString& programDir, const QString& relativePath);
