/*
 * Fits a terrain panorama to the picture of a draw. One step turns the picture's view into an
 * azimuth range with one step per pixel column; the other takes ridge vertices, brings their
 * azimuths near the picture's centre and plots them in twips from their elevation angles. Nothing
 * is kept between calls.
 */
#include "draw/TerrainDraw.h"

#include "layout/PictureLayout.h"
#include "text/Units.h"

#include <cmath>

namespace {

constexpr double fullCircle_deg = 360;
constexpr double halfCircle_deg = 180;

// The azimuth within half a circle of `centre_deg`.
double NearCentre(double azimuth_deg, double centre_deg)
{
    // std::remainder gives a difference within ±180, so azimuth 350 with centre 10 becomes -10,
    // just left of the centre instead of far to its right.
    return centre_deg + std::remainder(azimuth_deg - centre_deg, fullCircle_deg);
}

}  // namespace

PictureAzimuths PictureColumnsOf(const PanoramaView& view)
{
    const double twipsPerDegree = view.twipsPerDegree / view.zoomFactor;
    PictureAzimuths columns;
    columns.step_deg = twipsPerPixel / twipsPerDegree;
    columns.span_deg = drawingAreaWidth_twips / twipsPerDegree;
    const double left_deg = view.centreAzimuth_deg - centreX_twips / twipsPerDegree;
    // std::fmod keeps the sign of its dividend, hence the added circle and the second fmod: -10
    // becomes 350, while 370 gives 10.
    columns.from_deg = std::fmod(std::fmod(left_deg, fullCircle_deg) + fullCircle_deg, fullCircle_deg);
    return columns;
}

double ApparentHeightOfAngle_m(const HeightParameters& heights, double elevation_deg)
{
    return heights.viewpointElevation_m
        + std::tan(elevation_deg / degreesPerRadian) * metresPerKilometre * heights.referenceDistance_km;
}

std::vector<TerrainPictureLine> LayOutTerrain(const Draw& draw, const TerrainPanorama& panorama)
{
    std::vector<TerrainPictureLine> lines;
    const PanoramaView& view = draw.picture.view;
    for (const RidgeLine& ridge : panorama.ridges) {
        TerrainPictureLine line;
        line.skyline = ridge.skyline;
        double previous_deg = 0;
        for (const TerrainVertex& v : ridge.vertices) {
            const double azimuth_deg = NearCentre(v.azimuth_deg, view.centreAzimuth_deg);
            // previous_deg means something only once the line has a vertex, so the emptiness test
            // comes first.
            if (!line.vertices.empty() && std::fabs(azimuth_deg - previous_deg) >= halfCircle_deg) {
                lines.push_back(std::move(line));
                line = TerrainPictureLine{ridge.skyline, {}, {}};
            }
            previous_deg = azimuth_deg;
            line.vertices.push_back(v);
            line.points.push_back(
                PlotPosition(view, azimuth_deg, ApparentHeightOfAngle_m(draw.heights, v.elevation_deg)));
        }
        if (!line.vertices.empty())
            lines.push_back(std::move(line));
    }
    return lines;
}
