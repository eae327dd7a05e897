/*
 * Checks how ComputeVisibility judges each point against the segments that cover its azimuth and
 * lie nearer to the eye. Clearance is the point's sight slope minus the segment's, scaled to
 * metres at the segment, and the lowest one names the occluder. Table cases pin down single rules
 * with slopes that can be worked out by hand, and further tests cover the margin, refraction,
 * angles and names. The last test compares the result on a large random scene with EveryPair, a
 * direct loop over points and segments.
 */
#include "visibility/Visibility.h"

#include "visibility/Coverage.h"
#include "visibility/EarthCurvature.h"

#include "QStringPrinter.h"

#include "VisibilityScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>

namespace {

// Returns a reference into the vector it is given. That is enough to read one field of a temporary
// within the same expression; to keep the result longer, name the vector or copy the element.
const PointVisibility& Of(const std::vector<PointVisibility>& all, int number)
{
    const auto found
        = std::find_if(all.begin(), all.end(), [&](const PointVisibility& v) { return v.number == number; });
    EXPECT_NE(found, all.end()) << number;
    return *found;
}

// NaN is unequal even to itself, so the cases that carry it are recognised with std::isnan and not
// by comparison.
constexpr double noValue = std::numeric_limits<double>::quiet_NaN();

struct VerdictCase {
    const char* name;
    std::vector<Spot> spots;
    int point;  // the point judged
    Verdict verdict;
    int occluderFrom = -1;         // -1: no counting segment
    double clearance_m = noValue;  // NaN: not checked
    double occluderDistance_km = noValue;
    double eyeHeight_m = 0;
    double refractionDivisor = noDrop;
    double treeHeight_m = 0;
};

void PrintTo(const VerdictCase& c, std::ostream* os) { *os << c.name; }

// A flat ridge 10 km away from azimuth 100 to 110 with slope 0.1 (H 1000 m).
const Spot ridgeStart{100, 10, 100, 1000};
const Spot ridgeEnd{101, 10, 110, 1000};

class VerdictCases : public ::testing::TestWithParam<VerdictCase> { };

// Three cases by number. Trees of 100 m lift the ridge to 1100 / 10000 = 0.11 but not the point at
// 0.105, so the clearance turns from +50 to −50 m. The second ridge at 15 km has slope 1650 /
// 15000 = 0.11 and gives (0.095 − 0.11) · 15000 = −225 m, which beats the −50 m of the first. A
// ridge at 19.96 km is not more than 0.05 km nearer than a point at 20 km and does not count,
// while one at 19.94 km does.
TEST_P(VerdictCases, FollowTheRule)
{
    const VerdictCase& c = GetParam();
    const Scene scene = SceneOf(c.spots);
    // With divisor 14.7 the drop at 40 km is 1600 / 14.7 ≈ 109 m, so a 100 m point there is below
    // the horizon of an eye at 0 m. An eye at 100 m sees it again.
    const HeightParameters heights{c.eyeHeight_m, 10, c.refractionDivisor, c.treeHeight_m};
    const std::vector<PointVisibility> all = ComputeVisibility(*scene.table, scene.segments, heights);
    const PointVisibility& v = Of(all, c.point);
    EXPECT_EQ(VerdictCode(v.verdict), VerdictCode(c.verdict));
    // A negative number demands that there is no occluder at all. The verdict alone does not
    // settle this: a point beyond the horizon can still have one.
    if (c.occluderFrom < 0) {
        EXPECT_FALSE(v.occluder.has_value());
        return;
    }
    ASSERT_TRUE(v.occluder.has_value());
    EXPECT_EQ(v.occluder->fromNumber, c.occluderFrom);
    EXPECT_EQ(v.occluder->toNumber, c.occluderFrom + 1);
    if (!std::isnan(c.clearance_m)) {
        EXPECT_NEAR(v.occluder->clearance_m, c.clearance_m, 1e-6);
    }
    if (!std::isnan(c.occluderDistance_km)) {
        EXPECT_NEAR(v.occluder->distance_km, c.occluderDistance_km, 1e-9);
    }
}

// Slopes: the ridge 0.1; a point 20 km away at 1900 m 0.095 (c = −50 m), at 2100 m 0.105 (c = +50 m).
INSTANTIATE_TEST_SUITE_P(
    Fixtures, VerdictCases,
    ::testing::Values(
        VerdictCase{"BelowANearerRidge", {ridgeStart, ridgeEnd, {0, 20, 105, 1900}}, 0, Verdict::Hidden, 100, -50, 10},
        VerdictCase{"AboveANearerRidge", {ridgeStart, ridgeEnd, {0, 20, 105, 2100}}, 0, Verdict::Visible, 100, 50},
        VerdictCase{"WithinTheMargin", {ridgeStart, ridgeEnd, {0, 20, 105, 1995}}, 0, Verdict::Marginal, 100, -2.5},
        VerdictCase{"AtTheStartAzimuth", {ridgeStart, ridgeEnd, {0, 20, 100, 1900}}, 0, Verdict::Hidden, 100, -50},
        VerdictCase{"AtTheEndAzimuth", {ridgeStart, ridgeEnd, {0, 20, 110, 1900}}, 0, Verdict::Hidden, 100, -50},
        VerdictCase{"JustPastTheEnd", {ridgeStart, ridgeEnd, {0, 20, 110.000001, 1900}}, 0, Verdict::Uncovered},
        VerdictCase{"ASegmentAcrossNorth",
                    {{100, 10, 359, 1000}, {101, 15, 1, 1500}, {0, 20, 0.5, 1900}},
                    0,
                    Verdict::Hidden,
                    100,
                    (0.095 - 0.1) * 1000 * 13.75,
                    13.75},
        VerdictCase{"NotTheLongWayRound",
                    {{100, 10, 359, 1000}, {101, 10, 1, 1000}, {0, 20, 180, 100}},
                    0,
                    Verdict::Uncovered},
        VerdictCase{"ARidgeBehindThePoint",
                    {{100, 30, 100, 3000}, {101, 30, 110, 3000}, {0, 20, 105, 1900}},
                    0,
                    Verdict::Uncovered},
        VerdictCase{"ARidgeBesideThePoint",
                    {{100, 19.96, 100, 1996}, {101, 19.96, 110, 1996}, {0, 20, 105, 1900}},
                    0,
                    Verdict::Uncovered},
        VerdictCase{"ARidgeJustNearer",
                    {{100, 19.94, 100, 1994}, {101, 19.94, 110, 1994}, {0, 20, 105, 1900}},
                    0,
                    Verdict::Hidden,
                    100,
                    -99.7},
        VerdictCase{"ASegmentWiderThanAQuarter",
                    {{100, 10, 10, 1000}, {101, 10, 110.5, 1000}, {0, 20, 60, 100}},
                    0,
                    Verdict::Uncovered},
        VerdictCase{"ANearerTargetSegmentHidesAnObstacle",
                    {{0, 10, 100, 1000}, {1, 10, 110, 1000}, {100, 20, 105, 1900}},
                    100,
                    Verdict::Hidden,
                    0,
                    -50},
        VerdictCase{"ItsOwnSegmentsNeverHideIt",
                    {{100, 10, 100, 1000}, {101, 20, 105, 1900}, {102, 10, 110, 1000}},
                    101,
                    Verdict::Uncovered},
        VerdictCase{"TheLowestClearanceIsTheOccluder",
                    {ridgeStart, ridgeEnd, {200, 15, 100, 1650}, {201, 15, 110, 1650}, {0, 20, 105, 1900}},
                    0,
                    Verdict::Hidden,
                    200,
                    -225},
        VerdictCase{"TreesRaiseTheObstaclesOnly",
                    {ridgeStart, ridgeEnd, {0, 20, 105, 2100}},
                    0,
                    Verdict::Hidden,
                    100,
                    -50,
                    noValue,
                    0,
                    noDrop,
                    100},
        VerdictCase{"BeyondTheHorizonComesFirst",
                    {ridgeStart, ridgeEnd, {0, 40, 105, 100}},
                    0,
                    Verdict::BeyondHorizon,
                    100,
                    noValue,
                    noValue,
                    0,
                    14.7},
        VerdictCase{"TheEyeHeightWidensTheHorizon",
                    {{0, 40, 105, 100}},
                    0,
                    Verdict::Uncovered,
                    -1,
                    noValue,
                    noValue,
                    100,
                    14.7}),
    [](const ::testing::TestParamInfo<VerdictCase>& tested) { return std::string(tested.param.name); });

TEST(Visibility, MarginEdgesBelongToHiddenAndVisible)
{
    for (double elevation_m : {1900.0, 2100.0}) {
        const Scene scene = SceneOf({ridgeStart, ridgeEnd, {0, 20, 105, elevation_m}});
        const HeightParameters heights{0, 10, noDrop, 0};
        const double c = Of(ComputeVisibility(*scene.table, scene.segments, heights), 0).occluder->clearance_m;
        // The margin is taken from the computed clearance instead of a literal 50, because
        // rounding may leave it a few bits off and the edge has to be hit exactly.
        const double edge = std::fabs(c);
        // The next larger double is the smallest margin that still contains the clearance.
        // Together the two calls show that the comparison is strict: |c| equal to the margin is
        // not marginal.
        const double inside = std::nextafter(edge, std::numeric_limits<double>::infinity());
        const Verdict atTheEdge = Of(ComputeVisibility(*scene.table, scene.segments, heights, edge), 0).verdict;
        const Verdict justInside = Of(ComputeVisibility(*scene.table, scene.segments, heights, inside), 0).verdict;
        EXPECT_EQ(VerdictCode(atTheEdge), c < 0 ? u"hidden" : u"visible") << "c = " << c;
        EXPECT_EQ(VerdictCode(justInside), u"marginal") << "c = " << c;
    }
}

TEST(Visibility, SensitivityRedoesTheVerdictWithEachCoefficientsDivisor)
{
    // c = 10000·(0.00172574 − 0.04/R): −9.95 m at R = 14.7, −11.00 at k = 0.10, −10.06 at 0.13, −8.80 at 0.17.
    const Scene scene = SceneOf({{100, 10, 100, 500}, {101, 10, 110, 500}, {0, 50, 105, 2586.287}});
    // The drop lowers a slope by d / (1000·R), which is 0.05 / R for the point at 50 km and 0.01 /
    // R for the ridge at 10 km; their difference is the 0.04 / R above. The 0.00172574 is 2586.287
    // / 50000 − 0.05.
    const HeightParameters heights{0, 10, 14.7, 0};
    // Copied, as the vector that Of refers into is gone after this statement.
    const PointVisibility v = Of(ComputeVisibility(*scene.table, scene.segments, heights), 0);
    EXPECT_EQ(v.verdict, Verdict::Marginal);
    EXPECT_NEAR(v.occluder->clearance_m, -9.9535, 1e-4);
    EXPECT_EQ(v.verdictsByCoefficient[0], Verdict::Hidden);
    // −10.06 m is already hidden while −9.95 m is marginal, so this pair holds the default margin
    // between the two values.
    EXPECT_EQ(v.verdictsByCoefficient[1], Verdict::Hidden);
    EXPECT_EQ(v.verdictsByCoefficient[2], Verdict::Marginal);
    // The values follow R = 12.74 / (1 − k), for instance 12.74 / 0.9 = 14.1556. The inverse gives
    // 1 − 12.74 / 14.7 ≈ 0.1333.
    EXPECT_NEAR(RefractionDivisorOfCoefficient(0.10), 14.1556, 1e-4);
    EXPECT_NEAR(RefractionDivisorOfCoefficient(0.13), 14.6437, 1e-4);
    EXPECT_NEAR(RefractionDivisorOfCoefficient(0.17), 15.3494, 1e-4);
    EXPECT_NEAR(RefractionCoefficientOfDivisor(14.7), 0.133, 1e-3);
}

TEST(Visibility, ClearanceInDegreesAndTheElevationAngleComeFromTheSlopes)
{
    const Scene scene = SceneOf({ridgeStart, ridgeEnd, {0, 20, 105, 1900}});
    const std::vector<PointVisibility> all = ComputeVisibility(*scene.table, scene.segments, {0, 10, noDrop, 0});
    const PointVisibility& v = Of(all, 0);
    const double degrees = 180 / M_PI;
    EXPECT_NEAR(v.elevationAngle_deg, std::atan(0.095) * degrees, 1e-9);
    // This is the difference of two angles, about 5.427° − 5.711° = −0.284°, and not the angle of
    // the slope difference.
    EXPECT_NEAR(v.occluder->clearance_deg, (std::atan(0.095) - std::atan(0.1)) * degrees, 1e-9);
    EXPECT_NEAR(Of(all, 100).elevationAngle_deg, std::atan(0.1) * degrees, 1e-9);
    ASSERT_EQ(all.size(), 3u) << "every non-empty point, in ascending number";
    EXPECT_EQ(all[0].number, 0);
    EXPECT_EQ(all[2].number, 101);
}

TEST(Visibility, VerdictNamesInBothLanguages)
{
    const std::pair<Verdict, const char16_t*> codes[] = {{Verdict::Visible, u"visible"},
                                                         {Verdict::Marginal, u"marginal"},
                                                         {Verdict::Hidden, u"hidden"},
                                                         {Verdict::Uncovered, u"uncovered"},
                                                         {Verdict::BeyondHorizon, u"beyond_horizon"}};
    // Matched to codes by index, so both arrays must keep the same order.
    const char16_t* words[] = {u"見える", u"ぎりぎり", u"隠れる", u"線の外", u"地平線の向こう"};
    for (size_t i = 0; i < std::size(codes); ++i) {
        EXPECT_EQ(VerdictCode(codes[i].first), QString::fromUtf16(codes[i].second));
        EXPECT_EQ(VerdictWord(codes[i].first), QString::fromUtf16(words[i]));
    }
}

// The rule applied to every point and every segment, as written, to check the sweep that skips most pairs.
std::vector<PointVisibility> EveryPair(const PointTable& table, const std::vector<PlotSegment>& segments,
                                       const HeightParameters& heights)
{
    std::vector<PointVisibility> all;
    for (int t = 0; t < pointTableSize; ++t) {
        if (table[t].isEmpty())
            continue;
        PointVisibility v;
        v.number = t;
        const double gt = SightSlope(table[t], t, heights);
        for (const PlotSegment& s : segments) {
            // A segment never hides its own end points.
            if (s.fromNumber == t || s.toNumber == t)
                continue;
            const PointRecord& a = table[s.fromNumber];
            const PointRecord& b = table[s.toNumber];
            // The fraction of the way from a to b at which the point's azimuth falls. It is empty
            // when the segment does not cover that azimuth, and zero is a valid value, so the test
            // below is for presence.
            const auto u = CoverageFraction(CanonicalAzimuth_deg(a.azimuth), CanonicalAzimuth_deg(b.azimuth),
                                            CanonicalAzimuth_deg(table[t].azimuth));
            if (!u)
                continue;
            const double ds = a.distanceKm + *u * (b.distanceKm - a.distanceKm);
            // The segment must be more than 0.05 km nearer than the point. Written as a negated
            // less-than, the test also passes over a distance that is NaN.
            if (!(ds < table[t].distanceKm - 0.05))
                continue;
            const double ga = SightSlope(a, s.fromNumber, heights), gb = SightSlope(b, s.toNumber, heights);
            // The slope is interpolated between the ends with the same u as the distance. For
            // slopes 0.095 against 0.1 at 10 km this gives −0.005 · 1000 · 10 = −50 m.
            const double c = (gt - (ga + *u * (gb - ga))) * 1000 * ds;
            // The strict comparison keeps the first of several equal clearances, so ties go to the
            // segment that comes earlier in the list. The sweep has to settle them alike, as the
            // test compares segment numbers.
            if (!v.occluder || c < v.occluder->clearance_m)
                v.occluder = Occluder{false, s.fromNumber, s.toNumber, ds, c, 0};
        }
        // Points without an occluder are added too, which keeps the indices in step with
        // ComputeVisibility. Verdict and angles are not worked out here and must not be compared.
        all.push_back(v);
    }
    return all;
}

TEST(Visibility, TheSweepFindsWhatEveryPairFinds)
{
    std::mt19937 random(20240610);
    std::uniform_real_distribution<double> near(-3, 3), distance(1, 60), height(100, 3800);
    std::vector<Spot> spots;
    // From 59 the step is 41, so the numbers run 0–59, 100–159 and so on up to 959: 600 points in
    // ten runs, with a gap after each.
    for (int n = 0; n < 1000; n += n % 100 == 59 ? 41 : 1) {
        // Ridges around north and around 200 degrees, some azimuths repeated exactly, some on whole degrees.
        double azimuth = (n / 100 % 2 == 0 ? 0 : 200) + near(random);
        if (n % 17 == 0)
            azimuth = std::round(azimuth);
        // Repeats the azimuth of the point before, which gives a segment of no width and ends that
        // tie exactly. It comes after the rounding and overrides it. Zero is a multiple of 23 as
        // well, hence the check for an empty list.
        if (n % 23 == 0 && !spots.empty())
            azimuth = spots.back().azimuth_deg;
        spots.push_back({n, distance(random), CanonicalAzimuth_deg(azimuth), height(random)});
    }
    const Scene scene = SceneOf(spots);
    // Eye height, curvature and trees are all non-zero, so a term that the sweep left out would
    // change the clearances.
    const HeightParameters heights{600, 10, 14.7, 15};
    const std::vector<PointVisibility> swept = ComputeVisibility(*scene.table, scene.segments, heights);
    const std::vector<PointVisibility> every = EveryPair(*scene.table, scene.segments, heights);
    ASSERT_EQ(swept.size(), every.size());
    int covered = 0;
    for (size_t i = 0; i < swept.size(); ++i) {
        ASSERT_EQ(swept[i].occluder.has_value(), every[i].occluder.has_value()) << swept[i].number;
        if (!swept[i].occluder)
            continue;
        ++covered;
        EXPECT_EQ(swept[i].occluder->fromNumber, every[i].occluder->fromNumber) << swept[i].number;
        // Exact equality of doubles: the sweep has to evaluate the same formula in the same order,
        // and even a harmless-looking regrouping of the terms can break this.
        EXPECT_EQ(swept[i].occluder->clearance_m, every[i].occluder->clearance_m) << swept[i].number;
    }
    // More than half of the 600 points must have an occluder, or agreement could come merely from
    // both sides finding nothing.
    EXPECT_GT(covered, 300) << "the scene must exercise the sweep";
}

}  // namespace
