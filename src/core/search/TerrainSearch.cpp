/*
 * Finds the terrain vertex drawn nearest to a click, then fills a point record from that hit and
 * from a latitude and longitude the caller supplies.
 */
#include "search/TerrainSearch.h"

#include "convert/DataFileWriting.h"
#include "search/PointSearch.h"
#include "text/Units.h"

#include <cmath>

namespace {

// The packed text of a signed angle, as the results window reads a point's.
float PackedValue(double angle_deg, QString (*packed)(double))
{
    // The sign is put back after packing, so the packing function is never given a negative angle.
    const float value = packed(std::fabs(angle_deg)).toFloat();
    return angle_deg < 0 ? -value : value;
}

}  // namespace

// Needs the `vertices` and `points` of a line to match index for index. Exactly 500 twips still
// counts, and on equal distances the earlier vertex stays; with none that near the result is
// empty.
std::optional<TerrainHit> FindNearestTerrain(const std::vector<TerrainPictureLine>& lines,
                                             const HeightParameters& heights, float x_twips, float y_twips)
{
    std::optional<TerrainHit> best;
    for (const TerrainPictureLine& line : lines)
        for (size_t i = 0; i < line.points.size(); ++i) {
            const double d
                = std::hypot(double(x_twips) - line.points[i].x_twips, double(y_twips) - line.points[i].y_twips);
            if (d <= searchRadius_twips && (!best || d < best->distance_twips))
                best
                    = TerrainHit{line.vertices[i], ApparentHeightOfAngle_m(heights, line.vertices[i].elevation_deg), d};
        }
    return best;
}

PointRecord TerrainPointRecord(const TerrainHit& hit, double latitude_deg, double longitude_deg)
{
    PointRecord record;
    record.pointName = QStringLiteral("地形");
    // These two hold packed D.MMSS values in single precision, while `latitude` and `longitude`
    // below take the decimal degrees.
    record.latText = PackedValue(latitude_deg, PackedLatitudeText);
    record.lonText = PackedValue(longitude_deg, PackedLongitudeText);
    record.elevation = std::round(hit.vertex.elevation_m);
    record.azimuth = hit.vertex.azimuth_deg;
    record.distanceKm = hit.vertex.distance_m / metresPerKilometre;
    record.distanceM = float(hit.vertex.distance_m);
    record.apparentHeight = hit.apparentHeight_m;
    record.latitude = latitude_deg;
    record.longitude = longitude_deg;
    return record;
}
