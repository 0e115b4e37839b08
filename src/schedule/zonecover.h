#pragma once

#include "occasion.h"

#include <QString>

class ZoneSet;

// The zones of "zones.conf" as the timetable decides them: bit i zone i, kUnzonedZone the rooms
// in no zone. No zones defined: 0 (the whole campus is one zone).
quint64 decidedZones(const ZoneSet& zones);
// The zones a task covers: the zones named for it that are defined, and the rooms in no zone
// too when it covers every zone (全校). 0 when its named zones are all gone.
quint64 zoneCover(const ZoneSet& zones, const QString& taskName);
