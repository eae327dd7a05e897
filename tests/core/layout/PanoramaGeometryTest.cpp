/*
 * Checks how a table of points becomes a picture: which scales and centre are chosen, where points
 * fall, which are joined and what the frame's labels say. Most tests fill a PointTable through
 * Place, lay it out and read the returned view, segments and elements; LayOutPanorama also writes
 * plotX and plotY back into the table. ComputeView, PlotPosition and StoredTwips are called
 * directly where one step is enough. The tests rely on the order of the elements, in which the
 * frame's seven labels and seven lines come first.
 */
#include "layout/PanoramaGeometry.h"

#include "data/DrawSettings.h"

#include "QStringPrinter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// Puts a non-empty point with the given azimuth and apparent height into the table.
void Place(PointTable& table, int number, double azimuth_deg, double apparentHeight_m)
{
    table[number].distanceKm = 10;
    table[number].azimuth = azimuth_deg;
    table[number].apparentHeight = apparentHeight_m;
}

std::vector<QString> Texts(const PanoramaPicture& picture)
{
    // The order is kept because tests index into it: 0 and 1 are the legend, 2 and 3 the upper and
    // lower height, 4 to 6 the left, middle and right azimuth.
    std::vector<QString> texts;
    for (const PictureElement& e : picture.elements)
        if (const auto* t = std::get_if<PictureText>(&e))
            texts.push_back(t->text);
    return texts;
}

std::vector<PictureLine> Lines(const PanoramaPicture& picture)
{
    std::vector<PictureLine> lines;
    for (const PictureElement& e : picture.elements)
        if (const auto* l = std::get_if<PictureLine>(&e))
            lines.push_back(*l);
    return lines;
}

class PanoramaGeometryTest : public ::testing::Test {
protected:
    // gtest builds the fixture anew for each test, so plot positions start untouched, and a 0
    // found later can show that the layout stored none.
    std::unique_ptr<PointTable> table = std::make_unique<PointTable>();
};

struct EmptyCase {
    int16_t zoomCode;
    const char16_t* upper;
    const char16_t* lower;
    const char16_t* left;
    const char16_t* right;
};

class EmptyTableLabels : public PanoramaGeometryTest, public ::testing::WithParamInterface<EmptyCase> { };

TEST_P(EmptyTableLabels, StartValuesGiveTheFineScalesAroundTheirMiddles)
{
    const EmptyCase& c = GetParam();
    const PanoramaPicture picture = LayOutPanorama(*table, ZoomFactor(c.zoomCode));
    EXPECT_TRUE(picture.view.fineHeightScale);
    EXPECT_TRUE(picture.view.fineAzimuthScale);
    EXPECT_EQ(picture.view.centreHeight_m, 2500);
    EXPECT_EQ(picture.view.centreAzimuth_deg, 185);
    EXPECT_TRUE(picture.segments.empty());
    const std::vector<QString> expected
        = {QStringLiteral("眺望対象となる山"), QStringLiteral("障害となる山、稜線"), QString::fromUtf16(c.upper),
           QString::fromUtf16(c.lower),        QString::fromUtf16(c.left),           QStringLiteral(" 185 "),
           QString::fromUtf16(c.right)};
    EXPECT_EQ(Texts(picture), expected);
    EXPECT_EQ(Lines(picture).size(), 7u) << "two legend lines and five ticks";
}

// The code sets how far the labels lie from the centre: 10 gives 100 m and 0.5 degrees to each
// side, 8 gives 2500 ± 80 and 185 ± 0.4, 5 gives 2500 ± 50 and 185 ± 0.25. Decimals appear only as
// far as the value needs them.
INSTANTIATE_TEST_SUITE_P(ZoomCodes, EmptyTableLabels,
                         ::testing::Values(EmptyCase{10, u" 2600 ", u" 2400 ", u" 184.5 ", u" 185.5 "},
                                           EmptyCase{8, u" 2580 ", u" 2420 ", u" 184.6 ", u" 185.4 "},
                                           EmptyCase{6, u" 2560 ", u" 2440 ", u" 184.7 ", u" 185.3 "},
                                           EmptyCase{5, u" 2550 ", u" 2450 ", u" 184.75 ", u" 185.25 "}));

TEST_F(PanoramaGeometryTest, SinglePointCentresTheViewAndIsNotDrawn)
{
    Place(*table, 5, 123.96, 1234.5);
    const PanoramaPicture picture = LayOutPanorama(*table, 1);
    EXPECT_EQ(picture.view.heightRange_m, 0);
    EXPECT_EQ(picture.view.azimuthRange_deg, 0);
    EXPECT_EQ(picture.view.centreHeight_m, 1230) << "rounded down to tens";
    EXPECT_DOUBLE_EQ(picture.view.centreAzimuth_deg, 123.9) << "cut, not rounded";
    EXPECT_TRUE(picture.segments.empty());
    // A lone point sets the centre but makes no segment, so no plot position is stored for it.
    EXPECT_EQ((*table)[5].plotX, 0);
    EXPECT_EQ((*table)[5].plotY, 0);
}

struct ScaleCase {
    double lowHeight_m, highHeight_m, lowAzimuth_deg, highAzimuth_deg;
    bool fineHeight, fineAzimuth;
};

class ScaleThresholds : public PanoramaGeometryTest, public ::testing::WithParamInterface<ScaleCase> { };

TEST_P(ScaleThresholds, ExactRangesSelectTheCoarseScales)
{
    const ScaleCase& c = GetParam();
    Place(*table, 0, c.lowAzimuth_deg, c.lowHeight_m);
    Place(*table, 1, c.highAzimuth_deg, c.highHeight_m);
    const PanoramaView v = ComputeView(*table, 1);
    EXPECT_EQ(v.fineHeightScale, c.fineHeight);
    // On both axes the fine scale has twice the twips per unit of the coarse one.
    EXPECT_EQ(v.twipsPerMetre, c.fineHeight ? 10 : 5);
    EXPECT_EQ(v.fineAzimuthScale, c.fineAzimuth);
    EXPECT_EQ(v.twipsPerDegree, c.fineAzimuth ? 4000 : 2000);
}

// The limits are 200 m and 1 degree, and reaching one already selects the coarse scale: 200 m is
// coarse, 199.5 m is fine. The last two cases show that height and azimuth choose separately.
INSTANTIATE_TEST_SUITE_P(Ranges, ScaleThresholds,
                         ::testing::Values(ScaleCase{1000, 1200, 100, 101, false, false},
                                           ScaleCase{1000, 1199.5, 100, 100.5, true, true},
                                           ScaleCase{1000, 1200.5, 100, 100.999, false, true},
                                           ScaleCase{1000, 1100, 100, 101.5, true, false}));

TEST_F(PanoramaGeometryTest, LabelsFollowTheChosenScalesAndZoom)
{
    // Spans of 300 m and 2 degrees select both coarse scales, whose labels stand 200 m and 1
    // degree from the centre. The zoom of 0.8 shortens that to 160 m and 0.8 degrees around 1150 m
    // and 101 degrees.
    Place(*table, 0, 100, 1000);
    Place(*table, 1, 102, 1300);
    const PanoramaPicture picture = LayOutPanorama(*table, ZoomFactor(zoomCodeOne));
    const std::vector<QString> texts = Texts(picture);
    ASSERT_EQ(texts.size(), 7u);
    EXPECT_EQ(texts[2], QStringLiteral(" 1310 "));  // 1150 + 200 × 0.8
    EXPECT_EQ(texts[3], QStringLiteral(" 990 "));
    EXPECT_EQ(texts[4], QStringLiteral(" 100.2 "));  // 101 − 0.8
    EXPECT_EQ(texts[5], QStringLiteral(" 101 "));
    EXPECT_EQ(texts[6], QStringLiteral(" 101.8 "));
}

struct HeightLabelCase {
    double lowHeight_m, highHeight_m;  ///< two points 0.2 degrees apart
    const char16_t* upper;
    double upperX_twips;
    const char16_t* lower;
    double lowerX_twips;
};

class HeightLabelPlaces : public PanoramaGeometryTest, public ::testing::WithParamInterface<HeightLabelCase> { };

TEST_P(HeightLabelPlaces, ALabelWithAMinusStartsWhereItsTickEnds)
{
    const HeightLabelCase& c = GetParam();
    Place(*table, 0, 100, c.lowHeight_m);
    Place(*table, 1, 100.2, c.highHeight_m);
    std::vector<PictureText> texts;
    for (const PictureElement& e : LayOutPanorama(*table, 1).elements)
        if (const auto* t = std::get_if<PictureText>(&e))
            texts.push_back(*t);
    ASSERT_EQ(texts.size(), 7u);
    EXPECT_EQ(texts[2].text, QString::fromUtf16(c.upper));
    // The label starts at 50 when its text begins with a space and at 150 when it begins with a
    // minus; its vertical place is the same either way.
    EXPECT_EQ(texts[2].topLeft.x_twips, c.upperX_twips);
    EXPECT_EQ(texts[2].topLeft.y_twips, 1420);
    EXPECT_EQ(texts[3].text, QString::fromUtf16(c.lower));
    EXPECT_EQ(texts[3].topLeft.x_twips, c.lowerX_twips);
    EXPECT_EQ(texts[3].topLeft.y_twips, 3410);
}

// In the second case the maximum stays at 10, so the middle is (-25 + 10) / 2 = -7.5, rounded down
// to -10, and the labels are -10 ± 100. In the third the middle is -345, rounded down to -350, and
// the span of 710 m brings the coarse ± 200.
INSTANTIATE_TEST_SUITE_P(Signs, HeightLabelPlaces,
                         ::testing::Values(HeightLabelCase{1000, 1100, u" 1150 ", 50, u" 950 ", 50},
                                           HeightLabelCase{-25, -15, u" 90 ", 50, u"-110 ", 150},
                                           HeightLabelCase{-700, -600, u"-150 ", 150, u"-550 ", 150}));

TEST_F(PanoramaGeometryTest, HeightsBelowTenKeepTheMaximumAtTen)
{
    Place(*table, 0, 100, -50);
    Place(*table, 1, 100.2, -30);
    const PanoramaView v = ComputeView(*table, 1);
    // The minimum follows the points, but the maximum does not drop below 10 with them, which
    // moves the centre to (-50 + 10) / 2 = -20.
    EXPECT_EQ(v.heightMaximum_m, 10);
    EXPECT_EQ(v.centreHeight_m, -20);
}

TEST_F(PanoramaGeometryTest, ExactZerosStayOutOfTheSpansButAreStillDrawn)
{
    Place(*table, 0, 0, 1000);  // due north with the east reading
    Place(*table, 1, 100.4, 1100);
    Place(*table, 2, 100.6, 0);
    const PanoramaPicture picture = LayOutPanorama(*table, 1);
    // An azimuth or height of exactly 0 is passed over when the spans are taken; otherwise both
    // minimums would be 0 here.
    EXPECT_DOUBLE_EQ(picture.view.azimuthMinimum_deg, 100.4);
    EXPECT_EQ(picture.view.heightMinimum_m, 1000);
    EXPECT_EQ(picture.segments.size(), 2u);
    // With the centre at 100.5 and 4000 twips a degree, azimuth 0 lies 402 000 twips to the left,
    // far beyond what 16 bits hold.
    EXPECT_EQ((*table)[0].plotX, -32768) << "far left, clamped";
    EXPECT_EQ((*table)[2].plotY, 2500 + 1050 * 10);
}

TEST_F(PanoramaGeometryTest, PointsOnBothSidesOfNorthWidenTheSpanToTheCoarseScale)
{
    Place(*table, 0, 359.5, 1000);
    Place(*table, 1, 0.5, 1010);
    const PanoramaPicture picture = LayOutPanorama(*table, 1);
    EXPECT_FALSE(picture.view.fineAzimuthScale);
    // Azimuths are not wrapped at north: 359.5 and 0.5 span 359 degrees rather than 1, around 180.
    // At 2000 twips a degree each point lies 359 000 twips from the centre, so both are clamped.
    EXPECT_EQ(picture.view.centreAzimuth_deg, 180);
    EXPECT_EQ((*table)[0].plotX, 32767);
    EXPECT_EQ((*table)[1].plotX, -32768);
}

TEST_F(PanoramaGeometryTest, PlotPositionsPutTheCentreAt3500And2500)
{
    Place(*table, 0, 100, 1000);
    Place(*table, 1, 101, 1100);
    const PanoramaPicture picture = LayOutPanorama(*table, 1);
    // centre 100.5 degrees and 1050 m, coarse azimuth (2000/degree), fine height (10/m)
    EXPECT_EQ((*table)[0].plotX, 3500 - 1000);
    EXPECT_EQ((*table)[0].plotY, 2500 + 500);
    EXPECT_EQ((*table)[1].plotX, 3500 + 1000);
    EXPECT_EQ((*table)[1].plotY, 2500 - 500);
    // The zoom factor divides distances from the centre: 0.5 degrees become 0.5 × 2000 / 0.5 =
    // 2000 twips to the right, and 50 m become 50 × 10 / 0.5 = 1000 up, where y is smaller.
    const TwipPoint zoomed = PlotPosition(ComputeView(*table, 0.5), 101, 1100);
    EXPECT_EQ(zoomed.x_twips, 3500 + 2000);
    EXPECT_EQ(zoomed.y_twips, 2500 - 1000);
    // The exact place is about 3500.02 and 2500.1, and the fractions are dropped.
    const TwipPoint rounded = PlotPosition(picture.view, 100.50001, 1049.99);
    EXPECT_EQ(rounded.x_twips, 3500) << "floor, not round";
    EXPECT_EQ(rounded.y_twips, 2500);
}

TEST_F(PanoramaGeometryTest, OnlyConsecutiveNumbersAreJoinedAcrossTheHundreds)
{
    // Thousandths of a degree keep the span at 0.999, so the fine scale holds. Numbers 3 and 150
    // have no neighbour on either side.
    for (int n : {0, 1, 3, 99, 100, 101, 150, 199, 200, 998, 999})
        Place(*table, n, 100 + n / 1000.0, 1000);
    const PanoramaPicture picture = LayOutPanorama(*table, 1);
    std::vector<std::tuple<int, int, Ink>> joined;
    for (const PlotSegment& s : picture.segments)
        joined.emplace_back(s.fromNumber, s.toNumber, s.ink);
    // The ink goes by the lower number of a pair: 99 to 100 is still Red, 100 to 101 is
    // Foreground. Passing 200 changes nothing.
    const std::vector<std::tuple<int, int, Ink>> expected = {{0, 1, Ink::Red},
                                                             {99, 100, Ink::Red},
                                                             {100, 101, Ink::Foreground},
                                                             {199, 200, Ink::Foreground},
                                                             {998, 999, Ink::Foreground}};
    EXPECT_EQ(joined, expected);
    EXPECT_EQ((*table)[3].plotX, 0) << "no neighbour: not drawn, position stays";
    EXPECT_EQ((*table)[150].plotY, 0);
    EXPECT_NE((*table)[99].plotX, 0);
    const std::vector<PictureLine> lines = Lines(picture);
    ASSERT_EQ(lines.size(), 7u + 5u);
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].segment, i < 7 ? -1 : int(i - 7)) << "the frame has no segment, each line names its own";
}

TEST_F(PanoramaGeometryTest, FarLinesAreClippedNearTheAreaAndNaNLinesDropped)
{
    Place(*table, 0, 100, 1000);
    Place(*table, 1, 200, 1000);  // 200 000 twips to the right
    Place(*table, 10, 100, std::numeric_limits<double>::quiet_NaN());
    Place(*table, 11, 100, 1000);
    const PanoramaPicture picture = LayOutPanorama(*table, 1);
    // Both pairs count as segments, but the one with the NaN height gives no line, hence two
    // segments and a single line after the frame.
    EXPECT_EQ(picture.segments.size(), 2u);
    const std::vector<PictureLine> lines = Lines(picture);
    ASSERT_EQ(lines.size(), 7u + 1u);
    const PictureLine& clipped = lines.back();
    // Unclipped, the line would run from 3500 - 100 000 to 3500 + 100 000. Its ends may lie up to
    // 1000 twips outside the area, so they need not sit on its border.
    EXPECT_GE(clipped.from.x_twips, -1000);
    EXPECT_LE(clipped.to.x_twips, 6990 + 1000);
    EXPECT_EQ(clipped.ink, Ink::Red);
    EXPECT_EQ(clipped.segment, 0) << "a clipped line still names its segment";
    EXPECT_EQ((*table)[10].plotY, -32768) << "NaN is stored far outside";
}

struct ClampCase {
    double twips;
    int16_t stored;
};

class StoredTwipsCases : public ::testing::TestWithParam<ClampCase> { };

// Converting a double that is NaN or outside the integer's range is undefined in C++, so the value
// has to be brought into range before the cast.
TEST_P(StoredTwipsCases, ClampsToSixteenBits)
{
    EXPECT_EQ(StoredTwips(GetParam().twips), GetParam().stored) << GetParam().twips;
}

// The cases try the upper limit itself, one step beyond either limit, and values far outside. NaN
// compares as neither too small nor too large, so its place is fixed here as the lower limit.
INSTANTIATE_TEST_SUITE_P(Values, StoredTwipsCases,
                         ::testing::Values(ClampCase{123, 123}, ClampCase{-123, -123}, ClampCase{32767, 32767},
                                           ClampCase{32768, 32767}, ClampCase{-32769, -32768}, ClampCase{1e300, 32767},
                                           ClampCase{-1e300, -32768},
                                           ClampCase{std::numeric_limits<double>::infinity(), 32767},
                                           ClampCase{-std::numeric_limits<double>::infinity(), -32768},
                                           ClampCase{std::numeric_limits<double>::quiet_NaN(), -32768}));

}  // namespace
