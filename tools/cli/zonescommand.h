#pragma once

#include <QStringList>

// tavolet-cli zones [list] | set ZONE [ROOM...] | remove ZONE | volume ZONE PERCENT |
// assign TASK ZONE...|全校, each with [--data DIR]. Exit 0 done, 1 refused (with the reason
// on stderr), 2 bad arguments.
int runZones(const QStringList& args);
