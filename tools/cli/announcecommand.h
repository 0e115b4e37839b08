#pragma once

#include <QStringList>

// tavolet-cli announce --text TEXT | --file FILE [--zone Z]... [--no-chime] [--times N]
//                      [--detach] [--data DIR]
// tavolet-cli emergency start [--file FILE | --text TEXT] [--data DIR]
// tavolet-cli emergency stop [--data DIR]
// Sent to the program running on the folder. 0 done, 1 no program or refused, 2 bad arguments.
int runAnnounce(const QStringList& args);
int runEmergency(const QStringList& args);
