#pragma once
// Small scenes for the visibility rules: points placed by distance, azimuth
// and elevation, joined as the draw joins them.

#include "data/PointTable.h"
#include "layout/PanoramaGeometry.h"

#include <memory>
#include <vector>

/// A point as the rules see it: where it lies and how high it is.
struct Spot {
    int number;
    double distance_km;
    double azimuth_deg;
    double elevation_m;
};

/// With this divisor the drop d²/R is negligible, so slopes are (H − hV) / (1000·d).
constexpr double noDrop = 1e12;

struct Scene {
    std::unique_ptr<PointTable> table = std::make_unique<PointTable>();
    std::vector<PlotSegment> segments;
};

/// The table of the spots, joined as the draw joins them.
inline Scene SceneOf(const std::vector<Spot>& spots)
{
    Scene scene;
    for (const Spot& s : spots) {
        PointRecord& p = (*scene.table)[s.number];
        p.distanceKm = s.distance_km;
        p.azimuth = s.azimuth_deg;
        p.elevation = s.elevation_m;
    }
    scene.segments = LayOutPanorama(*scene.table, 1).segments;
    return scene;
}
