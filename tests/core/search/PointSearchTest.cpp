/*
 * Checks the search for the drawn point nearest to a click, on a table filled by hand. The fixture
 * gives each test a fresh table, place marks an entry as drawn at a position, and the search
 * answers with a point number or nothing. Besides the answer, the tests look at clickDistance,
 * which the search writes into the records it measures.
 */
#include "search/PointSearch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

class PointSearchTest : public ::testing::Test {
protected:
    // A drawn point: any positive distance makes the entry non-empty.
    void place(int number, int16_t x_twips, int16_t y_twips)
    {
        PointRecord& point = table()[number];
        point.distanceKm = 12.5;
        point.plotX = x_twips;
        point.plotY = y_twips;
    }

    PointTable& table() { return *table_; }

private:
    std::unique_ptr<PointTable> table_ = std::make_unique<PointTable>();  // large: kept off the stack
};

TEST_F(PointSearchTest, FindsTheNearestPointWhateverItsNumber)
{
    place(3, 1200, 800);    // 200 away
    place(150, 1000, 900);  // 100 away
    place(900, 1000, 500);  // 300 away
    EXPECT_EQ(FindNearestPoint(table(), 1000, 800), 150);
}

// All three points are about 14.1 away. The lowest number is placed second, so neither the first
// nor the last one placed can win by its order.
TEST_F(PointSearchTest, OfPointsAtTheSameDistanceTheLowestNumberWins)
{
    place(420, 2000, 2000);
    place(42, 2000, 2000);
    place(421, 2000, 2000);
    EXPECT_EQ(FindNearestPoint(table(), 2010, 1990), 42);
}

// Floats near 500 lie about 0.00003 apart, so distances that fall short of 500 by 0.000006 and
// 0.000008 both round to 500, and the lower number wins.
TEST_F(PointSearchTest, DistancesEqualInSinglePrecisionAreATie)
{
    place(7, 300, 400);  // 499.999994 from the click in double precision
    place(8, 400, 300);  // 499.999992: nearer, but both are 500 in single
    EXPECT_EQ(FindNearestPoint(table(), 1e-5f, 0), 7);
}

TEST_F(PointSearchTest, ExactlyTheRadiusStillFindsAPointAndJustBeyondItDoesNot)
{
    place(5, 1000, 1000);
    EXPECT_EQ(FindNearestPoint(table(), 1300, 1400), 5) << "a 3-4-5 triangle: exactly 500";
    EXPECT_EQ(FindNearestPoint(table(), 1000, 500), 5);
    EXPECT_EQ(FindNearestPoint(table(), 1500.5f, 1000), std::nullopt);
    EXPECT_EQ(FindNearestPoint(table(), 1000, 1501), std::nullopt);
}

// The three skipped entries lie exactly on the click, at distance 0, so if one were searched it
// would win. The 77 is a marker that a measurement would overwrite.
TEST_F(PointSearchTest, EmptyEntriesAndPointOneThousandAreNeverSearched)
{
    PointRecord& empty = table()[10];
    empty.plotX = 500, empty.plotY = 500;  // distanceKm 0: left over from an earlier draw
    PointRecord& negative = table()[11];
    negative.distanceKm = -1;
    negative.plotX = 500, negative.plotY = 500;
    PointRecord& beyond = table()[1000];
    beyond.distanceKm = 3;
    beyond.plotX = 500, beyond.plotY = 500;
    beyond.clickDistance = 77;

    EXPECT_EQ(FindNearestPoint(table(), 500, 500), std::nullopt);
    EXPECT_EQ(beyond.clickDistance, 77) << "not even measured";
    EXPECT_EQ(empty.clickDistance, 0);

    // A valid point 200 away is now found, which shows that the miss before came from the skipped
    // entries and not from the click.
    place(12, 700, 500);
    EXPECT_EQ(FindNearestPoint(table(), 500, 500), 12);
}

TEST_F(PointSearchTest, EverySearchedPointKeepsItsDistanceInSinglePrecision)
{
    place(0, -3000, 2462);
    place(1, 3, 4);
    // Point 1 wins at about 4.8, while point 0, far outside the radius, still gets its distance
    // stored.
    EXPECT_EQ(FindNearestPoint(table(), 0.3f, 0), 1);
    // Worked out in double and only then rounded: single-precision arithmetic gives 3881.1394.
    const double dx = double(0.3f) + 3000;
    EXPECT_EQ(table()[0].clickDistance, float(std::sqrt(dx * dx + 2462.0 * 2462.0)));
    EXPECT_EQ(table()[0].clickDistance, 3881.13965f);
    EXPECT_FLOAT_EQ(table()[1].clickDistance, float(std::hypot(double(0.3f) - 3, 4.0)));

    EXPECT_EQ(FindNearestPoint(table(), 20000, 20000), std::nullopt);
    EXPECT_FLOAT_EQ(table()[1].clickDistance, float(std::hypot(19997.0, 19996.0))) << "also written on a miss";
}

TEST_F(PointSearchTest, AnUndrawnPointAtTheOriginIsFoundNearTheTopLeftCorner)
{
    place(2, 3000, 1500);
    PointRecord& undrawn = table()[101];
    undrawn.distanceKm = 8;  // computed but never drawn: its plot position stayed (0, 0)
    // The click is 150 from the origin, a 90-120-150 triangle. The next one, at (400, 400), is
    // about 566 away and so beyond the radius of 500.
    EXPECT_EQ(FindNearestPoint(table(), 120, 90), 101);
    EXPECT_EQ(FindNearestPoint(table(), 400, 400), std::nullopt);
}

}  // namespace
