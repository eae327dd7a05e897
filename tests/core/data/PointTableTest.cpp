#include "data/PointTable.h"

#include "QStringPrinter.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(PointTable, ClearResetsTheComputedFieldsButKeepsTheDisplayCopies)
{
    auto table = std::make_unique<PointTable>();
    PointRecord& r = (*table)[1000];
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

TEST(PointTable, NinetyNineIsATargetAndOneHundredAnObstacle)
{
    EXPECT_TRUE(IsTargetNumber(0));
    EXPECT_TRUE(IsTargetNumber(99));
    EXPECT_FALSE(IsTargetNumber(100));
    EXPECT_FALSE(IsTargetNumber(999));
}

}  // namespace
