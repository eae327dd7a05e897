/*
 * Places a few points by distance, azimuth and height, lets SceneOf join them into segments, and
 * checks what ComputeSkyline reports for each sampled direction. At picks the sample for an
 * azimuth, and the expected angles come from plain height-over-distance slopes, since the flat
 * parameters make the curvature drop vanish. The dip of the sea horizon is checked apart from
 * that, without a scene.
 */
#include "visibility/Skyline.h"

#include "visibility/EarthCurvature.h"

#include "VisibilityScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>

namespace {

// Negligible drop: slopes are H / (1000·d) with the eye at 0 m.
const HeightParameters flat{0, 10, noDrop, 0};

// An empty result has two sources: a sample that no segment covers, which is a normal answer, and
// an azimuth that was not sampled, which also fails the test.
std::optional<SkylineTop> At(const std::vector<SkylineSample>& skyline, double azimuth_deg)
{
    for (const SkylineSample& s : skyline)
        if (std::fabs(s.azimuth_deg - azimuth_deg) < 1e-9)
            return s.top;
    ADD_FAILURE() << "no sample at " << azimuth_deg;
    return std::nullopt;
}

double Degrees(double slope) { return std::atan(slope) * 180 / M_PI; }

TEST(Skyline, SamplesEveryStepAndEverySegmentEndInAscendingAzimuth)
{
    // Ends at 100.05 and 100.25 lie between the steps; 100.3 is one of them.
    const Scene scene = SceneOf({{100, 10, 100.05, 1000}, {101, 10, 100.25, 1000}, {102, 10, 100.3, 1000}});
    const std::vector<SkylineSample> skyline = ComputeSkyline(*scene.table, scene.segments, flat, 0.1);
    ASSERT_EQ(skyline.size(), 3600u + 2u);
    EXPECT_EQ(skyline.front().azimuth_deg, 0);
    EXPECT_NEAR(skyline.back().azimuth_deg, 359.9, 1e-9);
    // Strictly ascending, so an end that falls on a step or is shared by two segments must not
    // appear twice.
    for (size_t i = 1; i < skyline.size(); ++i)
        ASSERT_LT(skyline[i - 1].azimuth_deg, skyline[i].azimuth_deg);
    EXPECT_EQ(At(skyline, 1003 * 0.1)->fromNumber, 101) << "the end shared by two segments is sampled once";
    EXPECT_FALSE(At(skyline, 100).has_value()) << "before the first end";
    EXPECT_TRUE(At(skyline, 100.05).has_value());
    // With whole-degree steps none of the three ends coincides with a step, so all three are
    // added.
    EXPECT_EQ(ComputeSkyline(*scene.table, scene.segments, flat, 1).size(), 360u + 3u);
}

struct TopCase {
    const char* name;
    double azimuth_deg;
    bool covered;
    int fromNumber = 0;
    double slope = 0;
    double distance_km = 0;
};

void PrintTo(const TopCase& c, std::ostream* os) { *os << c.name; }

class SkylineTops : public ::testing::TestWithParam<TopCase> {
protected:
    // A near low ridge 100–101 over 100–110°, a far high one 200–201 over 105–115° behind it,
    // a segment across north 300–301, and one wider than a quarter 400–401.
    static inline const std::vector<Spot> spots = {
        {100, 10, 100, 1000}, {101, 10, 110, 1000}, {200, 30, 105, 3300}, {201, 30, 115, 3300},
        {300, 10, 359, 500},  {301, 20, 1, 1000},   {400, 10, 200, 1000}, {401, 10, 295, 1000},
    };
};

TEST_P(SkylineTops, TheHighestCoveringSegmentGivesTheSkyline)
{
    const TopCase& c = GetParam();
    const Scene scene = SceneOf(spots);
    const std::optional<SkylineTop> top = At(ComputeSkyline(*scene.table, scene.segments, flat), c.azimuth_deg);
    ASSERT_EQ(top.has_value(), c.covered);
    if (!c.covered)
        return;
    EXPECT_EQ(top->fromNumber, c.fromNumber);
    EXPECT_EQ(top->toNumber, c.fromNumber + 1);
    EXPECT_NEAR(top->elevation_deg, Degrees(c.slope), 1e-9);
    EXPECT_NEAR(top->distance_km, c.distance_km, 1e-9);
}

// Slopes are 1000 / 10000 = 0.1 for the near ridge and 3300 / 30000 = 0.11 for the far one.
// Azimuth 0.5 lies 1.5° into the 2° from 359 to 1, so the distance is 10 + 0.75 · 10 = 17.5 km;
// 359.5 gives 12.5 km. The wide segment spans 95°, more than a quarter circle.
INSTANTIATE_TEST_SUITE_P(Fixtures, SkylineTops,
                         ::testing::Values(TopCase{"OnlyTheNearRidge", 102, true, 100, 0.1, 10},
                                           TopCase{"TheFarHigherRidgeWinsWhereBothCover", 107, true, 200, 0.11, 30},
                                           TopCase{"OnlyTheFarRidge", 112, true, 200, 0.11, 30},
                                           TopCase{"NothingCoversThisAzimuth", 150, false},
                                           TopCase{"JustEastOfNorth", 0.5, true, 300, 0.05, 17.5},
                                           TopCase{"JustWestOfNorth", 359.5, true, 300, 0.05, 12.5},
                                           TopCase{"AWideSegmentCoversNothing", 250, false}),
                         [](const ::testing::TestParamInfo<TopCase>& tested) {
                             return std::string(tested.param.name);
                         });

TEST(SeaHorizonDip, FollowsTheStretchedEarthRadius)
{
    // R′ = 6370 / (1 − k) = 500·R km: 7350 km for R = 14.7.
    EXPECT_NEAR(SeaHorizonDip_deg(599, 14.7), -std::acos(7350 / (7350 + 0.599)) * 180 / M_PI, 1e-12);
    EXPECT_NEAR(SeaHorizonDip_deg(599, 14.7), -std::sqrt(2 * 0.599 / 7350) * 180 / M_PI, 1e-4) << "about √(2h/R′)";
    // An eye at or below sea level has no dip, and neither has a negative divisor, for which the
    // formula would give a negative radius.
    EXPECT_EQ(SeaHorizonDip_deg(0, 14.7), 0);
    EXPECT_EQ(SeaHorizonDip_deg(-20, 14.7), 0);
    EXPECT_EQ(SeaHorizonDip_deg(599, -14.7), 0);
}

}  // namespace
