/*
 * Checks the reading of packed angles, where the digits after the point are minutes and seconds
 * and a further digit gives tenths of a second. Worked examples fix the expected degrees within a
 * small tolerance. Generated angles and fields are then compared exactly with slower readings
 * built from PatternForm and LeadingNumber, so an error in those helpers would show up here as
 * well. The random generators have fixed seeds, so a failure can be repeated.
 */
#include "text/AngleText.h"

#include "text/NumberText.h"
#include "text/NumericText.h"

#include <QString>

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

namespace {

// Bit for bit: the two reading paths must agree to the last bit, and on the sign of a zero.
bool SameBits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

// Degrees from degrees, minutes, seconds.
constexpr double Dms(double d, double m, double s) { return (d * 3600 + m * 60 + s) / 3600; }

// Doubles near 139 lie about 3e-14 apart, so this leaves room for rounding, yet it is far below a
// tenth of a second, which is about 2.8e-5 degrees.
constexpr double angleTolerance_deg = 1e-12;

// A packed 35.1234 with tenths 5 stands for 35 degrees, 12 minutes and 34.5 seconds.
struct DmsCase {
    double packed;
    double tenths;
    double expected_deg;
};

class DmsToDegreesCases : public ::testing::TestWithParam<DmsCase> { };

TEST_P(DmsToDegreesCases, GivesBackTheWrittenDigits)
{
    const DmsCase& c = GetParam();
    EXPECT_NEAR(DmsToDegrees(c.packed, c.tenths), c.expected_deg, angleTolerance_deg) << c.packed;
}

// Missing digits count as zeros, so 35.5 means 50 minutes. Minutes above 59 are carried, not
// refused: 35.7 is 70 minutes, or 36.1667 degrees. Values such as 35.2138 have no exact binary
// form, so cutting digits off the raw product could lose a second.
INSTANTIATE_TEST_SUITE_P(Examples, DmsToDegreesCases,
                         ::testing::Values(DmsCase{35.1234, 5, Dms(35, 12, 34.5)},
                                           DmsCase{139.1234, 5, Dms(139, 12, 34.5)}, DmsCase{35.5, 0, 35 + 50.0 / 60},
                                           DmsCase{35.7, 0, 35 + 70.0 / 60}, DmsCase{35.2138, 0, Dms(35, 21, 38)},
                                           DmsCase{138.4339, 0, Dms(138, 43, 39)}, DmsCase{0, 0, 0},
                                           DmsCase{35.5959, 9, Dms(35, 59, 59.9)}));

// The literals are independent of the Dms helper: 12 minutes 34.5 seconds are 754.5 seconds, and
// 754.5 / 3600 is 0.2095833.
TEST(DmsToDegrees, ResultsMatchTheWorkedExamples)
{
    EXPECT_NEAR(DmsToDegrees(35.1234, 5), 35.2095833333333, 1e-12);
    EXPECT_NEAR(DmsToDegrees(139.1234, 5), 139.2095833333333, 1e-12);
    EXPECT_NEAR(DmsToDegrees(35.5, 0), 35.8333333333333, 1e-12);
}

// Negative and four-digit degrees need only give something finite; no particular value is
// promised.
TEST(DmsToDegrees, ValuesOutsideTheLayoutDoNotCrash)
{
    EXPECT_TRUE(std::isfinite(DmsToDegrees(-35.1234, 0)));
    EXPECT_TRUE(std::isfinite(DmsToDegrees(1234.5678, 0)));
    // For infinity it is enough that the call returns; its result is not examined.
    DmsToDegrees(std::numeric_limits<double>::infinity(), 0);
}

// Here the tenths are the fifth decimal of the text itself, not a separate number.
struct ViewpointCase {
    const char16_t* latitudeText;
    const char16_t* longitudeText;
    double latitude_deg;
    double longitude_deg;
};

class ViewpointCases : public ::testing::TestWithParam<ViewpointCase> { };

TEST_P(ViewpointCases, WholeTextIsRoundedBeforeTheTenthsAreAdded)
{
    const ViewpointCase& c = GetParam();
    const ViewpointDegrees v
        = ViewpointToDegrees(QString::fromUtf16(c.latitudeText), QString::fromUtf16(c.longitudeText));
    EXPECT_NEAR(v.latitude_deg, c.latitude_deg, angleTolerance_deg);
    EXPECT_NEAR(v.longitude_deg, c.longitude_deg, angleTolerance_deg);
}

// The fifth decimal counts twice when it rounds up: 35.12346 becomes 35.1235 and its 6 is still
// added as tenths, giving 35.6 seconds and not 34.6. With 35.12343 nothing rounds up, so the
// result is 34.3. Latitude and longitude swap these cases to show that each is rounded by itself.
INSTANTIATE_TEST_SUITE_P(
    Examples, ViewpointCases,
    ::testing::Values(ViewpointCase{u"35.12346", u"139.12343", Dms(35, 12, 35.6), Dms(139, 12, 34.3)},
                      ViewpointCase{u"35.12343", u"139.12346", Dms(35, 12, 34.3), Dms(139, 12, 35.6)},
                      ViewpointCase{u"35.1234", u"139.1234", Dms(35, 12, 34), Dms(139, 12, 34)},
                      ViewpointCase{u"35.12345", u"139.12345", Dms(35, 12, 35.5), Dms(139, 12, 35.5)},
                      ViewpointCase{u"35.5", u"139.5", 35 + 50.0 / 60, 139 + 50.0 / 60},
                      ViewpointCase{u"35.12340 ", u"139.1234 ", Dms(35, 12, 34), Dms(139, 12, 34)}));

}  // namespace

namespace {

// The conversion read straight off the "000.0000" text.
double DmsToDegreesThroughText(double packed, double tenths)
{
    // For 35.1234 the text is "035.1234": minutes start at index 4 and seconds at 6. If 999.99995
    // rounds up to "1000.0000" the positions shift by one, but they then hold only zeros and the
    // point, so the sum is still right.
    const QString text = PatternForm(packed, u"000.0000");
    return (std::floor(LeadingNumber(text)) * 3600 + LeadingNumber(QStringView(text).mid(4, 2)) * 60
            + LeadingNumber(QStringView(text).mid(6, 2)) + tenths / 10)
        / 3600;
}

TEST(DmsToDegrees, GivesTheSameBitsAsTheTextLayoutForEveryWrittenAngle)
{
    // Five-decimal texts hit the halves of the fourth decimal; others fill in.
    std::mt19937 random(20261220);
    // Up to 999, the most that the three whole digits of the layout hold.
    std::uniform_int_distribution<int> degrees(0, 999);
    std::uniform_int_distribution<int> fifthDecimals(0, 99999);
    for (int round = 0; round < 200000; ++round) {
        // The fraction is padded to five digits, so 7 becomes .00007 and not .7.
        const double packed = LeadingNumber(
            QStringLiteral("%1.%2").arg(degrees(random)).arg(fifthDecimals(random), 5, 10, QLatin1Char('0')));
        const double tenths = round % 10;
        // ASSERT stops at the first difference, so one fault does not print up to 200000 failures.
        ASSERT_EQ(DmsToDegrees(packed, tenths), DmsToDegreesThroughText(packed, tenths)) << packed;
    }
    // Edges of the rounding: written halves, carries into the degrees such as 35.99995 to 36, and
    // 1e-300, which vanishes.
    for (double packed : {35.12345, 139.12345, 35.99995, 999.99995, 999.99994, 0.00005, 0.0, 1e-300})
        EXPECT_EQ(DmsToDegrees(packed, 0), DmsToDegreesThroughText(packed, 0)) << packed;
}

// The reference cuts the field three ways: the first dmsLength characters, the one after them, and
// both together. The field's degrees and its split parts must also match those computed from the
// plain numbers.
TEST(ReadPackedField, GivesWhatThreeLeadingNumberReadingsGiveOnEveryShapeOfField)
{
    // Digits and the point come first: two rounds in three draw from these six alone, and the rest
    // use the whole list.
    const char pieces[] = {'0', '1', '3', '5', '9', '.', ' ', '-', '+', 'e', 'E', 'x'};
    std::mt19937 random(35);
    std::uniform_int_distribution<size_t> piece(0, std::size(pieces) - 1);
    std::uniform_int_distribution<int> wholeDegrees(0, 999);
    std::uniform_int_distribution<int> fractions(0, 99999);
    for (int round = 0; round < 50000; ++round) {
        QString field;
        // Zero to twelve characters cover empty fields and fields shorter or longer than the part
        // that is read.
        for (int n = std::uniform_int_distribution<int>(0, 12)(random); n > 0; --n)
            field += QLatin1Char(round % 3 ? pieces[piece(random) % 6] : pieces[piece(random)]);
        if (round % 2)
            field += u' ';  // as the reader cuts a field: with the blank that ends it
        if (round % 5 == 0) {
            // The shape of a data file's field, with now and then a character that is not a digit.
            field = QStringLiteral("%1.%2 ").arg(wholeDegrees(random)).arg(fractions(random), 5, 10, QLatin1Char('0'));
            if (round % 25 == 0)
                field[std::uniform_int_distribution<qsizetype>(0, field.size() - 1)(random)]
                    = QLatin1Char(pieces[piece(random)]);
        }
        // Seven characters hold two-digit degrees, eight hold three: "35.12345" cut at 7 gives
        // 35.1234, tenths 5 and written 35.12345.
        for (qsizetype dmsLength : {7, 8}) {
            const PackedField read = ReadPackedField(field, dmsLength);
            const double dms = LeadingNumber(QStringView(field).left(dmsLength));
            const double tenths = LeadingNumber(QStringView(field).mid(dmsLength, 1));
            const double written = LeadingNumber(QStringView(field).left(dmsLength + 1));
            ASSERT_TRUE(SameBits(read.dms, dms)) << '"' << field.toStdString() << '"';
            ASSERT_TRUE(SameBits(read.tenths, tenths)) << '"' << field.toStdString() << '"';
            ASSERT_TRUE(SameBits(read.written, written)) << '"' << field.toStdString() << '"';
            const double degrees = DmsToDegrees(dms, tenths);
            const double fromDigits = DmsToDegrees(read);
            ASSERT_TRUE(SameBits(degrees, fromDigits)) << '"' << field.toStdString() << '"';
            const PackedDmsParts parts = SplitPackedDms(dms);
            const PackedDmsParts partsFromDigits = SplitPackedDms(read);
            ASSERT_TRUE(parts.degrees == partsFromDigits.degrees && parts.minutes == partsFromDigits.minutes
                        && parts.seconds == partsFromDigits.seconds)
                << '"' << field.toStdString() << '"';
        }
    }
}

}  // namespace
