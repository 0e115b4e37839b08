#pragma once

#include <QStringList>

// `tavolet-cli console enable|disable|token add NAME|token remove NAME`: the web console's
// settings for a computer without a screen. 0 done, 1 refused with the reason, 2 bad arguments.
int runConsole(const QStringList& args);
