#pragma once
// Elevation models made up for the benchmarks and the samples: not real
// terrain, but ground with the features a skyline has to find.

#include <QString>

namespace bench {

/// The benchmark's model: 2° × 2° of 1″ cells (7201 × 7201, int16, tiled
/// GeoTIFF, EPSG:4326) centred on `generatedTerrainCentre`, hills and valleys
/// of a few kilometres over a 0–2500 m relief. False when it cannot be written.
[[nodiscard]] bool WriteBenchTerrain(const QString& path);

inline constexpr double benchTerrainCentreLatitude_deg = 35.5;
inline constexpr double benchTerrainCentreLongitude_deg = 139.0;
inline constexpr double benchTerrainSide_deg = 2;

/// A model made from a data file's own points: each target a cone as high
/// as the point (a base of 6 m per metre of height), each joined pair of
/// obstacles a ridge between their elevations, the viewpoint a hill of its
/// own height, and some made-up hills around; 0.001° cells over the points.
[[nodiscard]] bool WriteListTerrain(const QString& dataFile, const QString& path);

/// The benchmark's model, written once per run into a temporary folder.
const QString& TerrainModelPath();

/// A copy of a model in UTM zone `zone` north, as gdal_viewshed wants it.
[[nodiscard]] bool WriteUtmCopy(const QString& from, const QString& to, int zone);

}  // namespace bench
