#pragma once

#include <QStringList>

// tavolet-cli dump: prints what the program reads from the data directory as JSON.
int runDump(const QStringList& args);
