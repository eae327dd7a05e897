#include "terrain/TerrainSight.h"

#include "terrain/Datum.h"

#include "TerrainTesting.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

constexpr double eyeLatitude_deg = 35.5;
constexpr double eyeLongitude_deg = 139.5;
constexpr double defaultDivisor = 14.7;
// A divisor so large that the drop d²/R vanishes: a straight sight line over a flat earth.
constexpr double noCurvature = 1e12;

double Degrees(double radians) { return radians * 180 / M_PI; }

std::unique_ptr<TerrainModel> OpenModel(const QStringList& paths)
{
    auto opened = TerrainModel::Open(paths);
    if (auto* failure = std::get_if<TerrainFailure>(&opened)) {
        ADD_FAILURE() << failure->message.toStdString();
        return nullptr;
    }
    return std::move(std::get<std::unique_ptr<TerrainModel>>(opened));
}

TerrainPanorama PanoramaOf(TerrainModel& model, const TerrainView& view)
{
    auto result = ComputeTerrainPanorama(model, view);
    if (auto* failure = std::get_if<TerrainFailure>(&result)) {
        ADD_FAILURE() << failure->message.toStdString();
        return {};
    }
    return std::get<TerrainPanorama>(result);
}

const TerrainSkylineSample* At(const TerrainPanorama& p, double azimuth_deg)
{
    for (const TerrainSkylineSample& s : p.skyline)
        if (std::fabs(s.azimuth_deg - azimuth_deg) < 1e-9)
            return &s;
    ADD_FAILURE() << "no sample at " << azimuth_deg;
    return nullptr;
}

// A cone of 1000 m with a foot of 3 km radius, its summit 20 km due east of the eye, on a plain at 0 m.
constexpr double coneHeight_m = 1000;
constexpr double coneRadius_m = 3000;
constexpr double coneDistance_m = 20000;

struct Cone {
    double latitude_deg = 0;
    double longitude_deg = 0;
    Cone() { Destination(eyeLatitude_deg, eyeLongitude_deg, 90, coneDistance_m, latitude_deg, longitude_deg); }
    std::optional<double> operator()(double latitude_deg2, double longitude_deg2) const
    {
        // Plane distances from the summit: within its 3 km they differ from the geodesic's by centimetres.
        constexpr double metresPerDegree = 110'950;  // of latitude near 35.5°
        const double east = (longitude_deg2 - longitude_deg) * metresPerDegree * std::cos(latitude_deg * M_PI / 180);
        const double north = (latitude_deg2 - latitude_deg) * metresPerDegree;
        const double r = std::hypot(east, north);
        return std::max(0.0, coneHeight_m * (1 - r / coneRadius_m));
    }
};

// The cone's grid: 0.0002° cells (18 m east–west) from 3 km west of the eye to beyond the cone.
const GeographicGrid coneGrid{eyeLatitude_deg + 0.05, eyeLongitude_deg - 0.03, 0.0002, 1750, 500};

class TerrainFiles : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }
};

using TerrainSkyline = TerrainFiles;

TEST_F(TerrainSkyline, ConeSummitAtItsClosedFormAngleWithAndWithoutCurvature)
{
    WriteGeographicTiff(path(QStringLiteral("cone.tif")), coneGrid, Cone());
    auto model = OpenModel({path(QStringLiteral("cone.tif"))});
    ASSERT_TRUE(model);
    for (const double divisor : {defaultDivisor, noCurvature}) {
        // A step fine enough that the rays read every cell at the cone (see the sampling rule).
        TerrainView view{eyeLatitude_deg, eyeLongitude_deg, 0, divisor, 0.1, 25000};
        const TerrainPanorama p = PanoramaOf(*model, view);
        const TerrainSkylineSample* s = At(p, 90);
        ASSERT_TRUE(s && s->top) << divisor;
        const double d_km = coneDistance_m / 1000;
        const double expected_deg = Degrees(std::atan((coneHeight_m - d_km * d_km / divisor) / coneDistance_m));
        // The samples and the cells miss the tip by at most half a cell each: 6 m at 20 km.
        EXPECT_NEAR(s->top->elevation_deg, expected_deg, 0.02) << divisor;
        EXPECT_NEAR(s->top->distance_m, coneDistance_m, 40) << divisor;
        EXPECT_NEAR(s->top->elevation_m, coneHeight_m, 15);
        Cone cone;
        EXPECT_NEAR(s->top->latitude_deg, cone.latitude_deg, 0.0005);
        EXPECT_NEAR(s->top->longitude_deg, cone.longitude_deg, 0.0005);
        ASSERT_TRUE(p.groundAtEye_m);
        EXPECT_NEAR(*p.groundAtEye_m, 0, 1e-6);
    }
}

TEST_F(TerrainSkyline, FlatPlainEndsAtTheCurvatureDip)
{
    const GeographicGrid plain{eyeLatitude_deg + 0.5, eyeLongitude_deg - 0.6, 0.005, 240, 200};
    WriteGeographicTiff(path(QStringLiteral("plain.tif")), plain, [](double, double) { return 0.0; });
    auto model = OpenModel({path(QStringLiteral("plain.tif"))});
    ASSERT_TRUE(model);
    constexpr double eye_m = 100;
    const TerrainPanorama p = PanoramaOf(*model, {eyeLatitude_deg, eyeLongitude_deg, eye_m, defaultDivisor, 10});
    // g = −hV/(1000 d) − d/(1000 R) is highest at d = √(R·hV) km, where g = −2√(hV/R)/1000.
    const double dip_deg = Degrees(std::atan(-2 * std::sqrt(eye_m / defaultDivisor) / 1000));
    const double horizon_m = std::sqrt(defaultDivisor * eye_m) * 1000;
    ASSERT_EQ(p.skyline.size(), 36u);
    for (const TerrainSkylineSample& s : p.skyline) {
        ASSERT_TRUE(s.top) << s.azimuth_deg;
        EXPECT_NEAR(s.top->elevation_deg, dip_deg, 0.002) << s.azimuth_deg;
        EXPECT_NEAR(s.top->distance_m, horizon_m, 3000) << s.azimuth_deg;
    }
}

TEST_F(TerrainSkyline, GeographicAndUtmGridsOfOneGroundAgree)
{
    WriteGeographicTiff(path(QStringLiteral("cone.tif")), coneGrid, Cone());
    // The same ground in UTM 54N, 20 m cells, from 3 km west of the eye to beyond the cone.
    double eastOfEye_m = 0;
    double northOfEye_m = 0;
    UtmOf(54, eyeLatitude_deg, eyeLongitude_deg, eastOfEye_m, northOfEye_m);
    WriteUtmTiff(path(QStringLiteral("cone-utm.tif")), 54, eastOfEye_m - 3000, northOfEye_m + 6000, 20, 1400, 600,
                 Cone());
    auto geographic = OpenModel({path(QStringLiteral("cone.tif"))});
    auto utm = OpenModel({path(QStringLiteral("cone-utm.tif"))});
    ASSERT_TRUE(geographic && utm);
    // Both grids read on level 0 out to the cone: their pyramids' cells lie differently.
    const TerrainView view{eyeLatitude_deg, eyeLongitude_deg, 0, defaultDivisor, 0.1, 25000};
    const TerrainPanorama a = PanoramaOf(*geographic, view);
    const TerrainPanorama b = PanoramaOf(*utm, view);
    ASSERT_EQ(a.skyline.size(), b.skyline.size());
    int compared = 0;
    for (size_t i = 0; i < a.skyline.size(); ++i) {
        if (!a.skyline[i].top || !b.skyline[i].top)
            continue;
        EXPECT_NEAR(a.skyline[i].top->elevation_deg, b.skyline[i].top->elevation_deg, 0.02) << a.skyline[i].azimuth_deg;
        ++compared;
    }
    EXPECT_GT(compared, 3000);
    EXPECT_NEAR(At(b, 90)->top->distance_m, coneDistance_m, 40);
}

TEST_F(TerrainSkyline, HolesAreSkippedAndTilesJoinWithoutSeam)
{
    const Cone cone;
    // A hole of 1 km radius across the ray to the cone, 10 km out.
    double holeLatitude_deg = 0;
    double holeLongitude_deg = 0;
    Destination(eyeLatitude_deg, eyeLongitude_deg, 90, 10000, holeLatitude_deg, holeLongitude_deg);
    const Ground holed = [&](double lat, double lon) -> std::optional<double> {
        if (GroundDistance_m(holeLatitude_deg, holeLongitude_deg, lat, lon) < 1000)
            return std::nullopt;
        return cone(lat, lon);
    };
    WriteGeographicTiff(path(QStringLiteral("whole.tif")), coneGrid, holed);
    // The same cells in two tiles whose seam runs through the cone's summit.
    GeographicGrid west = coneGrid;
    west.columns = 1250;
    GeographicGrid east = coneGrid;
    east.west_deg = coneGrid.west_deg + west.columns * coneGrid.cell_deg;
    east.columns = coneGrid.columns - west.columns;
    WriteGeographicTiff(path(QStringLiteral("west.tif")), west, holed);
    WriteGeographicTiff(path(QStringLiteral("east.tif")), east, holed);

    auto whole = OpenModel({path(QStringLiteral("whole.tif"))});
    auto tiles = OpenModel({path(QStringLiteral("west.tif")), path(QStringLiteral("east.tif"))});
    ASSERT_TRUE(whole && tiles);
    const TerrainView view{eyeLatitude_deg, eyeLongitude_deg, 0, defaultDivisor, 0.5, 30000};
    const TerrainPanorama a = PanoramaOf(*whole, view);
    const TerrainPanorama b = PanoramaOf(*tiles, view);
    const double d_km = coneDistance_m / 1000;
    EXPECT_NEAR(At(a, 90)->top->elevation_deg,
                Degrees(std::atan((coneHeight_m - d_km * d_km / defaultDivisor) / coneDistance_m)), 0.02);
    ASSERT_EQ(a.skyline.size(), b.skyline.size());
    for (size_t i = 0; i < a.skyline.size(); ++i) {
        ASSERT_EQ(a.skyline[i].top.has_value(), b.skyline[i].top.has_value()) << a.skyline[i].azimuth_deg;
        if (a.skyline[i].top) {
            EXPECT_NEAR(a.skyline[i].top->elevation_deg, b.skyline[i].top->elevation_deg, 1e-9);
        }
    }
    // Across the seam the elevation is bilinear between the two tiles' cells.
    const double seamLongitude_deg = east.west_deg;
    const auto h = tiles->ElevationAt(cone.latitude_deg, seamLongitude_deg);
    ASSERT_TRUE(h);
    EXPECT_NEAR(*h, *whole->ElevationAt(cone.latitude_deg, seamLongitude_deg), 1e-3);
    EXPECT_FALSE(tiles->ElevationAt(holeLatitude_deg, holeLongitude_deg));
}

TEST_F(TerrainSkyline, FinerModelWinsWhereTheyOverlap)
{
    // A coarse model says the cone is 500 m high; the fine one, over its smaller area, 1000 m.
    const Cone cone;
    const GeographicGrid coarse{coneGrid.north_deg + 0.05, coneGrid.west_deg - 0.05, 0.002, 250, 100};
    WriteGeographicTiff(path(QStringLiteral("coarse.tif")), coarse,
                        [&](double lat, double lon) { return *cone(lat, lon) / 2; });
    WriteGeographicTiff(path(QStringLiteral("fine.tif")), coneGrid, cone);
    auto model = OpenModel({path(QStringLiteral("coarse.tif")), path(QStringLiteral("fine.tif"))});
    ASSERT_TRUE(model);
    EXPECT_NEAR(*model->ElevationAt(cone.latitude_deg, cone.longitude_deg), coneHeight_m, 15);
    EXPECT_NEAR(*model->ElevationAt(coarse.north_deg - 0.01, coneGrid.west_deg - 0.02), 0, 1e-6)
        << "outside the fine model the coarse one answers";
}

TEST_F(TerrainSkyline, OneThreadAndAllCoresGiveTheSameResult)
{
    WriteGeographicTiff(path(QStringLiteral("cone.tif")), coneGrid, Cone());
    auto model = OpenModel({path(QStringLiteral("cone.tif"))});
    ASSERT_TRUE(model);
    TerrainView view{eyeLatitude_deg, eyeLongitude_deg, 0, defaultDivisor, 0.25, 30000};
    view.threads = 1;
    const TerrainPanorama one = PanoramaOf(*model, view);
    view.threads = 0;
    const TerrainPanorama all = PanoramaOf(*model, view);
    ASSERT_EQ(one.skyline.size(), all.skyline.size());
    for (size_t i = 0; i < one.skyline.size(); ++i) {
        ASSERT_EQ(one.skyline[i].top.has_value(), all.skyline[i].top.has_value());
        if (one.skyline[i].top) {
            EXPECT_EQ(one.skyline[i].top->elevation_deg, all.skyline[i].top->elevation_deg);
            EXPECT_EQ(one.skyline[i].top->distance_m, all.skyline[i].top->distance_m);
        }
    }
    ASSERT_EQ(one.ridges.size(), all.ridges.size());
    for (size_t i = 0; i < one.ridges.size(); ++i)
        EXPECT_EQ(one.ridges[i].vertices.size(), all.ridges[i].vertices.size());
}

TEST_F(TerrainSkyline, PartOfTheCircleCastsTheFullCirclesRaysAndJoinsNothingAcrossItsGap)
{
    WriteGeographicTiff(path(QStringLiteral("cone.tif")), coneGrid, Cone());
    auto model = OpenModel({path(QStringLiteral("cone.tif"))});
    ASSERT_TRUE(model);
    TerrainView view{eyeLatitude_deg, eyeLongitude_deg, 0, defaultDivisor, 0.25, 30000};
    const TerrainPanorama full = PanoramaOf(*model, view);
    const struct {
        double from_deg;
        double span_deg;
    } parts[] = {{80, 20}, {350, 20}, {10, 340}};
    for (const auto& part : parts) {
        SCOPED_TRACE(part.from_deg);
        view.fromAzimuth_deg = part.from_deg;
        view.span_deg = part.span_deg;
        const TerrainPanorama p = PanoramaOf(*model, view);
        // Every step from the start, the end included, each ray as the full circle casts it.
        ASSERT_EQ(p.skyline.size(), size_t(part.span_deg / 0.25) + 1);
        for (size_t k = 0; k < p.skyline.size(); ++k) {
            const double azimuth_deg = std::fmod(part.from_deg + double(k) * 0.25, 360);
            ASSERT_NEAR(p.skyline[k].azimuth_deg, azimuth_deg, 1e-9);
            const TerrainSkylineSample* same = At(full, azimuth_deg);
            ASSERT_TRUE(same);
            ASSERT_EQ(p.skyline[k].top.has_value(), same->top.has_value());
            if (same->top) {
                EXPECT_EQ(p.skyline[k].top->elevation_deg, same->top->elevation_deg) << azimuth_deg;
            }
        }
        // A line runs in the rays' order and never from the last ray on into the first.
        for (const RidgeLine& line : p.ridges) {
            for (size_t i = 1; i < line.vertices.size(); ++i) {
                const double turn_deg
                    = std::fmod(line.vertices[i].azimuth_deg - line.vertices[i - 1].azimuth_deg + 360, 360);
                EXPECT_NEAR(turn_deg, 0.25, 1e-6) << line.vertices[i].azimuth_deg;
            }
        }
    }
}

TEST_F(TerrainSkyline, TwoParallelRidgesGiveTwoLinesAtTheirDistances)
{
    // Ridges along the meridians 10 km and 20 km east of the eye, 300 m and 900 m high, 1 km wide each side.
    const double metresPerDegreeEast = 111320 * std::cos(eyeLatitude_deg * M_PI / 180);
    const Ground ridges = [&](double, double lon) -> std::optional<double> {
        const double x = (lon - eyeLongitude_deg) * metresPerDegreeEast;
        return std::max({0.0, 300 * (1 - std::fabs(x - 10000) / 1000), 900 * (1 - std::fabs(x - 20000) / 1000)});
    };
    const GeographicGrid grid{eyeLatitude_deg + 0.15, eyeLongitude_deg - 0.02, 0.0005, 560, 600};
    WriteGeographicTiff(path(QStringLiteral("ridges.tif")), grid, ridges);
    auto model = OpenModel({path(QStringLiteral("ridges.tif"))});
    ASSERT_TRUE(model);
    const TerrainPanorama p = PanoramaOf(*model, {eyeLatitude_deg, eyeLongitude_deg, 0, defaultDivisor, 1, 40000});
    const RidgeLine* skyline = nullptr;
    const RidgeLine* near = nullptr;
    for (const RidgeLine& line : p.ridges)
        for (const TerrainVertex& v : line.vertices)
            if (std::fabs(v.azimuth_deg - 90) < 1e-9) {
                if (line.skyline)
                    skyline = &line;
                else if (std::fabs(v.distance_m - 10000) < 150)
                    near = &line;
                else
                    ADD_FAILURE() << "a crest at " << v.distance_m << " m";
            }
    ASSERT_TRUE(skyline && near);
    for (const TerrainVertex& v : skyline->vertices)
        if (std::fabs(v.azimuth_deg - 90) < 30) {
            const double across = std::cos((v.azimuth_deg - 90) * M_PI / 180);
            EXPECT_NEAR(v.distance_m * across, 20000, 150) << v.azimuth_deg;
        }
    // The near ridge is a crest below the far one wherever the grid holds the far one: over ±39°
    // (beyond, the near ridge is the skyline itself).
    EXPECT_GT(near->vertices.size(), 75u);
    for (const TerrainVertex& v : near->vertices) {
        const double across = std::cos((v.azimuth_deg - 90) * M_PI / 180);
        EXPECT_NEAR(v.distance_m * across, 10000, 150) << v.azimuth_deg;
        EXPECT_NEAR(v.elevation_m, 300, 30) << v.azimuth_deg;
    }
}

TEST_F(TerrainSkyline, ModelThatMissesTheEyeIsRefused)
{
    WriteGeographicTiff(path(QStringLiteral("cone.tif")), coneGrid, Cone());
    auto model = OpenModel({path(QStringLiteral("cone.tif"))});
    ASSERT_TRUE(model);
    auto result = ComputeTerrainPanorama(*model, {eyeLatitude_deg + 1, eyeLongitude_deg, 0, defaultDivisor, 1, 1000});
    ASSERT_TRUE(std::holds_alternative<TerrainFailure>(result));
    EXPECT_EQ(std::get<TerrainFailure>(result).message, QStringLiteral("眺望位置が地形モデルの範囲外です"));
}

TEST_F(TerrainSkyline, HighestTerrainTowardsAPointStopsShortOfItsGround)
{
    WriteGeographicTiff(path(QStringLiteral("cone.tif")), coneGrid, Cone());
    auto model = OpenModel({path(QStringLiteral("cone.tif"))});
    ASSERT_TRUE(model);
    ASSERT_FALSE(model->Load(BoxAround(eyeLatitude_deg, eyeLongitude_deg, 30000)));
    const TerrainView eye{eyeLatitude_deg, eyeLongitude_deg, 0, defaultDivisor};
    // Towards the summit: only the cone's near flank, up to 1 % short of it.
    const Cone cone;
    const auto toSummit = HighestTerrainTowards<1>(*model, eye, cone.latitude_deg, cone.longitude_deg, {noCurvature});
    ASSERT_TRUE(toSummit[0]);
    EXPECT_NEAR(toSummit[0]->distance_m, coneDistance_m * 0.99, 40);
    EXPECT_NEAR(toSummit[0]->slope, coneHeight_m * (1 - 0.01 * coneDistance_m / coneRadius_m) / (0.99 * coneDistance_m),
                0.0005);
}

TEST(TerrainDatum, ShiftBackToTokyoUndoesTheShiftToJgd2011)
{
    const auto moved = TokyoToJgd2011(35.68, 139.77);
    ASSERT_TRUE(moved);
    const auto back = Jgd2011ToTokyo(moved->latitude_deg, moved->longitude_deg);
    ASSERT_TRUE(back);
    EXPECT_LT(GroundDistance_m(35.68, 139.77, back->latitude_deg, back->longitude_deg), 0.01);
}

TEST(TerrainDatum, PointNearTokyoMovesAbout460Metres)
{
    constexpr double latitude_deg = 35.68;
    constexpr double longitude_deg = 139.77;
    const auto moved = TokyoToJgd2011(latitude_deg, longitude_deg);
    ASSERT_TRUE(moved);
    // PROJ's Helmert shift moves central Tokyo some 460 m (the grid of the survey gives much the same).
    EXPECT_NEAR(GroundDistance_m(latitude_deg, longitude_deg, moved->latitude_deg, moved->longitude_deg), 460, 30);
    EXPECT_GT(moved->latitude_deg, latitude_deg) << "JGD2011 lies north-west of the Tokyo Datum's figures";
    EXPECT_LT(moved->longitude_deg, longitude_deg);
}

}  // namespace
