/*
 * Checks the geometry from a viewpoint to a point: distance and azimuth, the batched form of that
 * calculation, and the apparent heights worked out from it. Reference values fix the results for
 * known places, and other tests compare two ways to one result, such as a crossing of the 180th
 * meridian with the same step elsewhere. The heights come last because they build on stored
 * distances: StoreSight fills the records, ReferenceDistance picks one distance, and
 * StoreApparentHeights uses both.
 */
#include "sight/Sight.h"

#include "text/AngleText.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <memory>
#include <random>

namespace {

constexpr double distanceTolerance_m = 0.0005;  // printed to the millimetre
constexpr double azimuthTolerance_deg = 5e-7;   // printed to six decimals
constexpr double heightTolerance_m = 0.0005;

// The viewpoint of the worked examples: 35°12′34.5″, 139°12′34.5″.
const double viewpointLatitude_deg = DmsToDegrees(35.1234, 5);
// The tenths of a second are passed apart from the packed degrees, minutes and seconds: 139 +
// 12/60 + 34.5/3600 gives about 139.209583 degrees.
const double viewpointLongitude_deg = DmsToDegrees(139.1234, 5);

// Each coordinate is split as DmsToDegrees takes it: the text 35.12345 becomes 35.1234 and 5
// tenths.
struct SightCase {
    const char* fields;  // the data-file texts, for the failure message
    double latDms, latTenths, lonDms, lonTenths;
    double distance_m;
    double azimuth_deg;
};

class ComputeSightCases : public ::testing::TestWithParam<SightCase> { };

// Converts both coordinates to degrees and compares with the table to half of the last printed
// digit.
TEST_P(ComputeSightCases, MatchesTheReferenceTable)
{
    const SightCase& c = GetParam();
    const Sight s = ComputeSight(viewpointLatitude_deg, viewpointLongitude_deg, DmsToDegrees(c.latDms, c.latTenths),
                                 DmsToDegrees(c.lonDms, c.lonTenths));
    EXPECT_NEAR(s.distance_m, c.distance_m, distanceTolerance_m) << c.fields;
    EXPECT_NEAR(s.azimuth_deg, c.azimuth_deg, azimuthTolerance_deg) << c.fields;
}

INSTANTIATE_TEST_SUITE_P(ReferenceTable, ComputeSightCases,
                         ::testing::Values(
                             // Due north: Δλ = 0 exactly is not east, so the west branch gives 360.
                             SightCase{"35.30000 / 139.12345", 35.3, 0, 139.1234, 5, 32217.474, 360},
                             SightCase{"35.00000 / 139.30000", 35.0, 0, 139.3, 0, 35233.922, 131.205100},
                             SightCase{"35.12345 / 139.40000 due east", 35.1234, 5, 139.4, 0, 41614.622, 89.868229},
                             SightCase{"35.20000 / 139.00000", 35.2, 0, 139.0, 0, 23494.724, 305.814292},
                             SightCase{"35.12345 / 138.50000 due west", 35.1234, 5, 138.5, 0, 34255.255, 270.108467},
                             SightCase{"35.00000 / 139.00000", 35.0, 0, 139.0, 0, 30092.468, 219.473010}));

// South has no longitude difference either, but must come out near 180 instead of 360. For the
// viewpoint itself the distance is checked and the azimuth is left open.
TEST(ComputeSight, DueSouthIsAbout180AndTheViewpointItselfIsAtDistanceZero)
{
    const Sight south = ComputeSight(35, 139, 34.5, 139);
    EXPECT_NEAR(south.azimuth_deg, 180, 1e-9);
    const Sight here = ComputeSight(35, 139, 35, 139);
    EXPECT_EQ(here.distance_m, 0);
}

TEST(ComputeSight, ALongitudeDifferenceBeyondHalfATurnIsTakenTheShortWayRound)
{
    // Across the 180th meridian the sight is the one of the same difference anywhere else.
    const struct {
        // The last two fields give the same step away from the meridian. From 179.9 to -179.9 the
        // plain difference is -359.8, which must count as 0.2 to the east, like -0.1 to 0.1.
        double viewpointLongitude_deg, longitude_deg, sameDifferenceFrom_deg, sameDifferenceTo_deg;
    } cases[] = {
        {179.9, -179.9, -0.1, 0.1},  // east across it
        {-179.9, 179.9, 0.1, -0.1},  // west across it
        {180, -179.5, 0, 0.5},
        {-180, 179.5, 0, -0.5},
    };
    for (const auto& c : cases) {
        // The latitudes are the same in both calls, so a difference in the results can come just
        // from how the longitudes are handled.
        const Sight across = ComputeSight(-16.5, c.viewpointLongitude_deg, -16.4, c.longitude_deg);
        const Sight usual = ComputeSight(-16.5, c.sameDifferenceFrom_deg, -16.4, c.sameDifferenceTo_deg);
        EXPECT_NEAR(across.distance_m, usual.distance_m, 1e-3) << c.longitude_deg;
        EXPECT_NEAR(across.azimuth_deg, usual.azimuth_deg, 1e-6) << c.longitude_deg;
        EXPECT_GE(across.azimuth_deg, 0);
        EXPECT_LE(across.azimuth_deg, 360);
    }
    // Far beyond the formulae's reach the azimuth still lies in 0 to 360.
    for (const auto& [latitude_deg, longitude_deg] :
         {std::pair{80.0, -40.0}, std::pair{80.0, -60.0}, std::pair{90.0, -139.97}, std::pair{-89.0, 60.0}}) {
        // So far away just the range is checked, not the value.
        const double azimuth_deg = ComputeSight(35, 139, latitude_deg, longitude_deg).azimuth_deg;
        EXPECT_GE(azimuth_deg, 0) << latitude_deg << " " << longitude_deg;
        EXPECT_LE(azimuth_deg, 360) << latitude_deg << " " << longitude_deg;
    }
    // Exactly half a turn stays as it is: either way round is as short.
    EXPECT_EQ(ComputeSight(35, 0, 35.1, 180).azimuth_deg, ComputeSight(35, -90, 35.1, 90).azimuth_deg);
}

// Fills two tables with the same coordinates, one point at a time in the first and by one batched
// call in the second, then compares the stored results bit by bit.
TEST(StoreSights, StoresTheSameBitsAsEachPointAloneAndLeavesTheRestAlone)
{
    // Points of every kind: due north and south, due east and west, on the viewpoint, across the
    // 180th meridian and far away; more than one batch, with gaps between the numbers.
    std::mt19937 random(18);
    std::uniform_real_distribution<double> near(-2, 2);
    std::uniform_real_distribution<double> anywhere(-89, 89);
    auto batched = std::make_unique<PointTable>();
    auto alone = std::make_unique<PointTable>();
    PointNumbers numbers;
    // The step is 1 or 2, giving 0, 1, 3, 4, 6, 7 and so on. Numbers that leave 2 when divided by
    // 3 are skipped, which is why entry 2 can serve below as one that must stay untouched.
    for (int number = 0; number <= highestFilePointNumber; number += 1 + number % 3) {
        double latitude = viewpointLatitude_deg + near(random);
        double longitude = viewpointLongitude_deg + near(random);
        // The remainder by 7 picks the kind of point, so the kinds recur all through the numbers.
        // In case 3 a difference of -359.5 stands for 0.5 to the east; in case 4 the difference
        // can reach 340 either way.
        switch (number % 7) {
        case 0: longitude = viewpointLongitude_deg; break;
        case 1: latitude = viewpointLatitude_deg; break;
        case 2: latitude = viewpointLatitude_deg, longitude = viewpointLongitude_deg; break;
        case 3: longitude = viewpointLongitude_deg - 359.5; break;
        case 4: latitude = anywhere(random), longitude = viewpointLongitude_deg + 170 * near(random); break;
        default: break;
        }
        for (PointTable* table : {batched.get(), alone.get()}) {
            (*table)[number].latitude = latitude;
            (*table)[number].longitude = longitude;
        }
        numbers.set(size_t(number));
        StoreSight((*alone)[number], viewpointLatitude_deg, viewpointLongitude_deg);
    }
    (*batched)[2].distanceKm = 7;  // not among the numbers: left as it is
    (*alone)[2].distanceKm = 7;
    StoreSights(*batched, numbers, viewpointLatitude_deg, viewpointLongitude_deg);
    // Goes over the whole table, gaps included, so a write to an entry outside the set would be
    // noticed.
    for (int number = 0; number < pointTableSize; ++number) {
        const PointRecord& a = (*batched)[number];
        const PointRecord& b = (*alone)[number];
        // Comparing bits is stricter than ==, which takes 0 and -0 as equal and fails on two
        // identical NaNs.
        ASSERT_EQ(std::bit_cast<std::uint64_t>(a.distanceKm), std::bit_cast<std::uint64_t>(b.distanceKm)) << number;
        ASSERT_EQ(std::bit_cast<std::uint64_t>(a.azimuth), std::bit_cast<std::uint64_t>(b.azimuth)) << number;
        ASSERT_EQ(std::bit_cast<std::uint32_t>(a.distanceM), std::bit_cast<std::uint32_t>(b.distanceM)) << number;
    }
}

TEST(StoreSight, FillsDistanceInBothUnitsAndTheAzimuth)
{
    PointRecord r;
    r.latitude = DmsToDegrees(35.2, 0);
    r.longitude = DmsToDegrees(139.0, 0);
    StoreSight(r, viewpointLatitude_deg, viewpointLongitude_deg);
    EXPECT_NEAR(r.distanceKm, 23.494724, 1e-6);
    // Exact on purpose: the metres must be the kilometres times 1000, worked out in double and
    // then rounded to float.
    EXPECT_EQ(r.distanceM, float(r.distanceKm * 1000));
    EXPECT_NEAR(r.azimuth, 305.814292, azimuthTolerance_deg);
}

// Sets up point 0 as a target some 32.2 km away and point 100 as an obstacle some 23.5 km away.
// The sights are stored in SetUp because the reference distance and the heights are read from
// distanceKm.
class ApparentHeightTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PointRecord& target = (*table)[0];
        target.latitude = DmsToDegrees(35.3, 0);  // the first distance
        target.longitude = viewpointLongitude_deg;
        target.elevation = 1500;
        PointRecord& obstacle = (*table)[100];
        obstacle.latitude = DmsToDegrees(35.2, 0);  // the fourth distance
        obstacle.longitude = DmsToDegrees(139.0, 0);
        obstacle.elevation = 800;
        for (int n : {0, 100})
            StoreSight((*table)[n], viewpointLatitude_deg, viewpointLongitude_deg);
    }
    std::unique_ptr<PointTable> table = std::make_unique<PointTable>();
};

// The arguments are eye height 100, reference distance, divisor 14.7 and tree height. For the
// obstacle the drop is 23.494724² / 14.7 = 37.551, so 800 becomes 762.449. For the target it is
// 32.217² / 14.7 = 70.610; the 1329.390 left above the eye is scaled by 23.495 / 32.217 to
// 969.463, and adding 100 gives 1069.463.
TEST_F(ApparentHeightTest, WorkedExampleWithAndWithoutTrees)
{
    const double d = ReferenceDistance(*table);
    EXPECT_NEAR(d, 23.494724, 1e-6);

    StoreApparentHeights(*table, {100, d, 14.7, 0});
    EXPECT_NEAR((*table)[100].apparentHeight, 762.449, heightTolerance_m);
    EXPECT_NEAR((*table)[0].apparentHeight, 1069.463, heightTolerance_m);

    StoreApparentHeights(*table, {100, d, 14.7, 15});
    EXPECT_NEAR((*table)[100].apparentHeight, 777.449, heightTolerance_m) << "trees raise obstacles";
    EXPECT_NEAR((*table)[0].apparentHeight, 1069.463, heightTolerance_m) << "but not targets";
}

TEST_F(ApparentHeightTest, LowestNumberedObstacleSetsTheReferenceAndTargetsNever)
{
    (*table)[250] = (*table)[0];
    (*table)[250].distanceKm = 5;
    // Entry 250 is nearer, at 5 km, but the number decides and not the distance.
    EXPECT_NEAR(ReferenceDistance(*table), 23.494724, 1e-6) << "100 comes before 250";

    (*table)[100].distanceKm = 0;
    // A distance of 0 marks an entry as empty, so the search for a reference moves on to 250.
    EXPECT_EQ(ReferenceDistance(*table), 5);

    (*table)[250].distanceKm = 0;
    EXPECT_EQ(ReferenceDistance(*table), 0) << "point 0 is a target, it never sets the reference";
}

// With the obstacle emptied the reference distance is 0, which scales the height above the eye to
// nothing and leaves the eye height of 100.
TEST_F(ApparentHeightTest, TargetsOnlyGiveTheEyeHeightEverywhere)
{
    (*table)[100].distanceKm = 0;
    StoreApparentHeights(*table, {100, ReferenceDistance(*table), 14.7, 0});
    EXPECT_EQ((*table)[0].apparentHeight, 100);
}

// The same 37.551 is now added instead of taken away: 800 + 37.551 = 837.551.
TEST_F(ApparentHeightTest, NegativeDivisorTurnsTheDropIntoARise)
{
    StoreApparentHeights(*table, {100, ReferenceDistance(*table), -14.7, 0});
    EXPECT_NEAR((*table)[100].apparentHeight, 837.551, heightTolerance_m);
}

}  // namespace
