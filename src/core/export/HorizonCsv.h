#pragma once
// The skyline as CSV, for any program that reads a horizon profile.

#include "terrain/TerrainSight.h"
#include "visibility/Skyline.h"

#include <QByteArray>

/// UTF-8 CSV with CR LF: `azimuth_deg,elevation_deg,distance_m,segment`, one
/// row per sample where the skyline is defined; `segment` is "a-b", or
/// "terrain" where the terrain model's skyline is the higher.
QByteArray HorizonCsv(const std::vector<SkylineSample>& skyline);

/// The terrain's ridge lines as CSV (UTF-8, CR LF): `line,azimuth_deg,
/// elevation_deg,distance_m,latitude_deg,longitude_deg,elevation_m`, one row
/// per vertex, the lines numbered from 0 in their order.
QByteArray RidgesCsv(const std::vector<RidgeLine>& ridges);
