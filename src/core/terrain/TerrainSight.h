#pragma once
// What the eye sees of a terrain model: the skyline at every azimuth step,
// the ridge lines below it, and the highest ground along one sight line.
//
// Notation: d the distance along the ground from the eye (km in formulae, m
// in names), h the model's elevation (m), hV the eye's elevation (m), R the
// refraction divisor; the terrain's sight slope is g = (h − hV − d²/R) / (1000·d),
// the draw's own rule, so that a terrain line and a point on the same ground
// coincide; atan(g) is its elevation angle. Rays follow the geodesic on GRS80.

#include "terrain/TerrainModel.h"

#include <array>
#include <optional>
#include <variant>
#include <vector>

/// Where the eye stands and what it looks with.
struct TerrainView {
    double latitude_deg = 0;   ///< on the model's datum
    double longitude_deg = 0;  ///< on the model's datum
    double elevation_m = 0;    ///< hV, the eye height above the model's ground included
    double refractionDivisor = 14.7;
    double step_deg = 0.1;           ///< between azimuths (above 0)
    double maxDistance_m = 300'000;  ///< how far a ray goes
    double crestDrop_deg = 0.05;     ///< how far the ground behind a crest must fall
    int threads = 0;                 ///< how many rays at once; 0: one per core
    /// Below 360: only the rays from `fromAzimuth_deg` clockwise over this
    /// span, its end included, and no line joins across the gap.
    double span_deg = 360;
    double fromAzimuth_deg = 0;
};

/// A sample of the terrain as seen from the eye.
struct TerrainVertex {
    double azimuth_deg = 0;    ///< in [0, 360)
    double elevation_deg = 0;  ///< atan(g)
    double distance_m = 0;
    double latitude_deg = 0;
    double longitude_deg = 0;
    double elevation_m = 0;  ///< h
};

struct TerrainSkylineSample {
    double azimuth_deg = 0;            ///< a multiple of the step (from the span's start) in [0, 360)
    std::optional<TerrainVertex> top;  ///< none where the ray met no data beyond 0.5 km
};

/// A ridge line: crests of neighbouring azimuths, in ascending azimuth (across north as one line).
struct RidgeLine {
    bool skyline = false;  ///< the skyline itself, not a nearer crest
    std::vector<TerrainVertex> vertices;
};

struct TerrainPanorama {
    std::vector<TerrainSkylineSample> skyline;
    std::vector<RidgeLine> ridges;        ///< the skyline's pieces first, then the crests by first azimuth
    std::optional<double> groundAtEye_m;  ///< the model's elevation under the eye
};

/// The closest sight distance (m): ground nearer than this is the eye's own summit.
constexpr double nearestTerrainSight_m = 500;

/// Reads what the view needs of the model into memory, then casts one ray
/// per azimuth step over all cores. Fails for a model that does not cover
/// the eye, or when `progress` cancels.
[[nodiscard]] std::variant<TerrainPanorama, TerrainFailure> ComputeTerrainPanorama(TerrainModel& model,
                                                                                   const TerrainView& view,
                                                                                   const TerrainProgress& progress
                                                                                   = {});

/// The highest terrain along one sight line for one divisor.
struct TerrainHighest {
    double slope = 0;       ///< g_m
    double distance_m = 0;  ///< d_m
};

/// The highest terrain slope on the geodesic from the eye towards a point,
/// between 0.5 km and the point's distance less max(1 % of it, 3 cells) (the
/// point stands on that ground), for each of `divisors`; none where no sample
/// has data. Reads only what Load put in memory: load a box around both first.
template <size_t N>
std::array<std::optional<TerrainHighest>, N> HighestTerrainTowards(const TerrainModel& model, const TerrainView& eye,
                                                                   double latitude_deg, double longitude_deg,
                                                                   const std::array<double, N>& divisors);

/// The box (degrees) within `radius_m` of a position, for TerrainModel::Load.
GeoBox BoxAround(double latitude_deg, double longitude_deg, double radius_m);

/// The geodesic distance on GRS80 between two positions (m).
double GroundDistance_m(double latitude1_deg, double longitude1_deg, double latitude2_deg, double longitude2_deg);

// The divisors the verdicts use: the draw's own and those of the sensitivity.
extern template std::array<std::optional<TerrainHighest>, 4> HighestTerrainTowards<4>(const TerrainModel&,
                                                                                      const TerrainView&, double,
                                                                                      double,
                                                                                      const std::array<double, 4>&);
extern template std::array<std::optional<TerrainHighest>, 1> HighestTerrainTowards<1>(const TerrainModel&,
                                                                                      const TerrainView&, double,
                                                                                      double,
                                                                                      const std::array<double, 1>&);
