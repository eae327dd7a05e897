#include "convert/DataFileWriting.h"
#include "convert/AngleParsing.h"
#include "data/DataFileReader.h"
#include "text/AngleText.h"
#include "text/Units.h"

#include "QStringPrinter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The packed form holds tenths of a second: rounding to them errs by half of one at most.
constexpr double packedTolerance_arcsec = 0.05 + 1e-9;
constexpr double parseTolerance_deg = 1e-12;

struct AngleCase {
    const char16_t* text;
    AngleAxis axis;
    std::optional<double> degrees;
};

class AngleText : public testing::TestWithParam<AngleCase> { };

TEST_P(AngleText, ReadsDecimalAndSexagesimalFormsWithTheirHemisphere)
{
    const AngleCase& c = GetParam();
    const std::optional<double> read = ParseAngleText(QString::fromUtf16(c.text), c.axis);
    ASSERT_EQ(read.has_value(), c.degrees.has_value()) << QString::fromUtf16(c.text).toStdString();
    if (c.degrees) {
        EXPECT_NEAR(*read, *c.degrees, parseTolerance_deg) << QString::fromUtf16(c.text).toStdString();
    }
}

constexpr double takaoLatitude_deg = 35 + 37 / 60.0 + 31.2 / 3600;
const AngleCase angleCases[] = {
    {u"35.6253333", AngleAxis::Latitude, 35.6253333},
    {u" -139.25 ", AngleAxis::Longitude, -139.25},
    {u"35°37′31.2″N", AngleAxis::Latitude, takaoLatitude_deg},
    {u"35°37'31.2\"N", AngleAxis::Latitude, takaoLatitude_deg},
    {u"N 35 37 31.2", AngleAxis::Latitude, takaoLatitude_deg},
    {u"北緯35度37分31.2秒", AngleAxis::Latitude, takaoLatitude_deg},
    {u"35°37.52′", AngleAxis::Latitude, 35 + 37.52 / 60},
    {u"35:37:31.2", AngleAxis::Latitude, takaoLatitude_deg},
    {u"33°52′S", AngleAxis::Latitude, -(33 + 52 / 60.0)},
    {u"139°14′37″W", AngleAxis::Longitude, -(139 + 14 / 60.0 + 37 / 3600.0)},
    {u"139°14′37″N", AngleAxis::Longitude, std::nullopt},  // the other axis's hemisphere
    {u"35°60′00″", AngleAxis::Latitude, std::nullopt},
    {u"35°37′60″", AngleAxis::Latitude, std::nullopt},
    {u"35.5°37′", AngleAxis::Latitude, std::nullopt},  // decimals before the last figure
    {u"91", AngleAxis::Latitude, std::nullopt},
    {u"N35 E139", AngleAxis::Latitude, std::nullopt},
    {u"", AngleAxis::Latitude, std::nullopt},
    {u"高尾山", AngleAxis::Latitude, std::nullopt},
};
INSTANTIATE_TEST_SUITE_P(Cases, AngleText, testing::ValuesIn(angleCases));

struct NameCase {
    const char16_t* given;
    const char16_t* written;
    bool lost;
};

class DataFileNameMending : public testing::TestWithParam<NameCase> { };

TEST_P(DataFileNameMending, KeepsTheLineAsMeantAndSaysWhatShiftJisLost)
{
    const NameCase& c = GetParam();
    const MendedName name = DataFileName(QString::fromUtf16(c.given));
    EXPECT_EQ(name.text, QString::fromUtf16(c.written));
    EXPECT_EQ(name.lostCharacters, c.lost);
    // As the reader takes it: one whole field of a point line that is neither ignored nor a viewpoint line.
    const QString line = name.text + QStringLiteral(" 35.00000 139.00000 100 &001");
    EXPECT_FALSE(IsIgnoredLine(line));
    EXPECT_FALSE(line.contains(viewpointMark));
    EXPECT_EQ(PointNumberOf(line), 1);
    ASSERT_TRUE(SplitLeadingFields(line));
    EXPECT_EQ(SplitLeadingFields(line)->name, name.text + u' ');
}

const NameCase nameCases[] = {
    {u"Mt. Fuji", u"Ｍt._Fuji", false},
    {u";comment", u"；comment", false},
    {u"-ridge", u"－ridge", false},
    {u":colon", u"：colon", false},
    {u"　 高尾山 ", u"高尾山", false},
    {u"X岳&Y", u"Ｘ岳＆Y", false},
    {u"富士\t山", u"富士_山", false},
    {u"一　二", u"一　二", false},  // a full-width blank inside is the reader's too
    {u"〜山", u"～山", false},      // the wave dash as the codec writes it
    {u"～山", u"～山", false},
    {u"Mont Blanc été", u"Ｍont_Blanc_〓t〓", true},
    {u"𠮷野山", u"〓野山", true},
    {u"山\u001B[31m", u"山〓[31m", true},  // a control character stays one mark       {u"", u"無名", false},
};
INSTANTIATE_TEST_SUITE_P(Cases, DataFileNameMending, testing::ValuesIn(nameCases));

// Write each coordinate packed, read it back with the data file's own reader.
TEST(PackedCoordinates, ReadBackWithinATwentiethOfASecond)
{
    PointTable table;
    ViewpointScan viewpoints;
    for (double latitude = 0; latitude <= 90; latitude += 0.731377) {
        for (double longitude : {0.0, 9.99999, 99.98611, 138.72727, 179.99999, 180.0}) {
            const QString line
                = QStringLiteral("山 %1 %2 100 &001").arg(PackedLatitudeText(latitude), PackedLongitudeText(longitude));
            const DataLineRead read = ReadDataLine(line, table, viewpoints);
            ASSERT_TRUE(read.stored) << line.toStdString();
            EXPECT_NEAR(table[1].latitude, latitude, packedTolerance_arcsec / secondsPerDegree) << line.toStdString();
            EXPECT_NEAR(table[1].longitude, longitude, packedTolerance_arcsec / secondsPerDegree) << line.toStdString();
        }
    }
    EXPECT_EQ(PackedLatitudeText(9.5), u"09.30000");
    EXPECT_EQ(PackedLongitudeText(99.5), u"099.30000");
    EXPECT_EQ(PackedLatitudeText(35.99999999), u"36.00000");  // the carry reaches the degrees
}

// The viewpoint reads its whole text as the packed value, so a tenths digit of 5 or more adds a second.
TEST(PackedCoordinates, ViewpointTextsReadBackAsTheMainWindowReadsThem)
{
    for (const double seconds : {0.0, 0.4, 12.5, 34.6, 59.9}) {
        const double latitude = 35 + 12 / 60.0 + seconds / secondsPerDegree;
        const double longitude = 139 + 12 / 60.0 + seconds / secondsPerDegree;
        const QString latitudeText = ViewpointLatitudeText(latitude), longitudeText = ViewpointLongitudeText(longitude);
        const ViewpointDegrees read = ViewpointToDegrees(latitudeText, longitudeText);
        EXPECT_NEAR(read.latitude_deg, latitude, packedTolerance_arcsec / secondsPerDegree)
            << latitudeText.toStdString();
        EXPECT_NEAR(read.longitude_deg, longitude, packedTolerance_arcsec / secondsPerDegree)
            << longitudeText.toStdString();
    }
    // At a whole minute no second lower can be written: the nearest that reads back, 0.4″ or the next second.
    const double halfPast = 35 + 12 / 60.0 + 0.6 / secondsPerDegree;
    EXPECT_EQ(ViewpointLatitudeText(halfPast), u"35.12004");
    EXPECT_EQ(ViewpointLatitudeText(35 + 12 / 60.0 + 0.8 / secondsPerDegree), u"35.12010");
}

}  // namespace
