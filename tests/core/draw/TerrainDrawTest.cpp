// The terrain in the picture: the rays of the picture's columns, and the lines
// where the picture puts a sight of their azimuth and elevation angle.

#include "draw/TerrainDraw.h"

#include "layout/PictureLayout.h"
#include "search/TerrainSearch.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The function returns a value, so ASSERT cannot be used in it. If the draw is refused, EXPECT
// records the failure and std::get then throws, which ends the test instead of letting it go on
// with no Draw.
Draw SampleDraw(int16_t zoomCode)
{
    const auto drawn = DrawDataFile(QStringLiteral(KZPANO_SAMPLES_DIR "/takao-fuji.kzd"),
                                    {QStringLiteral("35.37310"), QStringLiteral("139.14370"), QStringLiteral("599"),
                                     QStringLiteral("0"), QStringLiteral("14.7")},
                                    zoomCode);
    EXPECT_TRUE(std::holds_alternative<Draw>(drawn));
    return std::get<Draw>(drawn);
}

// Sets only the two angles; the vertex's other members keep their defaults, so a test that reads
// elevation or distance must fill them in itself.
TerrainVertex VertexAt(double azimuth_deg, double elevation_deg)
{
    TerrainVertex v;
    v.azimuth_deg = azimuth_deg;
    v.elevation_deg = elevation_deg;
    return v;
}

TEST(TerrainDraw, OneRayPerPixelColumnFromTheLeftEdgeToTheRightAtEveryZoom)
{
    for (const int16_t zoomCode : {zoomCodeFull, zoomCodeOne, zoomCodeTwo, zoomCodeThree}) {
        SCOPED_TRACE(zoomCode);
        const Draw draw = SampleDraw(zoomCode);
        const PictureAzimuths columns = PictureColumnsOf(draw.picture.view);
        // The span holds a whole number of steps, one for each pixel of the drawing area's width.
        ASSERT_NEAR(columns.span_deg / columns.step_deg, drawingAreaWidth_twips / twipsPerPixel, 1e-9);
        TerrainPanorama panorama;
        RidgeLine line;
        // Counts in k and multiplies, so no error builds up from repeated adding. The slack of
        // 1e-9 keeps the last column when its product lands a hair beyond the span; N steps give N
        // + 1 vertices, both edges included.
        for (int k = 0; k * columns.step_deg <= columns.span_deg + 1e-9; ++k)
            line.vertices.push_back(VertexAt(columns.from_deg + k * columns.step_deg, 1));
        panorama.ridges.push_back(line);
        const std::vector<TerrainPictureLine> laid = LayOutTerrain(draw, panorama);
        ASSERT_EQ(laid.size(), 1u);
        const std::vector<TwipPoint>& points = laid.front().points;
        EXPECT_NEAR(points.front().x_twips, 0, 1);
        EXPECT_NEAR(points.back().x_twips, drawingAreaWidth_twips, 1);
        for (size_t i = 1; i < points.size(); ++i)
            ASSERT_NEAR(points[i].x_twips - points[i - 1].x_twips, twipsPerPixel, 1) << i;
    }
}

TEST(TerrainDraw, AVertexLiesWhereThePictureDrawsAPointOfItsSight)
{
    const Draw draw = SampleDraw(zoomCodeFull);
    // 剣ヶ峰 (point 6): its sight's elevation angle atan(g) gives back its apparent height.
    const PointRecord& summit = draw.points[6];
    // The slope to the summit in metres per metre, after taking off the drop of distance squared
    // in kilometres over the divisor. For example, 3776 m seen from 599 m at 50 km with 14.7 gives
    // (3776 - 599 - 170.07) / 50000 = 0.0601, an angle of about 3.44 degrees.
    const double g = (summit.elevation - draw.heights.viewpointElevation_m
                      - summit.distanceKm * summit.distanceKm / draw.heights.refractionDivisor)
        / (1000 * summit.distanceKm);
    TerrainPanorama panorama;
    panorama.ridges.push_back({true, {VertexAt(summit.azimuth, std::atan(g) * 180 / M_PI)}});
    const std::vector<TerrainPictureLine> laid = LayOutTerrain(draw, panorama);
    ASSERT_EQ(laid.size(), 1u);
    EXPECT_TRUE(laid.front().skyline);
    EXPECT_NEAR(laid.front().points.front().x_twips, summit.plotX, 1);
    EXPECT_NEAR(laid.front().points.front().y_twips, summit.plotY, 1);
    // Off to the side at the summit's own height: 300 twips away still finds the vertex, while 501
    // finds nothing.
    const auto hit = FindNearestTerrain(laid, draw.heights, float(summit.plotX + 300), float(summit.plotY));
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->apparentHeight_m, summit.apparentHeight, 0.5);
    EXPECT_FALSE(FindNearestTerrain(laid, draw.heights, float(summit.plotX + 501), float(summit.plotY)))
        << "beyond the points' search radius";
}

TEST(TerrainDraw, ALineAcrossNorthStaysWholeNearACentreThere)
{
    Draw draw = SampleDraw(zoomCodeFull);
    // Only the view's centre is moved. Relative to 0.1 the first ridge lies at -0.2, -0.1 and 0
    // degrees and stays one line, although its raw azimuths jump from 359.9 to 0. The second lies
    // at +179.8 and, wrapped, -179.8, so it is cut into two lines of one point each.
    draw.picture.view.centreAzimuth_deg = 0.1;
    TerrainPanorama panorama;
    panorama.ridges.push_back({false, {VertexAt(359.9, 1), VertexAt(0, 1), VertexAt(0.1, 1)}});
    // Seen from the far side, the same line leaves the picture on one side and comes back on the other.
    panorama.ridges.push_back({false, {VertexAt(179.9, 1), VertexAt(180.3, 1)}});
    const std::vector<TerrainPictureLine> laid = LayOutTerrain(draw, panorama);
    ASSERT_EQ(laid.size(), 3u);
    EXPECT_EQ(laid[0].points.size(), 3u);
    EXPECT_LT(laid[0].points[2].x_twips - laid[0].points[0].x_twips, 1000);
    EXPECT_GT(laid[0].points[2].x_twips, laid[0].points[0].x_twips);
    EXPECT_EQ(laid[1].points.size(), 1u);
    EXPECT_EQ(laid[2].points.size(), 1u);
}

TEST(TerrainDraw, TheResultsWindowGetsTheSamplePackedAsADataLine)
{
    TerrainHit hit{VertexAt(238.5, 1), 1234.5, 10};
    hit.vertex.elevation_m = 1501.6;
    hit.vertex.distance_m = 25432.1;
    // The position comes in as decimal degrees and is packed with minutes and seconds as decimals:
    // 35 degrees 21 minutes 38.04 seconds becomes 35.21380, the seconds kept to a tenth. The
    // elevation is rounded, not cut off, so 1501.6 gives 1502.
    const PointRecord record = TerrainPointRecord(hit, 35 + 21.0 / 60 + 38.04 / 3600, 138 + 43.0 / 60 + 39.0 / 3600);
    EXPECT_EQ(record.pointName, QStringLiteral("地形"));
    EXPECT_FLOAT_EQ(record.latText, 35.21380f);
    EXPECT_FLOAT_EQ(record.lonText, 138.43390f);
    EXPECT_EQ(record.elevation, 1502);
    EXPECT_EQ(record.azimuth, 238.5);
    EXPECT_FLOAT_EQ(record.distanceM, 25432.1f);
    EXPECT_EQ(record.apparentHeight, 1234.5);
}

}  // namespace
