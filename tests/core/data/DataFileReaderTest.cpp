/*
 * Checks how the lines of a data file become point records and viewpoint texts, from the smallest
 * step upwards. Fixed examples pin down IsIgnoredLine, PointNumberOf and SplitLeadingFields;
 * random lines then hold ReadDataLine to those three, and ReadDataFile to ReadDataLine. The
 * fixtures write lines to a file through TestFiles and read it back into a PointTable, collecting
 * the stored numbers through the callback. An error in one of the small functions can therefore
 * pass the random comparisons, and the fixed examples have to catch it.
 */
#include "data/DataFileReader.h"

#include "TestFiles.h"
#include "text/NumericText.h"

#include "QStringPrinter.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace {

TEST(IsIgnoredLine, IgnoresEmptyLinesAndTheSixLeadingCharacters)
{
    // The valid "&001" behind each leading character shows that a point number does not rescue an
    // ignored line.
    for (const char16_t* line : {u"", u";&001", u"M&001", u"-&001", u" &001", u"\u3000&001", u":&001"})
        EXPECT_TRUE(IsIgnoredLine(QString::fromUtf16(line))) << QString::fromUtf16(line).toStdString();
    // Only the first character decides, and case matters: "m" is not "M", and "\t;" starts with a
    // tab, so its semicolon does not count.
    for (const char16_t* line : {u"m&001", u"山 35 139 1 &001", u"X", u"\t;"})
        EXPECT_FALSE(IsIgnoredLine(QString::fromUtf16(line))) << QString::fromUtf16(line).toStdString();
}

struct NumberCase {
    const char16_t* line;
    // Empty when the line gives no number.
    std::optional<int> number;
};

class PointNumberCases : public ::testing::TestWithParam<NumberCase> { };

TEST_P(PointNumberCases, TakesThreeCharactersAfterTheFirstAmpersand)
{
    EXPECT_EQ(PointNumberOf(QString::fromUtf16(GetParam().line)), GetParam().number)
        << QString::fromUtf16(GetParam().line).toStdString();
}

// The three characters are cut first and judged afterwards. "&1000" is cut to "100" and gives 100,
// while "&12&34" is cut to "12&", which is no integer. A blank before the digits is accepted, as
// in "& 12", but one between them is not, and neither is a sign. Fewer than three characters are
// enough at the end of the line, so "&7" gives 7.
INSTANTIATE_TEST_SUITE_P(Examples, PointNumberCases,
                         ::testing::Values(NumberCase{u"a 1 2 3 &001", 1}, NumberCase{u"a 1 2 3 &1", 1},
                                           NumberCase{u"a &12 x", 12}, NumberCase{u"a &1000", 100},
                                           NumberCase{u"a &7", 7}, NumberCase{u"a &000", 0}, NumberCase{u"a &999", 999},
                                           NumberCase{u"a &12&34", std::nullopt}, NumberCase{u"a & 12", 12},
                                           // no integer 0-999 there: the line is skipped
                                           NumberCase{u"a &", std::nullopt}, NumberCase{u"a &ab1", std::nullopt},
                                           NumberCase{u"a &-12", std::nullopt}, NumberCase{u"a &1 2", std::nullopt},
                                           NumberCase{u"a &+12", std::nullopt}, NumberCase{u"no mark", std::nullopt}));

TEST(SplitLeadingFields, EachFieldEndsWithItsBlankAfterAnyNumberOfBlanks)
{
    // The runs of three and two blanks test the separators: a field keeps the first blank after
    // it, and the rest are passed over before the next field starts.
    const auto f = SplitLeadingFields(u"山頂　Ａ   35.12345  139.12345 1234 &001");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->name, QStringLiteral("山頂　Ａ ")) << "a full-width blank stays inside the name";
    EXPECT_EQ(f->latitude, QStringLiteral("35.12345 "));
    EXPECT_EQ(f->longitude, QStringLiteral("139.12345 "));
    EXPECT_EQ(f->elevation, QStringLiteral("1234 "));
}

TEST(SplitLeadingFields, ElevationWithoutABlankIsEmptyAndMissingEarlierBlanksFail)
{
    // Only the elevation may lack its closing blank. It then comes back empty rather than as
    // "1234", and the split still succeeds.
    const auto noElevationBlank = SplitLeadingFields(u"a 35.1 139.1 1234&001");
    ASSERT_TRUE(noElevationBlank);
    EXPECT_EQ(noElevationBlank->elevation, QString());
    // All three texts are there, but the longitude has no blank after it, so the whole split
    // fails.
    EXPECT_FALSE(SplitLeadingFields(u"a 35.1 139.1"));
    EXPECT_FALSE(SplitLeadingFields(u"a 35.1"));
    EXPECT_FALSE(SplitLeadingFields(u"nameonly"));
}

// A field as SplitLeadingFields cut it: the same characters at the same place in the line.
bool SameField(QStringView read, QStringView expected)
{
    // Comparing addresses works because both fields are cut from the same line. It catches a field
    // with the right text taken from the wrong place, for instance when "139.1" occurs twice.
    // Empty fields are exempt, since they have no characters whose place could matter.
    return read.size() == expected.size() && (read.isEmpty() || read.data() == expected.data());
}

TEST(ReadDataLine, FindsTheMarksAndFieldsInOnePassAsTheSeparateSearchesDo)
{
    // Blanks of both widths, marks anywhere and more than once, fields missing, a number cut short.
    const QStringView pieces[] = {u" ",     u"  ",   u"\u3000", u"&",  u"X", u"&001", u"&12", u"& 7", u"35.12345",
                                  u"139.1", u"1234", u"山",     u"Ａ", u"x", u";",    u"M",   u"-"};
    // The fixed seed makes a failing round come back on the next run. The standard does not fix
    // how uniform_int_distribution draws, so another standard library may produce other lines.
    std::mt19937 random(22);
    std::uniform_int_distribution<size_t> piece(0, std::size(pieces) - 1);
    for (int round = 0; round < 50000; ++round) {
        QString line;
        for (int n = std::uniform_int_distribution<int>(0, 14)(random); n > 0; --n)
            line += pieces[piece(random)];
        // A new table and scan for each round keep a line's result free of what earlier lines left
        // behind.
        auto table = std::make_unique<PointTable>();
        ViewpointScan viewpoints;
        const DataLineRead read = ReadDataLine(line, *table, viewpoints);
        const std::string shown = '"' + line.toStdString() + '"';
        // A line without "&" or "X" must report no fields even if it would split: "山 35.12345
        // 139.1 " has all its blanks but no mark.
        const bool marked = !IsIgnoredLine(line) && (line.contains(u'&') || line.contains(u'X'));
        const std::optional<LeadingFields> expected = marked ? SplitLeadingFields(line) : std::nullopt;
        ASSERT_EQ(read.fields.has_value(), expected.has_value()) << shown;
        if (expected) {
            ASSERT_TRUE(SameField(read.fields->name, expected->name)) << shown;
            ASSERT_TRUE(SameField(read.fields->latitude, expected->latitude)) << shown;
            ASSERT_TRUE(SameField(read.fields->longitude, expected->longitude)) << shown;
            ASSERT_TRUE(SameField(read.fields->elevation, expected->elevation)) << shown;
        }
        // The number does not depend on the split. "山&001" has no blanks and so no fields, yet its
        // number must still be reported as 1.
        ASSERT_EQ(read.number, marked ? PointNumberOf(line) : std::nullopt) << shown;
        // One "X" anywhere makes a viewpoint line, even beside a point number. The check is for
        // anything but None, so a viewpoint line that cannot be split counts too.
        ASSERT_EQ(read.viewpoint != ViewpointLine::None, marked && line.contains(u'X')) << shown;
    }
}

TEST(ReadPointFields, ReadsTheElevationAsLeadingNumberDoes)
{
    // Whole digits with their blank as data files write them, and every other shape beside them.
    const char pieces[] = {'0', '1', '5', '9', ' ', '.', '-', '+', 'e', 'x'};
    std::mt19937 random(1234);
    std::uniform_int_distribution<size_t> piece(0, std::size(pieces) - 1);
    for (int round = 0; round < 20000; ++round) {
        QString elevation;
        // Odd rounds draw from the first four pieces only, giving plain digits; even rounds draw
        // from all ten. Up to twelve digits also cover values that do not fit in 32 bits.
        for (int n = std::uniform_int_distribution<int>(0, 12)(random); n > 0; --n)
            elevation += QLatin1Char(round % 2 ? pieces[piece(random) % 4] : pieces[piece(random)]);
        // Every third round leaves the closing blank off, so fields that just stop are tried as
        // well.
        if (round % 3)
            elevation += u' ';
        const LeadingFields fields{u"山 ", u"35.12345 ", u"139.12345 ", elevation};
        const double read = ReadPointFields(fields).elevation;
        const double expected = LeadingNumber(elevation);
        // Comparing the bits is stricter than ==, which would take -0.0 for 0.0 and would never
        // find a NaN equal to itself.
        ASSERT_EQ(std::bit_cast<std::uint64_t>(read), std::bit_cast<std::uint64_t>(expected))
            << '"' << elevation.toStdString() << '"';
    }
}

class ReadDataFileTest : public ::testing::Test {
protected:
    // Returns the numbers in the order the callback got them, repeats included, and leaves the
    // outcome in status. The table is not cleared first, so a second call in one test would add to
    // the first.
    std::vector<int> read(const QStringList& lines)
    {
        std::vector<int> stored;
        status = ReadDataFile(files.writeKzd(QStringLiteral("p.kzd"), lines), *table, [&](int number) {
                     stored.push_back(number);
                 }).status;
        return stored;
    }
    TestFiles files;
    std::unique_ptr<PointTable> table = std::make_unique<PointTable>();
    // Starts as a failure, so a test expecting Read cannot pass on the initial value.
    LineReadStatus status = LineReadStatus::CannotOpen;
};

TEST_F(ReadDataFileTest, StoresFieldsByPositionAndDecimalCoordinates)
{
    const auto stored = read({QStringLiteral("山頂Ａ 35.12345 139.12345 1234 &001")});
    EXPECT_EQ(status, LineReadStatus::Read);
    ASSERT_EQ(stored, std::vector<int>{1});
    const PointRecord& p = (*table)[1];
    // The digits are packed degrees, minutes, seconds and tenths: 35.12345 is 35° 12′ 34.5″. The
    // last digit goes to latTenths and the rest to latDms, and latitude becomes 35 + 12/60 +
    // 34.5/3600 = 35.2095833.
    EXPECT_DOUBLE_EQ(p.latDms, 35.1234);
    EXPECT_EQ(p.latTenths, 5);
    EXPECT_DOUBLE_EQ(p.lonDms, 139.1234);
    EXPECT_EQ(p.lonTenths, 5);
    EXPECT_EQ(p.elevation, 1234);
    EXPECT_NEAR(p.latitude, 35.2095833333, 1e-9);
    EXPECT_NEAR(p.longitude, 139.2095833333, 1e-9);
    EXPECT_EQ(p.pointName, QStringLiteral("山頂Ａ "));
    // The text copies are compared with float literals, because the double 35.12345 is not the
    // same value as its float.
    EXPECT_EQ(p.latText, 35.12345f);
    EXPECT_EQ(p.lonText, 139.12345f);
}

TEST_F(ReadDataFileTest, StoresWhatReadingEachLineInTurnStores)
{
    // Whole point lines, usual and not, mixed with the pieces that make a line something else.
    const QStringView pieces[] = {u"山頂 35.12345 139.12345 1234 &001",
                                  u"a 35.1 139.1 12.5 &2",
                                  u"b 35.123456 139.1234567 -3 & 7",
                                  u"X",
                                  u"&",
                                  u"&999",
                                  u" ",
                                  u"  ",
                                  u"\u3000",
                                  u"35.12345 ",
                                  u"139.1",
                                  u"1e3 ",
                                  u"山",
                                  u"x",
                                  u";",
                                  u"-",
                                  u"9",
                                  u"."};
    std::mt19937 random(14);
    std::uniform_int_distribution<size_t> piece(0, std::size(pieces) - 1);
    QStringList lines;
    for (int n = 0; n < 3000; ++n) {
        QString line;
        for (int k = std::uniform_int_distribution<int>(0, 4)(random); k > 0; --k)
            line += pieces[piece(random)];
        lines << line;
    }
    std::vector<int> stored;
    // The whole file goes into the fixture's table and the single lines into eachLine, so neither
    // reading can hide what the other missed.
    const DataFileRead whole = ReadDataFile(files.writeKzd(QStringLiteral("mixed.kzd"), lines), *table,
                                            [&](int number) { stored.push_back(number); });
    ASSERT_EQ(whole.status, LineReadStatus::Read);
    auto eachLine = std::make_unique<PointTable>();
    // One scan serves all the lines, because its state carries over: a later viewpoint replaces an
    // earlier one, and a line that cannot be split changes the status.
    ViewpointScan viewpoints;
    std::vector<int> storedByLine;
    for (const QString& line : lines)
        if (const DataLineRead lineRead = ReadDataLine(line, *eachLine, viewpoints); lineRead.stored)
            storedByLine.push_back(*lineRead.number);
    // Guards against a mix so poor in valid point lines that the comparisons below would prove
    // little.
    ASSERT_GT(stored.size(), 100U);
    EXPECT_EQ(stored, storedByLine);
    EXPECT_EQ(whole.viewpoints.status, viewpoints.status);
    ASSERT_EQ(whole.viewpoints.lastViewpoint.has_value(), viewpoints.lastViewpoint.has_value());
    if (viewpoints.lastViewpoint) {
        const ViewpointTexts& a = *whole.viewpoints.lastViewpoint;
        const ViewpointTexts& b = *viewpoints.lastViewpoint;
        EXPECT_EQ(std::tie(a.latitude, a.longitude, a.elevation, a.name),
                  std::tie(b.latitude, b.longitude, b.elevation, b.name));
    }
    // Goes through every slot and not just the stored numbers, so a record written to the wrong
    // place shows up too.
    for (int number = 0; number < pointTableSize; ++number) {
        const PointRecord& a = (*table)[number];
        const PointRecord& b = (*eachLine)[number];
        ASSERT_EQ(std::tie(a.latDms, a.latTenths, a.lonDms, a.lonTenths, a.elevation, a.latitude, a.longitude,
                           a.pointName, a.latText, a.lonText),
                  std::tie(b.latDms, b.latTenths, b.lonDms, b.lonTenths, b.elevation, b.latitude, b.longitude,
                           b.pointName, b.latText, b.lonText))
            << number;
    }
}

TEST_F(ReadDataFileTest, SkipsCommentsViewpointsAndLinesWithoutNumberOrBlanks)
{
    // Each numbered line has a number of its own, so a wrongly stored one can be told from the
    // result. Only the last two qualify: a lowercase "m" does not ignore a line, and an "X" in the
    // name does not stop it from being a point.
    const auto stored = read({
        QStringLiteral(";a 35.1 139.1 1 &010"),
        QStringLiteral("Ma 35.1 139.1 1 &011"),
        QStringLiteral("-a 35.1 139.1 1 &012"),
        QStringLiteral(" a 35.1 139.1 1 &013"),
        QStringLiteral("　a 35.1 139.1 1 &014"),
        QStringLiteral(":a 35.1 139.1 1 &015"),
        QString(),
        QStringLiteral("視点 35.1 139.1 100 X"),
        QStringLiteral("番号なし 35.1 139.1 1 &ab"),
        QStringLiteral("空白なし&020"),
        QStringLiteral("緯度だけ 35.1&021"),
        QStringLiteral("ma 35.1 139.1 1 &016"),
        QStringLiteral("X入り 35.1 139.1 1 &017"),
    });
    EXPECT_EQ(stored, (std::vector<int>{16, 17}));
}

TEST_F(ReadDataFileTest, LaterLinesOverwriteAndOddFieldsReadAsTheyStand)
{
    const auto stored = read({
        QStringLiteral("前 35.1 139.1 1000 &005"),
        QStringLiteral("後 35.2 139.2 2000 &005"),
        QStringLiteral("千 35.1 139.1 10 &1000"),
        QStringLiteral("末尾 35.1 139.1 20 &7"),
        QStringLiteral("直結 35.1 139.1 30&008"),
        QStringLiteral("短い 35.5 139.5 40 &009"),
    });
    // The callback runs once for each stored line, not once for each number, so the overwritten
    // point 5 appears twice.
    EXPECT_EQ(stored, (std::vector<int>{5, 5, 100, 7, 8, 9}));
    EXPECT_EQ((*table)[5].pointName, QStringLiteral("後 "));
    EXPECT_EQ((*table)[5].elevation, 2000);
    EXPECT_EQ((*table)[100].elevation, 10);
    EXPECT_EQ((*table)[7].elevation, 20);
    EXPECT_EQ((*table)[8].elevation, 0) << "an elevation not followed by a blank reads as 0";
    EXPECT_DOUBLE_EQ((*table)[9].latitude, 35 + 50.0 / 60) << "35.5 means 35 degrees 50 minutes";
    EXPECT_EQ((*table)[9].latTenths, 0);
}

TEST_F(ReadDataFileTest, UnreadableFileIsReported)
{
    const LineReadStatus s = ReadDataFile(files.path(QStringLiteral("gone.kzd")), *table, [](int) {}).status;
    EXPECT_EQ(s, LineReadStatus::CannotOpen);
}

class ScanViewpointLinesTest : public ::testing::Test {
protected:
    // Both readings: the viewpoint pass alone, and the single pass that also takes the points.
    ViewpointScan scan(const QStringList& lines)
    {
        const QString path = files.writeKzd(QStringLiteral("v.kzd"), lines);
        ViewpointScan alone = ScanViewpointLines(path);
        const DataFileRead once = ReadDataFile(path, *table, [&](int number) { storedInOnePass.push_back(number); });
        // The file status and the viewpoint status are separate: a viewpoint line that cannot be
        // split still leaves the file as Read.
        EXPECT_EQ(once.status, LineReadStatus::Read);
        EXPECT_EQ(once.viewpoints.status, alone.status);
        EXPECT_EQ(once.viewpoints.lastViewpoint.has_value(), alone.lastViewpoint.has_value());
        // Both are tested because a mismatch above is only an EXPECT and does not stop the test;
        // dereferencing an empty optional here would be undefined.
        if (once.viewpoints.lastViewpoint && alone.lastViewpoint) {
            const ViewpointTexts& a = *once.viewpoints.lastViewpoint;
            const ViewpointTexts& b = *alone.lastViewpoint;
            EXPECT_EQ(std::tie(a.latitude, a.longitude, a.elevation, a.name),
                      std::tie(b.latitude, b.longitude, b.elevation, b.name));
        }
        return alone;
    }
    TestFiles files;
    std::unique_ptr<PointTable> table = std::make_unique<PointTable>();
    // Filled by the single pass only, since the viewpoint pass takes no points.
    std::vector<int> storedInOnePass;
};

TEST_F(ScanViewpointLinesTest, LastViewpointLineWinsWithTheCharacterCuts)
{
    const ViewpointScan s = scan({
        QStringLiteral("最初 35.1 139.1 10 X"),
        QStringLiteral("山 35.00000 139.00000 5 &001"),
        QStringLiteral("高尾山 35.373100 139.1437001   599 X"),
        QStringLiteral("; 注記 35.1 139.1 1 X"),
        QStringLiteral("小文字 35.1 139.1 1 x"),
    });
    EXPECT_EQ(s.status, ViewpointScan::Status::Read);
    ASSERT_TRUE(s.lastViewpoint);
    // Latitude keeps its first 8 characters and longitude its first 9, cut and not rounded:
    // "35.373100" becomes "35.37310" and "139.1437001" becomes "139.14370". The two lines after
    // this one do not replace it, the first being a comment and the second having only a lowercase
    // "x".
    EXPECT_EQ(s.lastViewpoint->latitude, QStringLiteral("35.37310"));
    EXPECT_EQ(s.lastViewpoint->longitude, QStringLiteral("139.14370"));
    EXPECT_EQ(s.lastViewpoint->elevation, QStringLiteral("599 "));
    EXPECT_EQ(s.lastViewpoint->name, QStringLiteral("高尾山 "));
}

TEST_F(ScanViewpointLinesTest, ShortFieldsKeepTheirBlankAndAPointLineWithXCounts)
{
    const ViewpointScan s = scan({QStringLiteral("Xの山 35.1 139.1 100 &001")});
    ASSERT_TRUE(s.lastViewpoint);
    // "35.1 " is shorter than the 8 character cut, so its closing blank survives.
    EXPECT_EQ(s.lastViewpoint->latitude, QStringLiteral("35.1 "));
    EXPECT_EQ(s.lastViewpoint->longitude, QStringLiteral("139.1 "));
    EXPECT_EQ(s.lastViewpoint->name, QStringLiteral("Xの山 "));
}

TEST_F(ScanViewpointLinesTest, ElevationWithoutBlankIsEmpty)
{
    const ViewpointScan s = scan({QStringLiteral("視点 35.1 139.1 100X")});
    EXPECT_EQ(s.status, ViewpointScan::Status::Read);
    ASSERT_TRUE(s.lastViewpoint);
    EXPECT_EQ(s.lastViewpoint->elevation, QString());
}

TEST_F(ScanViewpointLinesTest, LineWithoutBlanksFailsAndKeepsTheEarlierViewpoint)
{
    // The broken second line ends the search for viewpoints, so the valid third line is not taken
    // and the first one stands.
    const ViewpointScan s = scan({
        QStringLiteral("前 35.1 139.1 10 X"),
        QStringLiteral("視点X"),
        QStringLiteral("後 36.1 140.1 20 X"),
        QStringLiteral("点 36.1 140.1 20 &005"),
    });
    EXPECT_EQ(s.status, ViewpointScan::Status::UnsplittableLine);
    ASSERT_TRUE(s.lastViewpoint);
    EXPECT_EQ(s.lastViewpoint->name, QStringLiteral("前 "));
    EXPECT_EQ(storedInOnePass, std::vector<int>{5}) << "points after a broken viewpoint line are still read";
}

TEST_F(ScanViewpointLinesTest, NoViewpointLineAndUnreadableFile)
{
    const ViewpointScan none = scan({QStringLiteral("山 35.1 139.1 10 &001")});
    // Finding no viewpoint is a normal result, told from an unreadable file by the status alone.
    EXPECT_EQ(none.status, ViewpointScan::Status::Read);
    EXPECT_FALSE(none.lastViewpoint);
    // Called directly because scan() writes its file first and expects the reading to succeed.
    EXPECT_EQ(ScanViewpointLines(files.path(QStringLiteral("gone.kzd"))).status, ViewpointScan::Status::Unreadable);
}

}  // namespace
