/*
 * Checks what a PointTable holds after clear(), after being created where an earlier table was let
 * go of, and in a copy that outlives its source, and where target numbers end.
 */
#include "data/PointTable.h"

#include "QStringPrinter.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(PointTable, ClearResetsTheComputedFieldsButKeepsTheDisplayCopies)
{
    auto table = std::make_unique<PointTable>();
    // Slot 1000 lies beyond the 0 to 999 that a point line can give, so clear() and allEmpty()
    // must reach past those numbers.
    PointRecord& r = (*table)[1000];
    // Every value is nonzero, so a field that clear() misses cannot look cleared.
    r = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, QStringLiteral("山 "), 13, 14, 15, 16};
    EXPECT_FALSE(table->allEmpty());
    table->clear();
    EXPECT_TRUE(table->allEmpty());
    EXPECT_EQ(r.latDms, 0);
    EXPECT_EQ(r.elevation, 0);
    EXPECT_EQ(r.apparentHeight, 0);
    EXPECT_EQ(r.longitude, 0);
    EXPECT_EQ(r.plotX, 0);
    EXPECT_EQ(r.plotY, 0);
    EXPECT_EQ(r.pointName, QStringLiteral("山 "));
    EXPECT_EQ(r.latText, 13);
    EXPECT_EQ(r.lonText, 14);
    EXPECT_EQ(r.distanceM, 15);
    EXPECT_EQ(r.clickDistance, 16);
}

// A table takes the records of the one let go of before it: it must start
// as empty as a fresh one, and a copy that still shares them must keep them.
TEST(PointTable, ANewTableIsEmptyEvenWithTheRecordsOfOneLetGoOf)
{
    const PointRecord filled{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, QStringLiteral("山 "), 13, 14, 15, 16};
    auto first = std::make_unique<PointTable>();
    (*first)[0] = filled;
    (*first)[999] = filled;
    // Copied before the reset, so the copy has to outlive the table it came from.
    const PointTable copy = *first;
    first.reset();
    // Each round leaves slot 0 filled when its table goes, so the second round can meet records
    // dirtied by the first.
    for (int round = 0; round < 2; ++round) {
        auto next = std::make_unique<PointTable>();
        EXPECT_TRUE(next->allEmpty());
        for (int number = 0; number < pointTableSize; ++number) {
            const PointRecord& r = (*next)[number];
            ASSERT_TRUE(r.pointName.isEmpty()) << number;
            ASSERT_EQ(r.latText, 0) << number;
            ASSERT_EQ(r.lonText, 0) << number;
            ASSERT_EQ(r.distanceM, 0) << number;
            ASSERT_EQ(r.clickDistance, 0) << number;
            ASSERT_EQ(r.latDms, 0) << number;
        }
        (*next)[0] = filled;
    }
    // Checked last, after the new tables have been written to, so a write reaching the copy's
    // records would show.
    EXPECT_EQ(copy[0].pointName, QStringLiteral("山 "));
    EXPECT_EQ(copy[999].pointName, QStringLiteral("山 "));
    EXPECT_EQ(copy[999].latDms, 1);
}

TEST(PointTable, NinetyNineIsATargetAndOneHundredAnObstacle)
{
    EXPECT_TRUE(IsTargetNumber(0));
    EXPECT_TRUE(IsTargetNumber(99));
    EXPECT_FALSE(IsTargetNumber(100));
    EXPECT_FALSE(IsTargetNumber(999));
}

}  // namespace
