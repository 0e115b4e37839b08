#include "zonecover.h"

#include "zones.h"

quint64 decidedZones(const ZoneSet& zones)
{
    if (zones.isEmpty())
        return 0;
    quint64 bits = kUnzonedZone;
    for (int z = 0; z < int(zones.zones().size()) && z < 63; ++z)
        bits |= quint64(1) << z;
    return bits;
}

quint64 zoneCover(const ZoneSet& zones, const QString& taskName)
{
    if (zones.coversEveryZone(taskName))
        return kEveryZone;
    quint64 bits = 0;
    for (int z : zones.coveredZones(taskName)) {
        if (z < 63)
            bits |= quint64(1) << z;
    }
    return bits;
}
