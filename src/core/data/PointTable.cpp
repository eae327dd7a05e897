#include "data/PointTable.h"

#include <algorithm>

void PointTable::clear()
{
    for (PointRecord& r : records_) {
        r.latDms = r.latTenths = r.lonDms = r.lonTenths = r.elevation = 0;
        r.distanceKm = r.azimuth = r.apparentHeight = r.latitude = r.longitude = 0;
        r.plotX = r.plotY = 0;
    }
}

bool PointTable::allEmpty() const
{
    return std::all_of(records_.begin(), records_.end(), [](const PointRecord& r) { return r.isEmpty(); });
}
