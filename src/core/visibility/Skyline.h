#pragma once
// The skyline: the highest drawn line at every azimuth.
//
// Notation as in Visibility.h. S(A) is the largest atan(g_s) over the drawn
// segments that cover the azimuth A (no distance condition); it is
// undefined where no segment covers A.

#include "layout/PanoramaGeometry.h"
#include "sight/Sight.h"

#include <optional>
#include <vector>

/// The skyline's default sampling step (degrees).
constexpr double defaultSkylineStep_deg = 0.1;

/// The segment that gives the skyline at one azimuth.
struct SkylineTop {
    double elevation_deg = 0;  ///< S: atan(g_s), degrees above the horizontal
    double distance_km = 0;    ///< d_s
    int fromNumber = 0;        ///< the segment (fromNumber, toNumber)
    int toNumber = 0;
    bool terrain = false;  ///< the terrain model's skyline stands higher here (no segment)
};

struct SkylineSample {
    double azimuth_deg = 0;         ///< in [0, 360)
    std::optional<SkylineTop> top;  ///< none where no segment covers the azimuth
};

/// The skyline at every multiple of `step_deg` (above 0) in [0, 360) and at
/// the azimuth of every segment end, in ascending azimuth, each azimuth once.
std::vector<SkylineSample> ComputeSkyline(const PointTable& table, const std::vector<PlotSegment>& segments,
                                          const HeightParameters& heights, double step_deg = defaultSkylineStep_deg);
