/*
 * Tests the placing of text labels beside points in a picture, along with the text width estimate
 * and the leader end point that go with it. Each scene passes through PlaceLabels, and its result,
 * one optional box per request in the same order, is held against rules that apply to any layout.
 * A scene also sets a lowest number of labels to be placed, because leaving every label out would
 * satisfy all the other rules.
 */
#include "export/LabelPlacement.h"

#include <gtest/gtest.h>

#include <random>

namespace {

constexpr double width = 466, height = 333;

struct Scene {
    const char* name;
    std::vector<LabelRequest> requests;
    std::vector<LabelBox> keepClear;
    size_t placedAtLeast;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in Scene's namespace;
// failures then show the scene's name instead of its raw bytes.
void PrintTo(const Scene& s, std::ostream* os) { *os << s.name; }

std::vector<LabelRequest> Pile(int count, double x, double y, double w)
{
    return std::vector<LabelRequest>(size_t(count), LabelRequest{x, y, w, 12});
}

std::vector<LabelRequest> Scattered()
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> x(0, width), y(0, height), w(10, 120);
    std::vector<LabelRequest> requests;
    requests.reserve(300);
    // The generator starts from a fixed seed, and the braces evaluate x, y and w from left to
    // right, so a given standard library yields the same scene on every run. Another library's
    // distribution may give other numbers, so the scene asks only for 100 of the 300.
    for (int i = 0; i < 300; ++i)
        requests.push_back({x(random), y(random), w(random), 12});
    return requests;
}

class Placements : public ::testing::TestWithParam<Scene> { };

TEST_P(Placements, NeverOverlapNeverLeaveThePictureNeverCoverAPoint)
{
    const Scene& s = GetParam();
    const std::vector<std::optional<LabelBox>> boxes = PlaceLabels(s.requests, width, height, s.keepClear);
    ASSERT_EQ(boxes.size(), s.requests.size());
    size_t placed = 0;
    for (size_t i = 0; i < boxes.size(); ++i) {
        if (!boxes[i])
            continue;
        ++placed;
        const LabelBox& b = *boxes[i];
        EXPECT_GE(b.left, 0);
        EXPECT_GE(b.top, 0);
        EXPECT_LE(b.right(), width);
        EXPECT_LE(b.bottom(), height);
        EXPECT_EQ(b.width, s.requests[i].width);
        // Each pair is compared once, and boxes[j] is tested first because that label may have
        // been left out.
        for (size_t j = 0; j < i; ++j)
            EXPECT_FALSE(boxes[j] && b.overlaps(*boxes[j])) << i << " over " << j;
        for (const LabelBox& k : s.keepClear)
            EXPECT_FALSE(b.overlaps(k)) << i;
        // Covers the points of all requests, also of those that got no label. The comparisons are
        // strict, so a point exactly on a box's edge does not count as hidden.
        for (const LabelRequest& r : s.requests)
            EXPECT_FALSE(r.anchorX > b.left && r.anchorX < b.right() && r.anchorY > b.top && r.anchorY < b.bottom())
                << "label " << i << " hides a point";
    }
    EXPECT_GE(placed, s.placedAtLeast);
}

// The wide scene expects one label, since 500 does not fit into 466 but 40 does. The full one
// cannot place all 400: plain rows hold 4 boxes of 100 across and 27 of 12 down, 108 in all.
INSTANTIATE_TEST_SUITE_P(
    Scenes, Placements,
    ::testing::Values(
        Scene{"ThirtyOnOnePoint", Pile(30, 233, 166, 60), {}, 30},
        Scene{"InTheCorners", {{0, 0, 80, 12}, {466, 0, 80, 12}, {0, 333, 80, 12}, {466, 333, 80, 12}}, {}, 4},
        Scene{"AroundTheFrameTexts", Pile(12, 100, 12, 50), {{80, 0, 40, 20}, {90, 20, 20, 10}}, 12},
        Scene{"WiderThanThePicture", {{233, 166, 500, 12}, {233, 166, 40, 12}}, {}, 1},
        Scene{"AFullPicture", Pile(400, 233, 166, 100), {}, 70}, Scene{"Scattered", Scattered(), {}, 100}),
    [](const ::testing::TestParamInfo<Scene>& tested) { return std::string(tested.param.name); });

TEST(PlaceLabels, AFreeLabelSitsCentredJustAboveItsPoint)
{
    const auto boxes = PlaceLabels({{200, 100, 40, 12}}, width, height, {});
    ASSERT_TRUE(boxes[0]);
    // Centred on the point: 200 - 40 / 2 = 180.
    EXPECT_EQ(boxes[0]->left, 180);
    EXPECT_LT(boxes[0]->bottom(), 100);
    EXPECT_GT(boxes[0]->bottom(), 90);
    const auto tooWide = PlaceLabels({{200, 100, 467, 12}}, width, height, {});
    EXPECT_FALSE(tooWide[0]);
}

TEST(EstimatedTextWidth, FullWidthIsOneEmHalfWidthHalfAnEm)
{
    EXPECT_EQ(EstimatedTextWidth(u"剣ヶ峰", 10), 30);
    // Six half-width characters, blanks included: 6 * 6.5 = 39.
    EXPECT_EQ(EstimatedTextWidth(u" 1460 ", 13), 39);
    EXPECT_EQ(EstimatedTextWidth(u"ｱｲ山", 10), 20) << "half-width katakana";
}

TEST(NearestPointOf, LeadersEndOnTheBoxEdge)
{
    // The box reaches from 10 to 30 across and from 10 to 20 down. Each coordinate is held to that
    // range by itself, so (15, 40) ends at (15, 20) and (0, 0) at the corner.
    const LabelBox box{10, 10, 20, 10};
    const LeaderEnd below = NearestPointOf(box, 15, 40);
    EXPECT_EQ(below.x, 15);
    EXPECT_EQ(below.y, 20);
    const LeaderEnd corner = NearestPointOf(box, 0, 0);
    EXPECT_EQ(corner.x, 10);
    EXPECT_EQ(corner.y, 10);
}

}  // namespace
