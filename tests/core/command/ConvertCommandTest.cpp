/*
 * Tests the convert command in both directions by reading its results back. Going in, hand-made
 * GPX, KML, GeoJSON, CSV and OpenStreetMap inputs become data files, which ReadWithTheReader reads
 * with the program's reader and Faults runs through the data check. Going out, a sample is
 * exported, read again through GDAL by ReadWithOgr and compared with the points LoadDrawOnBuffers
 * gives for the same file. Two parameterised suites repeat their tests for each format, and the
 * last test sends the samples out and back in. Refused calls are checked for exit code, the start
 * of the message and empty output.
 */
#include "command/ConvertCommand.h"

#include "CommandTesting.h"
#include "TestFiles.h"

#include "data/DataFileReader.h"
#include "lint/DataFileLint.h"
#include "terrain/Datum.h"
#include "terrain/TerrainTesting.h"
#include "text/Units.h"

#include "QStringPrinter.h"

#include <QBuffer>
#include <QRegularExpression>

#include <gdal_priv.h>
#include <gdal_utils.h>
#include <ogrsf_frmts.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The packed form holds tenths of a second: rounding to them errs by half of one at most.
constexpr double packedTolerance_deg = (0.05 + 1e-9) / secondsPerDegree;
// Exports are held to about a tenth of a millimetre. The packed form is far coarser: 0.05 seconds
// are about 0.000014°, or one and a half metres of latitude.
constexpr double exportTolerance_deg = 1e-9;
constexpr double exportTolerance_m = 1e-6;

QString Sample(const char* name) { return QStringLiteral(KZPANO_SAMPLES_DIR "/") + QString::fromLatin1(name); }

// Every conversion here goes through this call in process, so `outBytes` holds the converted file
// unless --output sends it elsewhere.
CommandRun Convert(const QStringList& arguments, const QByteArray& input = QByteArray())
{
    return RunInProcess(Command::RunConvertCommand, arguments, input);
}

// Serves both as what the reader found and as what a FormatCase expects, so the two can be
// compared member by member.
struct ReadPoint {
    int number;
    QString name;
    double latitude_deg;
    double longitude_deg;
    double elevation_m;
};

// The points stand in the order the reader reported them, not by number. The viewpoint stays as
// the texts of the file, which lets a test hand them back to --viewpoint unchanged.
struct ReadBack {
    std::vector<ReadPoint> points;
    std::optional<ViewpointTexts> viewpoint;
};

// The data file as the program's own reader takes it.
ReadBack ReadWithTheReader(const QByteArray& bytes)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    auto table = std::make_unique<PointTable>();
    std::vector<int> numbers;
    // The callback notes the number of each point as it is read; the table alone would not tell
    // the order of the lines.
    const DataFileRead read = ReadDataFile(buffer, *table, [&](int number) { numbers.push_back(number); });
    EXPECT_EQ(read.status, LineReadStatus::Read);
    ReadBack back{{}, read.viewpoints.lastViewpoint};
    for (int n : numbers) {
        // Point names are trimmed here, but the viewpoint's name is not, which is why the tests
        // expect a blank at its end.
        const PointRecord& r = (*table)[n];
        back.points.push_back({n, r.pointName.trimmed(), r.latitude, r.longitude, r.elevation});
    }
    return back;
}

// The data check's findings that a converted file must not have.
QStringList Faults(const QByteArray& bytes)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    const LintResult result = LintDataFile(buffer, QStringLiteral("converted.kzd"));
    QStringList faults;
    // Findings of lower severity pass, apart from the two codes named here. Code and message go
    // into the list, so a comparison with an empty list prints what was found.
    for (const LintFinding& f : result.findings)
        if (f.severity == LintSeverity::Error || f.code == u"KZ003" || f.code == u"KZ006")
            faults << f.code + u' ' + f.message;
    return faults;
}

// Two waypoints with a height, one without, and a track point with a height but no name. Without
// --tracks two points come through; with it there are three, the last one under the name 無名. The
// waypoint without a height is left out with a note.
constexpr char gpx[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<gpx version="1.1" creator="hand" xmlns="http://www.topografix.com/GPX/1/1">
 <wpt lat="35.3606255" lon="138.7273634"><ele>3776.2</ele><name>富士山</name></wpt>
 <wpt lat="35.6254750" lon="139.2436015"><ele>599</ele><name>Mt. Takao</name></wpt>
 <wpt lat="35.5" lon="139.0"><name>標高なし</name></wpt>
 <trk><trkseg><trkpt lat="35.4" lon="139.1"><ele>812</ele></trkpt></trkseg></trk>
</gpx>
)";

// Only the first placemark gives a point. The second names no altitudeMode, and KML then clamps it
// to the ground, so its 1000 is no height; the third is a line.
constexpr char kml[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<kml xmlns="http://www.opengis.net/kml/2.2"><Document><Folder><name>山</name>
 <Placemark><name>富士山</name><Point><altitudeMode>absolute</altitudeMode>
  <coordinates>138.7273634,35.3606255,3776</coordinates></Point></Placemark>
 <Placemark><name>地面に沿う点</name><Point><coordinates>139.0,35.5,1000</coordinates></Point></Placemark>
 <Placemark><name>線</name><LineString><coordinates>139,35 139.1,35.1</coordinates></LineString></Placemark>
</Folder></Document></kml>
)";

// GeoJSON puts longitude before latitude. The first point has its height as third coordinate, the
// second in the property "ele", where the unit has to be read past.
constexpr char geojson[] = R"({"type": "FeatureCollection", "features": [
 {"type": "Feature", "properties": {"name": "富士山"}, "geometry": {"type": "Point", "coordinates": [138.7273634, 35.3606255, 3776]}},
 {"type": "Feature", "properties": {"name": "大菩薩嶺", "ele": "2057 m"}, "geometry": {"type": "Point", "coordinates": [138.8452, 35.7487]}}
]}
)";

// The first row writes its angles in degrees, minutes and seconds with a letter for the side, the
// second in decimal degrees. The second also has a comma inside a quoted name and a unit after its
// height. The headings are Japanese and have to be recognised without options.
constexpr char csv[] = "山名,緯度,経度,標高\n"
                       "富士山,35°21′38.25″N,138°43′38.51″E,3776\n"
                       "\"高尾, 山頂\",35.625475,139.2436015,599 m\n";

// The volcano and the peak are taken, but the cafe is not, although it has a name and a height.
// Where a node has name:ja, that is used rather than name: 富士山, not Mount Fuji.
constexpr char osm[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<osm version="0.6" generator="hand">
 <node id="1" lat="35.3606255" lon="138.7273634" version="1"><tag k="natural" v="volcano"/><tag k="name" v="Mount Fuji"/><tag k="name:ja" v="富士山"/><tag k="ele" v="3776 m"/></node>
 <node id="2" lat="35.6254750" lon="139.2436015" version="1"><tag k="natural" v="peak"/><tag k="name" v="高尾山"/><tag k="ele" v="599"/></node>
 <node id="3" lat="35.5" lon="139.0" version="1"><tag k="amenity" v="cafe"/><tag k="name" v="茶屋"/><tag k="ele" v="300"/></node>
</osm>
)";

// The same decimal degrees as in the inputs above. The CSV states Fuji in seconds, so its case
// works out its own value.
constexpr double fujiLatitude_deg = 35.3606255, fujiLongitude_deg = 138.7273634;
constexpr double takaoLatitude_deg = 35.6254750, takaoLongitude_deg = 139.2436015;

// One input format with the options it is converted with and the points that must come back.
// `file` also matters for the output, whose first line names it.
struct FormatCase {
    const char* file;
    const char* content;
    QStringList options;
    std::vector<ReadPoint> expected;  ///< numbered from 0 every second number
    qsizetype notes;                  ///< lines on standard error
};

// The fixture holds no state; it only gives the parameterised tests their suite.
class ConvertIntoDataFile : public testing::TestWithParam<FormatCase> { };

TEST_P(ConvertIntoDataFile, ReadsBackThroughTheReaderAndPassesTheDataCheck)
{
    const FormatCase& c = GetParam();
    TestFiles files;
    const QString input = files.writeBytes(QString::fromLatin1(c.file), QByteArray(c.content));
    // --site takes decimal degrees, unlike --viewpoint, which takes the packed form. It places the
    // viewpoint on Takao, from where the case with --sort measures its distances.
    const CommandRun run
        = Convert(QStringList{input, QStringLiteral("--to"), QStringLiteral("kzd"), QStringLiteral("--site"),
                              QStringLiteral("35.6254750"), QStringLiteral("139.2436015"), QStringLiteral("599")}
                  + c.options);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Each point left out for want of a height is told in one line, so counting line feeds counts
    // the notes.
    EXPECT_EQ(run.err.count(u'\n'), c.notes) << run.err.toStdString();
    EXPECT_TRUE(run.outBytes.endsWith("\r\n"));
    // If every line feed belongs to a CR LF pair, both counts agree; a bare one would make the
    // first larger.
    EXPECT_EQ(run.outBytes.count("\n"), run.outBytes.count("\r\n"));
    EXPECT_TRUE(
        run.outBytes.startsWith(ShiftJis(QStringLiteral("; kzpano-convert で ") + QString::fromLatin1(c.file))));

    const ReadBack back = ReadWithTheReader(run.outBytes);
    ASSERT_TRUE(back.viewpoint);
    // No --viewpoint-name is given, so this is the name the command puts in itself.
    EXPECT_EQ(back.viewpoint->name, u"視点 ");
    // Has to stop the test on a difference, since the loop indexes both lists by the expected
    // size.
    ASSERT_EQ(back.points.size(), c.expected.size());
    for (size_t i = 0; i < c.expected.size(); ++i) {
        const ReadPoint& want = c.expected[i];
        const ReadPoint& got = back.points[i];
        EXPECT_EQ(got.number, want.number);
        EXPECT_EQ(got.name, want.name);
        // Coordinates went through rounding to tenths of a second, but the height has to come back
        // as it was, such as the 3776.2 of the GPX.
        EXPECT_NEAR(got.latitude_deg, want.latitude_deg, packedTolerance_deg) << want.name.toStdString();
        EXPECT_NEAR(got.longitude_deg, want.longitude_deg, packedTolerance_deg) << want.name.toStdString();
        EXPECT_DOUBLE_EQ(got.elevation_m, want.elevation_m) << want.name.toStdString();
    }
    EXPECT_EQ(Faults(run.outBytes), QStringList());
}

// By default numbers go up by two (0, 2, 4); with --join they follow each other, so --first 100
// gives 100 and 101. Names are changed to fit the form: in "Mt. Takao" the first letter becomes
// full-width and the blank an underscore, and the blank in "高尾, 山頂" becomes one too. The OSM case
// sorts by distance from the site on Takao, which puts Takao before Fuji although the file has
// them the other way round.
const FormatCase formatCases[] = {
    {"peaks.gpx",
     gpx,
     {QStringLiteral("--tracks")},
     {{0, QStringLiteral("富士山"), fujiLatitude_deg, fujiLongitude_deg, 3776.2},
      {2, QStringLiteral("Ｍt._Takao"), takaoLatitude_deg, takaoLongitude_deg, 599},
      {4, QStringLiteral("無名"), 35.4, 139.1, 812}},
     1},  // a waypoint without a height
    {"peaks.kml",
     kml,
     {},
     {{0, QStringLiteral("富士山"), fujiLatitude_deg, fujiLongitude_deg, 3776}},
     1},  // clamped to the ground: no height
    {"peaks.geojson",
     geojson,
     {QStringLiteral("--first"), QStringLiteral("100"), QStringLiteral("--join")},
     {{100, QStringLiteral("富士山"), fujiLatitude_deg, fujiLongitude_deg, 3776},
      {101, QStringLiteral("大菩薩嶺"), 35.7487, 138.8452, 2057}},
     0},
    {"peaks.csv",
     csv,
     {},
     {{0, QStringLiteral("富士山"), 35 + 21 / 60.0 + 38.25 / 3600, 138 + 43 / 60.0 + 38.51 / 3600, 3776},
      {2, QStringLiteral("高尾,_山頂"), takaoLatitude_deg, takaoLongitude_deg, 599}},
     0},
    {"peaks.osm",
     osm,
     {QStringLiteral("--sort"), QStringLiteral("distance")},
     {{0, QStringLiteral("高尾山"), takaoLatitude_deg, takaoLongitude_deg, 599},
      {2, QStringLiteral("富士山"), fujiLatitude_deg, fujiLongitude_deg, 3776}},
     0},
};
// Registered as Formats/ConvertIntoDataFile, one test for each entry. The plain TESTs below use
// the name without the prefix and so form a suite of their own.
INSTANTIATE_TEST_SUITE_P(Formats, ConvertIntoDataFile, testing::ValuesIn(formatCases));

// The same three nodes as `osm`, in the binary form (made with `osmium cat peaks.osm -o peaks.osm.pbf`).
constexpr unsigned char osmPbf[] = {
    0x00, 0x00, 0x00, 0x0d, 0x0a, 0x09, 0x4f, 0x53, 0x4d, 0x48, 0x65, 0x61, 0x64, 0x65, 0x72, 0x18,
    0x38, 0x10, 0x2c, 0x1a, 0x34, 0x78, 0x9c, 0x53, 0xe2, 0xf3, 0x2f, 0xce, 0x0d, 0x4e, 0xce, 0x48,
    0xcd, 0x4d, 0xd4, 0x0d, 0x33, 0xd0, 0x33, 0x53, 0xe2, 0x72, 0x49, 0xcd, 0x2b, 0x4e, 0xf5, 0xcb,
    0x4f, 0x49, 0x2d, 0x6e, 0x62, 0xe4, 0xcd, 0x2f, 0xce, 0xcd, 0x2c, 0xcd, 0xd5, 0x37, 0xd4, 0x33,
    0x34, 0xd5, 0x33, 0x00, 0x00, 0x30, 0xa8, 0x0d, 0x58, 0x00, 0x00, 0x00, 0x0c, 0x0a, 0x07, 0x4f,
    0x53, 0x4d, 0x44, 0x61, 0x74, 0x61, 0x18, 0xdd, 0x01, 0x10, 0xd8, 0x01, 0x1a, 0xd7, 0x01, 0x78,
    0x9c, 0xe3, 0xaa, 0xe6, 0x62, 0x00, 0x42, 0xf6, 0xbc, 0xc4, 0x92, 0xd2, 0xa2, 0xc4, 0x1c, 0x2e,
    0xf6, 0xb2, 0xfc, 0x9c, 0xe4, 0xc4, 0xbc, 0x7c, 0x2e, 0x96, 0xbc, 0xc4, 0xdc, 0x54, 0x2e, 0x2e,
    0xdf, 0xfc, 0xd2, 0xbc, 0x12, 0x05, 0xb7, 0xd2, 0xac, 0x4c, 0x90, 0x9a, 0xdc, 0x54, 0xab, 0xac,
    0x44, 0x2e, 0xce, 0xa7, 0xeb, 0x7b, 0x9e, 0x2e, 0x5e, 0xfd, 0x74, 0xe3, 0x46, 0x2e, 0xe6, 0xd4,
    0x9c, 0x54, 0x2e, 0x36, 0x63, 0x73, 0x73, 0x33, 0x85, 0x5c, 0x2e, 0x96, 0x82, 0xd4, 0xc4, 0x6c,
    0x2e, 0xce, 0x97, 0xab, 0x67, 0x3c, 0xdd, 0xb0, 0x0f, 0x2c, 0x6b, 0x6a, 0x69, 0xc9, 0xc5, 0x0e,
    0xd4, 0x95, 0x97, 0x59, 0x52, 0xc9, 0xc5, 0x92, 0x9c, 0x98, 0x06, 0x54, 0xfc, 0xa2, 0x67, 0xdb,
    0xd3, 0x8d, 0xdd, 0x5c, 0xcc, 0xc6, 0x06, 0x06, 0x42, 0x91, 0x42, 0xe1, 0x5c, 0xcc, 0x4c, 0x4c,
    0x4c, 0x5a, 0x92, 0x5c, 0xcc, 0x8c, 0x8c, 0x8c, 0x42, 0xcc, 0x0c, 0x0c, 0x0c, 0x52, 0x20, 0x42,
    0x09, 0x44, 0x68, 0x31, 0x33, 0x31, 0x30, 0x38, 0xf1, 0xde, 0x7b, 0x39, 0xe7, 0x22, 0xd3, 0xbd,
    0x65, 0x87, 0x99, 0x76, 0x4f, 0x9d, 0xc9, 0xe8, 0xc5, 0x7b, 0xe4, 0x5b, 0xc3, 0x6a, 0xae, 0x59,
    0xd3, 0xbe, 0xb1, 0xdc, 0x5d, 0xb7, 0x92, 0x29, 0x48, 0x9c, 0x89, 0x99, 0x85, 0x95, 0x8d, 0x9d,
    0x83, 0x93, 0x81, 0x89, 0x8b, 0x85, 0x9b, 0x83, 0x87, 0x81, 0x97, 0x8f, 0x85, 0x9f, 0x43, 0x80,
    0x01, 0x00, 0x60, 0x10, 0x3d, 0x48,
};

TEST(ConvertIntoDataFile, ReadsTheBinaryOsmAsItsXml)
{
    TestFiles files;
    // Converts the bytes under the given file name and returns the result from the end of its
    // first line on. That line differs between the two files by name, and the rest has to match
    // byte for byte.
    const auto converted = [&](const QString& name, const QByteArray& bytes) {
        const CommandRun run = Convert({files.writeBytes(name, bytes), QStringLiteral("--to"), QStringLiteral("kzd"),
                                        QStringLiteral("--site"), QStringLiteral("35.6254750"),
                                        QStringLiteral("139.2436015"), QStringLiteral("599")});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        // The first line names the source file and the day.
        return run.outBytes.mid(run.outBytes.indexOf("\r\n"));
    };
    const QByteArray fromXml = converted(QStringLiteral("peaks.osm"), QByteArray(osm));
    // The size is passed because the data contain zero bytes, at which a plain C string would end.
    const QByteArray fromPbf = converted(
        QStringLiteral("peaks.osm.pbf"), QByteArray(reinterpret_cast<const char*>(osmPbf), sizeof osmPbf));
    EXPECT_EQ(fromPbf, fromXml);
    // Makes sure the equality above was not one of two files without points. Two of the three
    // nodes are left, as in the XML.
    EXPECT_EQ(ReadWithTheReader(fromPbf).points.size(), 2u);
}

// A KMZ is the KML zipped: made here by GDAL's own writer from the hand-made KML.
TEST(ConvertIntoDataFile, ReadsTheKmlInsideAKmz)
{
    TestFiles files;
    const QByteArray source = files.writeBytes(QStringLiteral("peaks.kml"), QByteArray(kml)).toUtf8();
    const QByteArray kmz = files.path(QStringLiteral("peaks.kmz")).toUtf8();
    // GDAL's drivers have to be registered before it is asked to open a file, and here the test
    // itself does so before any command has run.
    GDALAllRegister();
    GDALDatasetH input = GDALOpenEx(source.constData(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr);
    ASSERT_TRUE(input);
    // An ASCII layer name: the zip entry of a Japanese one loses its characters.
    const char* const translateArguments[] = {"-f", "LIBKML", "-nln", "peaks", nullptr};
    GDALVectorTranslateOptions* options
        = GDALVectorTranslateOptionsNew(const_cast<char**>(translateArguments), nullptr);
    // Given a path and no target dataset, GDAL creates the KMZ as a new file. The options are no
    // longer needed after the call and are freed at once.
    GDALDatasetH output = GDALVectorTranslate(kmz.constData(), nullptr, 1, &input, options, nullptr);
    GDALVectorTranslateOptionsFree(options);
    ASSERT_TRUE(output);
    // Closing the output is what finishes the file on disk, so it has to happen before the command
    // reads it. The input stays open until the output made from it is closed.
    GDALClose(output);
    GDALClose(input);

    const CommandRun run = Convert({QString::fromUtf8(kmz), QStringLiteral("--to"), QStringLiteral("kzd")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const ReadBack back = ReadWithTheReader(run.outBytes);
    // As with the plain KML, only the placemark with an absolute height counts.
    ASSERT_EQ(back.points.size(), 1u);
    EXPECT_EQ(back.points[0].name, u"富士山");
    EXPECT_NEAR(back.points[0].latitude_deg, fujiLatitude_deg, packedTolerance_deg);
    EXPECT_EQ(back.points[0].elevation_m, 3776);
}

TEST(ConvertIntoDataFile, KeepsThePointsWithinTheDistanceInTheirOrderFromTheViewpoint)
{
    TestFiles files;
    const QString input = files.writeBytes(QStringLiteral("peaks.gpx"), QByteArray(gpx));
    // Converts with the given options added and returns "number name" pairs joined by commas, so
    // that one comparison covers selection, order and numbering. --viewpoint takes the packed
    // form, in which 35.37310 is 35°37′31.0″, or about 35.62528 in decimal degrees.
    const auto numbersOf = [&](const QStringList& options) {
        const CommandRun run = Convert(
            QStringList{input, QStringLiteral("--to"), QStringLiteral("kzd"), QStringLiteral("--tracks"),
                        QStringLiteral("--viewpoint"), QStringLiteral("35.37310"), QStringLiteral("139.14370"),
                        QStringLiteral("599"), QStringLiteral("--viewpoint-name"), QStringLiteral("高尾山")}
            + options);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        const ReadBack back = ReadWithTheReader(run.outBytes);
        // The latitude has to arrive as the very text given, not as a number written anew.
        EXPECT_TRUE(back.viewpoint && back.viewpoint->name == u"高尾山 " && back.viewpoint->latitude == u"35.37310");
        QStringList names;
        for (const ReadPoint& p : back.points)
            names << QStringLiteral("%1 %2").arg(p.number).arg(p.name);
        return names.join(u',');
    };
    // Fuji lies 55 km away at 238°, the track point 26 km at 213°, Takao on the viewpoint.
    EXPECT_EQ(numbersOf({}), u"0 富士山,2 Ｍt._Takao,4 無名");
    // The limit is in kilometres. Fuji at 55 drops out, and the two left keep the order of the
    // file and are numbered from 0 without a gap, so points are chosen before they get numbers.
    EXPECT_EQ(numbersOf({QStringLiteral("--within"), QStringLiteral("30")}), u"0 Ｍt._Takao,2 無名");
    EXPECT_EQ(numbersOf({QStringLiteral("--sort"), QStringLiteral("distance")}), u"0 Ｍt._Takao,2 無名,4 富士山");
    // Takao is not exactly on the viewpoint: it lies some 22 m north and just under a metre west
    // of it, near 358°. That sorts it behind the track point at 213° and Fuji at 238°.
    EXPECT_EQ(numbersOf({QStringLiteral("--sort"), QStringLiteral("azimuth"), QStringLiteral("--first"),
                         QStringLiteral("7"), QStringLiteral("--join")}),
              u"7 無名,8 富士山,9 Ｍt._Takao");
}

TEST(ConvertIntoDataFile, RefusesNumbersBeyondTheHundredAndPointsTheFormCannotHold)
{
    TestFiles files;
    const QString peaks = files.writeBytes(QStringLiteral("peaks.gpx"), QByteArray(gpx));
    const QString south = files.writeBytes(QStringLiteral("south.csv"),
                                           QByteArray("name,lat,lon,ele\nKosciuszko,36°27′21″S,148°15′49″E,2228\n"));
    // Exit code 1 stands for input that cannot be converted, 2 for a call that is wrong in itself,
    // such as --within without a place to measure from. The southern point is refused by its
    // coordinates: 36°27′21″S is read as -36.45583, which the packed form cannot hold.
    struct Case {
        QStringList arguments;
        int exitCode;
        QString message;
    } cases[] = {
        // Three points from 96 every second number need 96, 98, 100: 100 is an obstacle.
        {{peaks, QStringLiteral("--tracks"), QStringLiteral("--first"), QStringLiteral("96")},
         1,
         QStringLiteral("点が 3 個ありますが、096 番から 099 番までに一つおきに番号を振れるのは 2 個です")},
        {{peaks, QStringLiteral("--tracks"), QStringLiteral("--first"), QStringLiteral("198"),
          QStringLiteral("--join")},
         1,
         QStringLiteral("点が 3 個ありますが、198 番から 199 番までに続けて番号を振れるのは 2 個です")},
        {{south}, 1, QStringLiteral("点「Kosciuszko」の座標（緯度 -36.45583")},
        {{peaks, QStringLiteral("--within"), QStringLiteral("10")},
         2,
         QStringLiteral("--within には --viewpoint か --site が必要です")},
        {{peaks, QStringLiteral("--first"), QStringLiteral("1000")}, 2, QStringLiteral("--first には点番号")},
        {{peaks, QStringLiteral("--visibility")}, 2, QStringLiteral("--visibility は --to geojson")},
        {{files.path(QStringLiteral("missing.gpx"))}, 1, QStringLiteral("ファイルを開けませんでした")},
    };
    // Each message is compared by its beginning only, which leaves its end free for details. A
    // refused conversion must also leave standard output empty, so no part of a file gets written.
    for (const Case& c : cases) {
        const CommandRun run = Convert(c.arguments + QStringList{QStringLiteral("--to"), QStringLiteral("kzd")});
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
        EXPECT_TRUE(run.err.startsWith(QStringLiteral("kzpano-convert: ") + c.message)) << run.err.toStdString();
        EXPECT_TRUE(run.outBytes.isEmpty());
    }
    // 197, 198, 199 fit when joined.
    EXPECT_EQ(Convert({peaks, QStringLiteral("--to"), QStringLiteral("kzd"), QStringLiteral("--tracks"),
                       QStringLiteral("--first"), QStringLiteral("197"), QStringLiteral("--join")})
                  .exitCode,
              0);
}

TEST(ConvertIntoDataFile, NamesTheReasonAFileOrItsColumnsCannotBeRead)
{
    TestFiles files;
    // All of these end with exit code 1, even where an option names a missing layer or column,
    // because that shows only once the file is open. In bad.csv the 61 minutes are out of range,
    // and the row is the second line because the heading counts as the first.
    struct Case {
        const char* file;
        QByteArray content;
        QStringList options;
        QString message;
    } cases[] = {
        {"notes.txt",
         "just words\n",
         {},
         QStringLiteral("ファイルを開けませんでした（GDAL が読める地図の形式ではありません）")},
        {"lines.kml",
         R"(<kml xmlns="http://www.opengis.net/kml/2.2"><Document><Placemark><LineString><coordinates>139,35 139.1,35.1</coordinates></LineString></Placemark></Document></kml>)",
         {},
         QStringLiteral("ファイルに点がありません")},
        {"peaks.gpx",
         gpx,
         {QStringLiteral("--layer"), QStringLiteral("summits")},
         QStringLiteral("レイヤー「summits」がありません（レイヤー: waypoints, routes")},
        {"peaks.gpx",
         gpx,
         {QStringLiteral("--layer"), QStringLiteral("routes")},
         QStringLiteral("レイヤー「routes」に点がありません")},
        {"plain.csv", "a,b\n1,2\n", {}, QStringLiteral("CSV に緯度と経度の列が見つかりません")},
        {"peaks.csv",
         csv,
         {QStringLiteral("--lat-column"), QStringLiteral("lat")},
         QStringLiteral("CSV に --lat-column の列「lat」がありません")},
        {"bad.csv",
         "name,lat,lon\n山,35°61′,139\n",
         {},
         QStringLiteral("CSV の 2 行目の緯度「35°61′」が角度として読めません")},
        {"empty.osm",
         R"(<osm version="0.6"><node id="1" lat="35" lon="139"><tag k="amenity" v="cafe"/></node></osm>)",
         {},
         QStringLiteral("OpenStreetMap のファイルに山頂・火山")},
    };
    for (const Case& c : cases) {
        const QString input = files.writeBytes(QString::fromLatin1(c.file), c.content);
        const CommandRun run = Convert(QStringList{input, QStringLiteral("--to"), QStringLiteral("kzd")} + c.options);
        EXPECT_EQ(run.exitCode, 1) << c.file;
        EXPECT_TRUE(run.err.startsWith(QStringLiteral("kzpano-convert: ") + c.message)) << run.err.toStdString();
        // One line only: the usage, which a wrong call gets after its message, does not belong to
        // a fault in the file.
        EXPECT_EQ(run.err.count(u'\n'), 1) << run.err.toStdString();
    }
}

TEST(ConvertIntoDataFile, ReadsStandardInputByItsContent)
{
    // "-" has no file suffix to go by, so XML and comma-separated text have to be told apart by
    // what they hold. Both inputs give two points, the GPX because its track is not asked for.
    for (const char* content : {gpx, csv}) {
        const CommandRun run
            = Convert({QStringLiteral("-"), QStringLiteral("--to"), QStringLiteral("kzd")}, QByteArray(content));
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(ReadWithTheReader(run.outBytes).points.size(), 2u);
    }
}

// A model of 35.4–35.6° N, 138.9–139.1° E rising eastwards; of three waypoints, one inside
// it lacks a height, one outside it too, and one has its own.
TEST(ConvertIntoDataFile, TakesTheModelsElevationWhereTheInputHasNone)
{
    constexpr char waypoints[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<gpx version="1.1" creator="hand" xmlns="http://www.topografix.com/GPX/1/1">
 <wpt lat="35.5" lon="139.0"><name>模型内</name></wpt>
 <wpt lat="35.0" lon="139.0"><name>模型外</name></wpt>
 <wpt lat="35.45" lon="138.95"><ele>500</ele><name>標高あり</name></wpt>
</gpx>
)";
    TestFiles files;
    const QString input = files.writeBytes(QStringLiteral("waypoints.gpx"), QByteArray(waypoints));
    const QString model = files.path(QStringLiteral("slope.tif"));
    // The ground's cells are 0.001°, about 90 m: a metre of slope each.
    constexpr double slopeTolerance_m = 1;
    // The grid starts in the north-west at 35.6° and 138.9° and has 200 cells of 0.001° each way,
    // which makes 0.2°. The height depends on longitude alone: at 139.0° it is 800 + 1000 × 0.1 =
    // 900 m.
    WriteGeographicTiff(model, {35.6, 138.9, 0.001, 200, 200},
                        [](double, double lon) -> std::optional<double> { return 800 + 1000 * (lon - 138.9); });
    // With the model the inner point gets its 900 m and only the outer one is left out. The point
    // with its own height keeps 500, although the model has 850 m at 138.95°. Without a model both
    // points that lack a height are left out.
    const struct {
        QStringList options;
        std::vector<std::pair<QString, double>> expected;
        QStringList leftOut;
    } cases[] = {
        {{QStringLiteral("--terrain"), model},
         {{QStringLiteral("模型内"), 900}, {QStringLiteral("標高あり"), 500}},
         {QStringLiteral("模型外")}},
        {{}, {{QStringLiteral("標高あり"), 500}}, {QStringLiteral("模型内"), QStringLiteral("模型外")}},
    };
    for (const auto& c : cases) {
        const CommandRun run
            = Convert(QStringList{input, QStringLiteral("--to"), QStringLiteral("kzd"), QStringLiteral("--site"),
                                  QStringLiteral("35.5"), QStringLiteral("139.3"), QStringLiteral("100")}
                      + c.options);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        const ReadBack back = ReadWithTheReader(run.outBytes);
        ASSERT_EQ(back.points.size(), c.expected.size()) << run.err.toStdString();
        for (size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(back.points[i].name, c.expected[i].first);
            EXPECT_NEAR(back.points[i].elevation_m, c.expected[i].second, slopeTolerance_m);
        }
        // One line for each point left out, and each has to be named, so a user can tell which
        // ones are gone.
        EXPECT_EQ(run.err.count(u'\n'), c.leftOut.size()) << run.err.toStdString();
        for (const QString& name : c.leftOut)
            EXPECT_TRUE(run.err.contains(QStringLiteral("「") + name + QStringLiteral("」"))) << run.err.toStdString();
    }

    // A model that cannot be read ends the conversion. Going on without it would quietly drop
    // points the user expected to get heights.
    const CommandRun unreadable = Convert({input, QStringLiteral("--to"), QStringLiteral("kzd"),
                                           QStringLiteral("--terrain"), files.path(QStringLiteral("none.tif"))});
    EXPECT_EQ(unreadable.exitCode, 1);
    EXPECT_TRUE(unreadable.outBytes.isEmpty());
    // --datum belongs to the way out of the data file, so giving it with --to kzd is a wrong call
    // and not ignored.
    const CommandRun shifted = Convert(
        {input, QStringLiteral("--to"), QStringLiteral("kzd"), QStringLiteral("--datum"), QStringLiteral("tokyo")});
    EXPECT_EQ(shifted.exitCode, 2);
    EXPECT_TRUE(shifted.err.contains(QStringLiteral("--datum は --to geojson"))) << shifted.err.toStdString();
}

// --- out of the data file ---------------------------------------------------------------

struct DatasetCloser {
    // Lets a unique_ptr give the dataset back through GDALClose, the counterpart of opening it.
    void operator()(GDALDataset* dataset) const { GDALClose(dataset); }
};

// A field that is unset or null is left out of `fields`, so contains() tells whether the file gave
// a value. The pair has longitude first, as OGR's x and y, and stays empty for features that are
// not points.
struct OgrRow {
    QHash<QString, QString> fields;
    std::optional<std::pair<double, double>> longitudeLatitude;
};

// Every feature of the layer `layerName` in `bytes` as OGR reads them back.
std::vector<OgrRow> ReadWithOgr(const QByteArray& bytes, const char* suffix, const char* layerName)
{
    GDALAllRegister();
    // The bytes go into GDAL's in-memory file system under a name with the format's suffix. The
    // base name matters too: OGR names a CSV's layer after its file, hence "convert-test" in the
    // export cases.
    const std::string path = std::string("/vsimem/convert-test") + suffix;
    VSILFILE* file = VSIFOpenL(path.c_str(), "wb");
    VSIFWriteL(bytes.constData(), 1, size_t(bytes.size()), file);
    // The file has to be closed before it is opened for reading below.
    VSIFCloseL(file);
    std::vector<OgrRow> rows;
    {
        // The inner block ends the dataset's life before the file under it is removed.
        const std::unique_ptr<GDALDataset, DatasetCloser> dataset(
            GDALDataset::Open(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY));
        EXPECT_TRUE(dataset) << suffix;
        // If the file does not open or has no such layer, the failure is recorded, the loop is
        // skipped and the caller gets no rows.
        OGRLayer* layer = dataset ? dataset->GetLayerByName(layerName) : nullptr;
        EXPECT_TRUE(layer) << suffix << " " << layerName;
        while (layer) {
            OGRFeature* feature = layer->GetNextFeature();
            if (!feature)
                break;
            OgrRow row;
            for (int i = 0; i < feature->GetFieldCount(); ++i) {
                // GPX extensions come back under their namespace.
                QString name = QString::fromUtf8(feature->GetFieldDefnRef(i)->GetNameRef());
                // "ogr_number" becomes "number", so that the tests can ask for the same field
                // names in every format.
                if (name.startsWith(QStringLiteral("ogr_")))
                    name.remove(0, 4);
                if (feature->IsFieldSetAndNotNull(i))
                    row.fields.insert(name, QString::fromUtf8(feature->GetFieldAsString(i)));
            }
            // wkbFlatten takes the height out of the geometry type; a point with a third
            // coordinate would otherwise not compare equal to wkbPoint.
            if (const OGRGeometry* g = feature->GetGeometryRef(); g && wkbFlatten(g->getGeometryType()) == wkbPoint)
                row.longitudeLatitude = std::pair{g->toPoint()->getX(), g->toPoint()->getY()};
            rows.push_back(row);
            // GetNextFeature hands the feature over to the caller, who has to destroy it. The row
            // holds copies of its values.
            OGRFeature::DestroyFeature(feature);
        }
    }
    VSIUnlink(path.c_str());
    return rows;
}

// What differs between the formats once read back: the layer, the spelling of the name field, and
// whether coordinates come as a geometry or, in CSV, as columns.
struct ExportCase {
    const char* format;
    const char* suffix;
    const char* layer;
    const char* nameField;
    bool geometry;
};

class ConvertOutOfDataFile : public testing::TestWithParam<ExportCase> { };

TEST_P(ConvertOutOfDataFile, WritesEveryPointWithItsSightAndVerdictAsTheTableHasThem)
{
    const ExportCase& c = GetParam();
    // The expected values come from loading the same file as a draw does. `points` refers into
    // `loaded`, so that has to live as long as the comparison.
    const auto loaded = LoadDrawOnBuffers(Sample("takao-fuji.kzd"));
    ASSERT_TRUE(std::holds_alternative<Draw>(loaded));
    const PointTable& points = std::get<Draw>(loaded).points;

    const CommandRun run = Convert({Sample("takao-fuji.kzd"), QStringLiteral("--to"), QString::fromLatin1(c.format),
                                    QStringLiteral("--visibility")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const std::vector<OgrRow> rows = ReadWithOgr(run.outBytes, c.suffix, c.layer);
    qsizetype compared = 0;
    for (const OgrRow& row : rows) {
        const int number = row.fields.value(QStringLiteral("number")).toInt();
        const PointRecord& p = points[number];
        // A row whose number is free in the table would be compared with an empty record, so the
        // test stops there.
        ASSERT_FALSE(p.isEmpty()) << number;
        ++compared;
        EXPECT_EQ(row.fields.value(QString::fromLatin1(c.nameField)), p.pointName.trimmed());
        EXPECT_EQ(row.fields.value(QStringLiteral("kind")),
                  IsTargetNumber(number) ? QStringLiteral("target") : QStringLiteral("obstacle"));
        if (c.geometry) {
            ASSERT_TRUE(row.longitudeLatitude) << number;
            EXPECT_NEAR(row.longitudeLatitude->first, p.longitude, exportTolerance_deg);
            EXPECT_NEAR(row.longitudeLatitude->second, p.latitude, exportTolerance_deg);
        } else {
            EXPECT_NEAR(row.fields.value(QStringLiteral("latitude_deg")).toDouble(), p.latitude, exportTolerance_deg);
            EXPECT_NEAR(row.fields.value(QStringLiteral("longitude_deg")).toDouble(), p.longitude, exportTolerance_deg);
        }
        EXPECT_NEAR(row.fields.value(QStringLiteral("azimuth_deg")).toDouble(), p.azimuth, exportTolerance_deg);
        // The table keeps kilometres and the export writes metres.
        EXPECT_NEAR(row.fields.value(QStringLiteral("distance_m")).toDouble(), p.distanceKm * metresPerKilometre,
                    exportTolerance_m);
        // The angle is checked only for being there, and the verdict only for being one of the
        // five known words.
        EXPECT_TRUE(row.fields.contains(QStringLiteral("elevation_angle_deg")));
        EXPECT_TRUE(QStringList({QStringLiteral("visible"), QStringLiteral("marginal"), QStringLiteral("hidden"),
                                 QStringLiteral("uncovered"), QStringLiteral("beyond_horizon")})
                        .contains(row.fields.value(QStringLiteral("verdict"))))
            << number;
    }
    // The loop above sees only the rows that were written. Counting the filled places of the table
    // shows whether a point was left out.
    qsizetype inTable = 0;
    for (int n = 0; n < pointTableSize; ++n)
        inTable += points[n].isEmpty() ? 0 : 1;
    EXPECT_EQ(compared, inTable);
}

const ExportCase exportCases[] = {
    {"geojson", ".geojson", "points", "name", true},
    {"kml", ".kml", "points", "Name", true},
    {"gpx", ".gpx", "waypoints", "name", true},
    {"csv", ".csv", "convert-test", "name", false},
};
// Applies to each TEST_P of the suite, also to the datum test further down, so the four formats
// make eight tests.
INSTANTIATE_TEST_SUITE_P(Formats, ConvertOutOfDataFile, testing::ValuesIn(exportCases));

TEST_P(ConvertOutOfDataFile, MovesTokyoDatumCoordinatesToJgd2011AsTheTerrainDoes)
{
    const ExportCase& c = GetParam();
    const auto loaded = LoadDrawOnBuffers(Sample("takao-fuji.kzd"));
    ASSERT_TRUE(std::holds_alternative<Draw>(loaded));
    const PointTable& points = std::get<Draw>(loaded).points;
    // Near Tokyo the shift is some 460 m: far above what the exports round away.
    constexpr double leastShift_deg = 0.002;

    const CommandRun run = Convert({Sample("takao-fuji.kzd"), QStringLiteral("--to"), QString::fromLatin1(c.format),
                                    QStringLiteral("--datum"), QStringLiteral("tokyo")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const std::vector<OgrRow> rows = ReadWithOgr(run.outBytes, c.suffix, c.layer);
    // Without rows the loop would check nothing and the test would pass.
    ASSERT_FALSE(rows.empty());
    for (const OgrRow& row : rows) {
        const PointRecord& p = points[row.fields.value(QStringLiteral("number")).toInt()];
        // The expected place comes from the conversion function itself, so the export and the
        // terrain code are held to the same shift.
        const std::optional<LatitudeLongitude> moved = TokyoToJgd2011(p.latitude, p.longitude);
        ASSERT_TRUE(moved);
        const auto [longitude_deg, latitude_deg] = c.geometry
            ? *row.longitudeLatitude
            : std::pair{row.fields.value(QStringLiteral("longitude_deg")).toDouble(),
                        row.fields.value(QStringLiteral("latitude_deg")).toDouble()};
        EXPECT_NEAR(latitude_deg, moved->latitude_deg, exportTolerance_deg);
        EXPECT_NEAR(longitude_deg, moved->longitude_deg, exportTolerance_deg);
        // Also compares with the place before the shift. If the conversion gave back what it was
        // given, the two checks above would pass with coordinates that never moved.
        EXPECT_GT(std::hypot(latitude_deg - p.latitude, longitude_deg - p.longitude), leastShift_deg);
    }
}

TEST(ConvertOutOfDataFile, WritesTheColumnsInOrderAndTheKmlLinesAndViewpoint)
{
    const CommandRun csvRun = Convert({Sample("takao-fuji.kzd"), QStringLiteral("--to"), QStringLiteral("csv")});
    ASSERT_EQ(csvRun.exitCode, 0) << csvRun.err.toStdString();
    // Without --visibility the list ends at the elevation angle and has no verdict column.
    EXPECT_TRUE(csvRun.out.startsWith(QStringLiteral(
        "number,kind,name,latitude_deg,longitude_deg,elevation_m,azimuth_deg,distance_m,elevation_angle_deg\r\n")));

    // Without a viewpoint only the points' own columns.
    TestFiles files;
    // Azimuth, distance and angle need a place to look from. With a single point and no viewpoint
    // those columns are dropped, and asking for --visibility on the same file fails with exit code
    // 1.
    const QString bare
        = files.writeKzd(QStringLiteral("bare.kzd"), {QStringLiteral("山Ａ 35.20000 139.00000 1500 &000")});
    const CommandRun bareRun = Convert({bare, QStringLiteral("--to"), QStringLiteral("csv")});
    ASSERT_EQ(bareRun.exitCode, 0) << bareRun.err.toStdString();
    EXPECT_EQ(CsvRows(bareRun.out).value(0), u"number,kind,name,latitude_deg,longitude_deg,elevation_m");
    EXPECT_EQ(Convert({bare, QStringLiteral("--to"), QStringLiteral("gpx"), QStringLiteral("--visibility")}).exitCode,
              1);

    const CommandRun kmlRun = Convert({Sample("takao-fuji.kzd"), QStringLiteral("--to"), QStringLiteral("kml")});
    ASSERT_EQ(kmlRun.exitCode, 0) << kmlRun.err.toStdString();
    // The KML keeps viewpoint, lines and points in layers of their own, so the viewpoint can be
    // read without the points.
    const std::vector<OgrRow> viewpoint = ReadWithOgr(kmlRun.outBytes, ".kml", "viewpoint");
    ASSERT_EQ(viewpoint.size(), 1u);
    EXPECT_EQ(viewpoint[0].fields.value(QStringLiteral("Name")), u"高尾山");
    QStringList lines;
    for (const OgrRow& row : ReadWithOgr(kmlRun.outBytes, ".kml", "lines"))
        lines << row.fields.value(QStringLiteral("Name"));
    // A line is named after the first and last number it joins, with the targets' line before the
    // obstacles'. Of the obstacles only the beginning at 100 is checked.
    EXPECT_EQ(lines.value(0), u"対象点 000-011");
    EXPECT_TRUE(lines.value(1).startsWith(QStringLiteral("障害 100-"))) << lines.join(u',').toStdString();
    // The targets red and the obstacles black, as the picture draws them (KML colours are aabbggrr).
    EXPECT_TRUE(kmlRun.out.contains(QStringLiteral("<color>ff0000ff</color>")));
    EXPECT_TRUE(kmlRun.out.contains(QStringLiteral("<color>ff000000</color>")));
}

TEST(ConvertOutOfDataFile, RefusesWhatADrawOfTheFileRefuses)
{
    TestFiles files;
    const QString point = QStringLiteral("山Ａ 35.20000 139.00000 1500 &000");
    // The first four cases fail on what the file or the draw holds and give 1: a viewpoint line
    // that cannot be read, a latitude that is no number, a verdict without a viewpoint, and a
    // refraction of 0. The others are wrong calls and give 2, among them options that belong only
    // to --to kzd.
    const struct {
        QStringList lines;
        QStringList options;
        int exitCode;
        QString message;
    } cases[] = {
        {{QStringLiteral("視点X"), point}, {}, 1, QStringLiteral("データファイルを開けませんでした")},
        {{QStringLiteral("視点 北 139.00000 100 X"), point}, {}, 1, QStringLiteral("未入力の項目があります")},
        {{point}, {QStringLiteral("--visibility")}, 1, QStringLiteral("視点がないため見え方を判定できません")},
        {{point},
         {QStringLiteral("--refraction"), QStringLiteral("0"), QStringLiteral("--viewpoint"), QStringLiteral("35"),
          QStringLiteral("139"), QStringLiteral("0")},
         1,
         QStringLiteral("気差係数が 0 のため")},
        {{point}, {QStringLiteral("--first"), QStringLiteral("5")}, 2, QStringLiteral("--first は --to kzd にだけ")},
        {{point},
         {QStringLiteral("--terrain"), QStringLiteral("m.tif")},
         2,
         QStringLiteral("--terrain は --to kzd にだけ")},
        {{point},
         {QStringLiteral("--datum"), QStringLiteral("wgs84")},
         2,
         QStringLiteral("--datum には tokyo を指定して下さい")},
        {{point}, {QStringLiteral("--eye-height"), QStringLiteral("2")}, 2, QStringLiteral("知らないオプションです")},
    };
    for (const auto& c : cases) {
        const QString file = files.writeKzd(QStringLiteral("case.kzd"), c.lines);
        // The format is always geojson, the direction in which the options for --to kzd have to be
        // refused.
        const CommandRun run
            = Convert(QStringList{file, QStringLiteral("--to"), QStringLiteral("geojson")} + c.options);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.lines.join(u'|').toStdString();
        EXPECT_TRUE(run.err.startsWith(QStringLiteral("kzpano-convert: ") + c.message)) << run.err.toStdString();
        EXPECT_TRUE(run.outBytes.isEmpty());
    }
}

// The samples go out in every format and come back: every point where it was, with its name and height.
TEST(ConvertOutOfDataFile, SamplesComeBackIntoDataFilesUnchanged)
{
    // Read without a layer, the KML would offer its lines and viewpoint as well, so its import
    // names the points' layer.
    struct Format {
        const char* name;
        QStringList importOptions;  ///< KML: the points without the lines and the viewpoint
    } formats[]
        = {{"geojson", {}}, {"kml", {QStringLiteral("--layer"), QStringLiteral("points")}}, {"gpx", {}}, {"csv", {}}};
    for (const char* sample : {"takao-fuji.kzd", "daibosatsu-fuji.kzd"}) {
        QFile original(Sample(sample));
        ASSERT_TRUE(original.open(QIODevice::ReadOnly));
        // The sample is read by the same function as the result, so both sides have the same
        // trimming and order.
        const ReadBack before = ReadWithTheReader(original.readAll());
        ASSERT_TRUE(before.viewpoint);
        for (const Format& format : formats) {
            TestFiles files;
            const QString path = files.path(QStringLiteral("out.") + QString::fromLatin1(format.name));
            ASSERT_EQ(Convert({Sample(sample), QStringLiteral("--to"), QString::fromLatin1(format.name),
                               QStringLiteral("--output"), path})
                          .exitCode,
                      0);
            // The viewpoint goes back in as the texts of the original file, the height without its
            // surrounding blanks. --join numbers the points without gaps, which leaves room for
            // all of them.
            const CommandRun back = Convert(QStringList{path, QStringLiteral("--to"), QStringLiteral("kzd"),
                                                        QStringLiteral("--viewpoint"), before.viewpoint->latitude,
                                                        before.viewpoint->longitude,
                                                        before.viewpoint->elevation.trimmed(), QStringLiteral("--join")}
                                            + format.importOptions);
            ASSERT_EQ(back.exitCode, 0) << format.name << back.err.toStdString();
            const ReadBack after = ReadWithTheReader(back.outBytes);
            ASSERT_EQ(after.points.size(), before.points.size()) << sample << " " << format.name;
            // Points are matched by their place in the file, so the order has to survive both
            // conversions. Numbers are not compared, because the import gives out new ones.
            for (size_t i = 0; i < before.points.size(); ++i) {
                EXPECT_EQ(after.points[i].name, before.points[i].name) << format.name;
                // The position may differ by the rounding to tenths of a second, but name and
                // height have to be exactly the same.
                EXPECT_NEAR(after.points[i].latitude_deg, before.points[i].latitude_deg, packedTolerance_deg);
                EXPECT_NEAR(after.points[i].longitude_deg, before.points[i].longitude_deg, packedTolerance_deg);
                EXPECT_EQ(after.points[i].elevation_m, before.points[i].elevation_m) << format.name;
            }
            EXPECT_EQ(Faults(back.outBytes), QStringList()) << format.name;
        }
    }
}

}  // namespace
