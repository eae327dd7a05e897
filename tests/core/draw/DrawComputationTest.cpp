/*
 * Runs DrawDataFile end to end on small data files written for each test, and checks either the
 * Draw it returns or the DrawStatus that stopped it. The fixture's draw() reads path, zoomCode and
 * inputs at the moment of the call, so a test changes those members first and draws afterwards.
 * Each call replaces last, so expectations on last always speak of the latest draw. The later
 * tests push file lines and input texts to and past their numeric limits, and look for values that
 * are not finite in the point table and the view.
 */
#include "draw/Draw.h"

#include "PanoramaFixture.h"
#include "TestFiles.h"

#include "QStringPrinter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <utility>
#include <variant>

namespace {

class DrawComputationTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so the file and any changed inputs or
    // zoom code start afresh and no test depends on another's order.
    void SetUp() override { path = files.writeKzd(QStringLiteral("fixture.kzd"), fixture::lines); }
    // Draws as the main window does; `last` holds the draw, none when it stopped.
    DrawStatus draw(const DrawInputs& with)
    {
        std::variant<Draw, DrawStatus> drawn = DrawDataFile(path, with, zoomCode);
        // Emptied on both outcomes: without this, a refused draw would leave the Draw of the call
        // before it, and the checks that last is empty would fail.
        last.reset();
        if (auto* d = std::get_if<Draw>(&drawn)) {
            last = std::move(*d);
            return DrawStatus::Drawn;
        }
        return std::get<DrawStatus>(drawn);
    }
    DrawStatus draw() { return draw(inputs); }

    TestFiles files;
    QString path;
    int16_t zoomCode = zoomCodeFull;
    std::optional<Draw> last;
    // Filled in member order: latitude, longitude, elevation, tree height, refraction divisor.
    // They are texts, as typed into fields, so the tests also exercise the parsing.
    DrawInputs inputs{QString::fromUtf16(fixture::latitudeText), QString::fromUtf16(fixture::longitudeText),
                      QString::fromUtf16(fixture::elevationText), QStringLiteral("0"), QStringLiteral("14.7")};
};

TEST_F(DrawComputationTest, FullFileGivesTheHandComputedTableAndPicture)
{
    const DrawStatus status = draw();
    // ASSERT rather than EXPECT: after a refused draw last is empty, and dereferencing it below
    // would be undefined.
    ASSERT_EQ(status, DrawStatus::Drawn);
    ASSERT_TRUE(last->referenceDistance_km);
    EXPECT_NEAR(*last->referenceDistance_km, fixture::referenceDistance_km, 1e-9);
    for (const fixture::Expected& e : fixture::points) {
        const PointRecord& p = last->points[e.number];
        // Compared in metres, so the tolerance is a hundredth of a millimetre; the table itself
        // keeps kilometres.
        EXPECT_NEAR(p.distanceKm * 1000, e.distance_m, 1e-5) << e.number;
        EXPECT_NEAR(p.azimuth, e.azimuth_deg, 1e-8) << e.number;
        EXPECT_NEAR(p.apparentHeight, e.apparentHeight_m, 1e-5) << e.number;
        EXPECT_EQ(p.plotX, e.plotX) << e.number;
        EXPECT_EQ(p.plotY, e.plotY) << e.number;
    }
    const PanoramaView& v = last->picture.view;
    EXPECT_EQ(v.centreHeight_m, 800);
    EXPECT_DOUBLE_EQ(v.centreAzimuth_deg, 305.5);
    EXPECT_FALSE(v.fineHeightScale);
    EXPECT_FALSE(v.fineAzimuthScale);
    // The segment after the one ending at point 2 starts at point 100, so the targets' line is not
    // carried on into the obstacles'.
    ASSERT_EQ(last->picture.segments.size(), 4u);
    EXPECT_EQ(last->picture.segments[1].toNumber, 2);
    EXPECT_EQ(last->picture.segments[2].fromNumber, 100);
    EXPECT_EQ(last->picture.segments[2].ink, Ink::Foreground);
}

// Worked through for point 101: x is -0.587426097 * 2000 / 0.5 = -2349.70, floored to -2350,
// giving 1150; y is 59.207719 * 5 / 0.5 = 592.08, floored to 592, giving 3092. The floor matters
// left of the centre, where a plain int cast would round towards zero and give 1151.
TEST_F(DrawComputationTest, ZoomDividesTheScalesAroundTheSameCentre)
{
    zoomCode = zoomCodeThree;
    const DrawStatus status = draw();
    ASSERT_EQ(status, DrawStatus::Drawn);
    // Twice the offsets from (3500, 2500), floored once more.
    EXPECT_EQ(last->points[101].plotX, 3500 + int(std::floor((304.912573903 - 305.5) * 2000 / 0.5)));
    EXPECT_EQ(last->points[101].plotY, 2500 + int(std::floor((800 - 740.792281) * 5 / 0.5)));
}

// Point 100 lies at the reference distance, where the 15 m show up in full: 685.246435 becomes
// 700.246435. Point 0 is a target and must keep the height it has without trees.
TEST_F(DrawComputationTest, TreeHeightRaisesObstaclesOnly)
{
    inputs.treeHeightText = QStringLiteral("15");
    ASSERT_EQ(draw(), DrawStatus::Drawn);
    EXPECT_NEAR(last->points[100].apparentHeight, 685.246435 + 15, 1e-5) << "at the reference distance";
    EXPECT_NEAR(last->points[0].apparentHeight, 954.045498, 1e-5);
}

TEST_F(DrawComputationTest, RefusedDrawsLeaveNoDraw)
{
    ASSERT_EQ(draw(), DrawStatus::Drawn);
    ASSERT_TRUE(last && !last->points.allEmpty());

    // Three fields times two bad texts, one field broken at a time. The good draw before each
    // broken one fills last again, so the check that it is empty afterwards proves that the
    // refusal cleared it.
    for (QString DrawInputs::*field :
         {&DrawInputs::latitudeText, &DrawInputs::longitudeText, &DrawInputs::elevationText}) {
        // An empty field and a number with a trailing letter end in the same status; a text that
        // is only partly a number is not read up to the letter.
        for (const QString& bad : {QString(), QStringLiteral("35.1a")}) {
            DrawInputs broken = inputs;
            broken.*field = bad;
            ASSERT_EQ(draw(inputs), DrawStatus::Drawn);
            EXPECT_EQ(draw(broken), DrawStatus::ViewpointMissing);
            EXPECT_FALSE(last);
        }
    }
}

TEST_F(DrawComputationTest, NameFieldIsNotPartOfTheViewpointCheck)
{
    // DrawInputs carries no name at all; a blank around a number is fine.
    inputs.elevationText = QStringLiteral("100 ");
    EXPECT_EQ(draw(), DrawStatus::Drawn);
}

TEST_F(DrawComputationTest, UnreadableFileAndZeroDivisorAreReportedWithNothingInTheTable)
{
    QFile::remove(path);
    EXPECT_EQ(draw(), DrawStatus::DataFileUnreadable);
    EXPECT_FALSE(last);

    // A readable file again, so that the divisor is the only thing left that can stop the draw.
    path = files.writeKzd(QStringLiteral("again.kzd"), fixture::lines);
    // Zero is recognised by value, not by spelling: a sign, decimals or an exponent change
    // nothing. It has its own status, apart from the out-of-range one that tiny nonzero divisors
    // such as 1e-320 get.
    for (const char16_t* zero : {u"0", u"0.0", u"-0", u"0E5"}) {
        inputs.refractionDivisorText = QString::fromUtf16(zero);
        const DrawStatus status = draw();
        EXPECT_EQ(status, DrawStatus::ZeroRefractionDivisor) << QString::fromUtf16(zero).toStdString();
        EXPECT_FALSE(last);
        EXPECT_FALSE(last);
    }
}

TEST_F(DrawComputationTest, EveryDrawReadsTheFileAsItIsNow)
{
    ASSERT_EQ(draw(), DrawStatus::Drawn);
    EXPECT_EQ(last->points[0].elevation, 1500);
    // Written under the name path already points to, so the second draw gets the same path with
    // other contents. The new file has one target and no obstacle, which also shows that nothing
    // of the first table, such as point 100, survives.
    files.writeKzd(QStringLiteral("fixture.kzd"), {QStringLiteral("新 35.20000 139.00000 2500 &000")});
    const DrawStatus status = draw();
    ASSERT_EQ(status, DrawStatus::Drawn);
    EXPECT_EQ(last->points[0].elevation, 2500);
    EXPECT_TRUE(last->points[100].isEmpty());
    EXPECT_FALSE(last->referenceDistance_km) << "no obstacle: the options window keeps its text";
    EXPECT_EQ(last->points[0].apparentHeight, 100) << "targets only: the eye height";
}

TEST_F(DrawComputationTest, PointOnTheViewpointIsEmpty)
{
    // Point 0 has the viewpoint's own position, from which no direction to it exists; its record
    // is left empty instead of holding a meaningless azimuth. Point 1 is still computed, but with
    // no filled neighbour to be joined to, its plotX stays 0.
    files.writeKzd(
        QStringLiteral("fixture.kzd"),
        {QStringLiteral("ここ 35.12340 139.12340 100 &000"), QStringLiteral("隣 35.20000 139.00000 1500 &001")});
    ASSERT_EQ(draw(), DrawStatus::Drawn);
    EXPECT_TRUE(last->points[0].isEmpty());
    EXPECT_FALSE(last->points[1].isEmpty());
    EXPECT_EQ(last->points[1].plotX, 0) << "its only neighbour is empty";
}

// Whether every value the draw stored or laid out is finite.
bool AllFinite(const PointTable& table, const PanoramaPicture& picture)
{
    // Goes through the whole table, empty records included, so a line that was skipped must not
    // leave a stray infinity behind either.
    for (int number = 0; number < pointTableSize; ++number) {
        const PointRecord& p = table[number];
        for (double v : {p.latitude, p.longitude, p.elevation, p.distanceKm, p.azimuth, p.apparentHeight})
            if (!std::isfinite(v))
                return false;
    }
    const PanoramaView& v = picture.view;
    for (double x : {v.heightMinimum_m, v.heightMaximum_m, v.centreHeight_m, v.centreAzimuth_deg, v.upperHeightLabel_m,
                     v.lowerHeightLabel_m, v.leftAzimuthLabel_deg, v.rightAzimuthLabel_deg})
        if (!std::isfinite(x))
            return false;
    for (const PictureElement& element : picture.elements)
        if (const auto* text = std::get_if<PictureText>(&element); text && text->text.contains(u'N'))
            return false;  // "NaN", "Infinity"
    return true;
}

TEST_F(DrawComputationTest, PointLinesWithValuesBeyondTheLimitsAreSkippedLikeMalformedOnes)
{
    QStringList lines = fixture::lines;
    // Numbers 003 to 010 are new to the table, so a skipped line shows as an empty record. 005,
    // 009 and 010 overflow to infinity when read: 138.E43390 is 138 times ten to the 43390th. 102
    // comes twice, first with a valid elevation and then with 1e300, to show that a skipped line
    // does not clear or change what an earlier one stored.
    lines << QStringLiteral("高すぎ 35.20000 139.00000 1e308 &003")
          << QStringLiteral("低すぎ 35.20000 139.00000 -1e308 &004")
          << QStringLiteral("無限 35.20000 139.00000 1e99999 &005")
          << QStringLiteral("北極の先 91.00000 139.00000 10 &006")
          << QStringLiteral("経度超え 35.20000 181.00000 10 &007") << QStringLiteral("南 -90.00000 139.00000 10 &008")
          << QStringLiteral("無限の経度 35.21380 138.E43390 3776 &009")
          << QStringLiteral("無限の緯度 3.5E9999 138.43390 3776 &010")
          << QStringLiteral("元の値 35.20100 139.00200 1400 &102")
          << QStringLiteral("上書きしない 35.20100 139.00200 1e300 &102");
    path = files.writeKzd(QStringLiteral("limits.kzd"), lines);
    const DrawStatus status = draw();
    ASSERT_EQ(status, DrawStatus::Drawn);
    EXPECT_TRUE(AllFinite(last->points, last->picture));
    for (int skipped : {3, 4, 5, 6, 7, 9, 10})
        EXPECT_TRUE(last->points[skipped].isEmpty()) << skipped;
    EXPECT_FALSE(last->points[8].isEmpty()) << "the pole itself is within range";
    EXPECT_EQ(last->points[102].elevation, 1400) << "a skipped line leaves the earlier one standing";
    // The stored name keeps the blank that separates it from the latitude.
    EXPECT_EQ(last->points[102].pointName, QStringLiteral("元の値 "));
}

TEST_F(DrawComputationTest, AViewpointOrParameterBeyondTheLimitsStopsTheDraw)
{
    // One field and one text per case, with the status it must end in. Several sit just past a
    // limit, such as -1000001, 90.0001 and -0.0000009; others overflow to infinity when parsed,
    // such as 1e400. The divisor is limited by its magnitude, so a small negative one is refused
    // too.
    const struct {
        QString DrawInputs::*field;
        const char16_t* text;
        DrawStatus status;
    } cases[] = {
        {&DrawInputs::elevationText, u"1e308", DrawStatus::ViewpointOutOfRange},
        {&DrawInputs::elevationText, u"-1000001", DrawStatus::ViewpointOutOfRange},
        {&DrawInputs::latitudeText, u"1e300", DrawStatus::ViewpointOutOfRange},
        {&DrawInputs::latitudeText, u"90.0001", DrawStatus::ViewpointOutOfRange},
        {&DrawInputs::longitudeText, u"180.0001", DrawStatus::ViewpointOutOfRange},
        {&DrawInputs::longitudeText, u"-1e300", DrawStatus::ViewpointOutOfRange},
        {&DrawInputs::longitudeText, u"1e400", DrawStatus::ViewpointOutOfRange},
        {&DrawInputs::latitudeText, u"-1e400", DrawStatus::ViewpointOutOfRange},
        {&DrawInputs::treeHeightText, u"1e308", DrawStatus::TreeHeightOutOfRange},
        {&DrawInputs::treeHeightText, u"-1e99999", DrawStatus::TreeHeightOutOfRange},
        {&DrawInputs::refractionDivisorText, u"1e-320", DrawStatus::RefractionDivisorOutOfRange},
        {&DrawInputs::refractionDivisorText, u"-0.0000009", DrawStatus::RefractionDivisorOutOfRange},
        {&DrawInputs::refractionDivisorText, u"1e99999", DrawStatus::RefractionDivisorOutOfRange},
    };
    for (const auto& c : cases) {
        // A fresh copy for each case, so only the field under test is bad and the status can come
        // from nothing else.
        DrawInputs bad = inputs;
        bad.*c.field = QString::fromUtf16(c.text);
        const DrawStatus status = draw(bad);
        EXPECT_EQ(status, c.status) << QString::fromUtf16(c.text).toStdString();
        EXPECT_FALSE(last);
        const std::optional<DrawStatusMessage> message = MessageOf(status);
        ASSERT_TRUE(message);
        EXPECT_FALSE(message->refusedInput) << "a failure, titled エラー";
    }
    // The edges themselves are accepted, and the results stay finite there.
    for (const auto& [field, text] :
         {std::pair{&DrawInputs::elevationText, u"1000000"}, std::pair{&DrawInputs::treeHeightText, u"-1000000"},
          std::pair{&DrawInputs::refractionDivisorText, u"0.000001"},
          std::pair{&DrawInputs::refractionDivisorText, u"1e308"}}) {
        // The smallest divisor is the hard case, because the squared distance in kilometres is
        // divided by it: at 50 km, 2500 / 0.000001 is 2.5e9 m, huge but finite. At 1e308 the same
        // term all but vanishes.
        DrawInputs edge = inputs;
        edge.*field = QString::fromUtf16(text);
        const DrawStatus status = draw(edge);
        ASSERT_EQ(status, DrawStatus::Drawn) << QString::fromUtf16(text).toStdString();
        EXPECT_TRUE(AllFinite(last->points, last->picture)) << QString::fromUtf16(text).toStdString();
    }
}

}  // namespace
