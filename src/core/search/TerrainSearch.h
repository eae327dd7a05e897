#pragma once
// The right-click search among the terrain's lines in the picture.

#include "data/PointTable.h"
#include "draw/TerrainDraw.h"

#include <optional>

/// The drawn terrain vertex nearest to a click.
struct TerrainHit {
    TerrainVertex vertex;
    double apparentHeight_m = 0;
    double distance_twips = 0;
};

/// The vertex of `lines` nearest to (x, y) in twips, the first on ties; nothing
/// when none lies within the points' search radius.
std::optional<TerrainHit> FindNearestTerrain(const std::vector<TerrainPictureLine>& lines,
                                             const HeightParameters& heights, float x_twips, float y_twips);

/// A terrain hit as the results window shows a point: the name 地形, its
/// position on the list's datum packed as a data line writes it, the
/// elevation to the metre.
PointRecord TerrainPointRecord(const TerrainHit& hit, double latitude_deg, double longitude_deg);
