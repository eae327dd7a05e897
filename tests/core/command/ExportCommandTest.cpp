/*
 * Runs the kzpano-export program on two sample .kzd files and checks what it writes as
 * horizon-csv, stellarium and svg, how it treats an output folder that already exists, and how it
 * refuses wrong calls. Small parsers turn the output back into maps and lists, and many expected
 * values come from a kzpano-table --visibility run on the same sample, so the two programs are
 * held to agree. Other expectations are literals or come from ViewpointToDegrees and
 * SeaHorizonDip_deg. Tests that write files take their paths from a TestFiles of their own. Only
 * the help test calls the command in process instead of starting the binary.
 */
#include "command/ExportCommand.h"

#include "text/AngleText.h"
#include "visibility/EarthCurvature.h"

#include "CommandTesting.h"
#include "QStringPrinter.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace {

// KZPANO_SAMPLES_DIR must expand to a string literal, since it is joined with the file name at
// compile time.
const QString takao = QStringLiteral(KZPANO_SAMPLES_DIR "/takao-fuji.kzd");
const QString daibosatsu = QStringLiteral(KZPANO_SAMPLES_DIR "/daibosatsu-fuji.kzd");

// The input bytes matter only to calls that name "-" as FILE; the others leave them empty.
CommandRun Export(const QStringList& arguments, const QByteArray& input = QByteArray())
{
    return RunBinary(QStringLiteral("kzpano-export"), arguments, input);
}

// A file that can't be opened gives a null string, so a missing output shows up as a failed
// comparison or an empty list in the caller, not as an error here. The bytes are decoded as UTF-8
// even when the file is binary.
QString ContentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// kzpano-table --visibility of a sample: number → its columns by header name.
std::map<int, QHash<QString, QString>> TableOf(const QString& sample, const QStringList& options = {})
{
    // The --visibility flag is always passed, because callers compare the verdict and clearance
    // columns as well; further options are appended after it.
    const CommandRun run
        = RunBinary(QStringLiteral("kzpano-table"), QStringList{sample, QStringLiteral("--visibility")} + options);
    // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and so need a
    // void function. The same holds for the other helpers that return something.
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList rows = CsvRows(run.out);
    const QStringList header = rows.front().split(u',');
    std::map<int, QHash<QString, QString>> table;
    for (const QString& row : rows.mid(1)) {
        const QStringList c = row.split(u',');
        QHash<QString, QString> byName;
        // Stops at the shorter of header and row. A column a row lacks is simply absent from the
        // hash, and reading it from a const hash then gives an empty string.
        for (qsizetype i = 0; i < header.size() && i < c.size(); ++i)
            byName.insert(header[i], c[i]);
        // The first column is taken as the point's number, whatever its header says. A number that
        // came twice would keep its last row.
        table[c[0].toInt()] = byName;
    }
    return table;
}

// azimuth → (elevation, distance, segment) of a horizon CSV.
struct HorizonRow {
    double elevation_deg;
    double distance_m;
    // Numbers of the two points the line runs between, written like "3-4".
    QString segment;
};

// The map sorts by azimuth, so callers can use find, lower_bound and both ends as the limits of
// the skyline, but the order of the lines in the CSV is lost. Of two lines with the same azimuth
// the later one stays.
std::map<double, HorizonRow> HorizonOf(const QString& csv)
{
    std::map<double, HorizonRow> rows;
    const QStringList lines = CsvRows(csv);
    // Pins names and order of the columns, on which the fixed indexes below depend.
    EXPECT_EQ(lines.front(), u"azimuth_deg,elevation_deg,distance_m,segment");
    for (const QString& line : lines.mid(1)) {
        const QStringList c = line.split(u',');
        EXPECT_EQ(c.size(), 4) << line.toStdString();
        if (c.size() == 4)
            rows[c[0].toDouble()] = {c[1].toDouble(), c[2].toDouble(), c[3]};
    }
    return rows;
}

// Checks the skyline from both sides: first that its rows name real neighbouring points, then that
// the table's drawn points lie on or under it.
TEST(ExportCommandBinary, HorizonCsvMeetsEveryDrawnPointOfTheTable)
{
    for (const QString& sample : {takao, daibosatsu}) {
        const CommandRun run = Export({sample, QStringLiteral("--format"), QStringLiteral("horizon-csv")});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        const std::map<double, HorizonRow> horizon = HorizonOf(run.out);
        // Without a minimum size an empty CSV would pass the loop over its rows unnoticed.
        ASSERT_GT(horizon.size(), 20u);
        const std::map<int, QHash<QString, QString>> table = TableOf(sample);
        const QRegularExpression segmentForm(QStringLiteral("^(\\d+)-(\\d+)$"));
        for (const auto& [azimuth, row] : horizon) {
            const QRegularExpressionMatch m = segmentForm.match(row.segment);
            ASSERT_TRUE(m.hasMatch()) << row.segment.toStdString();
            // A skyline segment joins consecutive numbers: "3-4" captures 3 and 4, and 4 must
            // equal 3 + 1.
            EXPECT_EQ(m.captured(2).toInt(), m.captured(1).toInt() + 1);
            EXPECT_TRUE(table.count(m.captured(1).toInt()) && table.count(m.captured(2).toInt()));
        }
        // At a drawn point's azimuth the skyline is at least as high as the point, and where the
        // point itself gives it, it is the point's angle and distance.
        int own = 0;
        for (const auto& [number, p] : table) {
            // A point whose plot coordinates are both 0 counts as not drawn, so the skyline owes
            // it no row.
            if (p[QStringLiteral("plot_x")] == u"0" && p[QStringLiteral("plot_y")] == u"0")
                continue;
            // The lookup is by exact double. It succeeds only if both programs print the azimuth
            // so that it parses to the same value, and if the CSV has a row at precisely the
            // point's azimuth, not just near it.
            const auto at = horizon.find(p[QStringLiteral("azimuth_deg")].toDouble());
            ASSERT_NE(at, horizon.end()) << number;
            const double angle = p[QStringLiteral("elevation_angle_deg")].toDouble();
            EXPECT_GE(at->second.elevation_deg, angle - 1e-12) << number;
            // Exact equality picks the points that form the skyline themselves. Where another line
            // passes above the point, the row's distance belongs to that line and must not be
            // compared with the point's.
            if (at->second.elevation_deg == angle) {
                ++own;
                EXPECT_NEAR(at->second.distance_m, p[QStringLiteral("distance_m")].toDouble(), 1e-6) << number;
            }
        }
        // Makes sure the distance comparison above really ran for a fair number of points and was
        // not skipped throughout.
        EXPECT_GT(own, 10);
    }
}

// Collects the keys of one section. Lines of other sections and lines without "=" are ignored, and
// a key given twice keeps its last value. Callers read required keys with at(), which throws on a
// missing key and so fails the test.
std::map<QString, QString> IniSection(const QString& ini, const QString& section)
{
    std::map<QString, QString> keys;
    QString current;
    for (const QString& line : ini.split(u'\n')) {
        // For "[location]" the bracket closes at index 9, so mid(1, 8) gives "location". A value
        // is taken from the first "=" to the end of the line, so it may contain "=" itself.
        if (line.startsWith(u'['))
            current = line.mid(1, line.indexOf(u']') - 1);
        else if (current == section && line.contains(u'='))
            keys[line.section(u'=', 0, 0).trimmed()] = line.section(u'=', 1).trimmed();
    }
    return keys;
}

// Stellarium's +DDdMM'SS.S" back to degrees.
double DegreesOf(const QString& angle)
{
    // The sign is captured apart from the degrees and applied last, so that an angle such as
    // -0d30'0" keeps it and becomes -0.5. For example +35d30'36.0" gives 35 + 30/60 + 36/3600 =
    // 35.51.
    const QRegularExpressionMatch m
        = QRegularExpression(QStringLiteral("^([+-])(\\d+)d(\\d+)'(\\d+(?:\\.\\d+)?)\"$")).match(angle);
    EXPECT_TRUE(m.hasMatch()) << angle.toStdString();
    const double degrees = m.captured(2).toDouble() + m.captured(3).toDouble() / 60 + m.captured(4).toDouble() / 3600;
    return m.captured(1) == u"-" ? -degrees : degrees;
}

// The horizon list of a landscape folder: (azimuth, altitude) in its order.
std::vector<std::pair<double, double>> HorizonListOf(const QString& folder)
{
    // A vector and not a map, because the caller checks that the azimuths rise in the order the
    // file lists them.
    std::vector<std::pair<double, double>> list;
    for (const QString& line : ContentOf(folder + QStringLiteral("/horizon.txt")).split(u'\n')) {
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        // Splitting on runs of white space lets the columns be padded, but a line with leading
        // blanks would yield an empty first piece and fail the size check.
        const QStringList c = line.split(QRegularExpression(QStringLiteral("\\s+")));
        EXPECT_EQ(c.size(), 2) << line.toStdString();
        if (c.size() == 2)
            list.emplace_back(c[0].toDouble(), c[1].toDouble());
    }
    return list;
}

// Exports one sample as a landscape folder and reads landscape.ini, horizon.txt, the gazetteer and
// the description back, comparing them with the horizon CSV and the table of the same sample.
TEST(ExportCommandBinary, StellariumLandscapeReadsBackAsTheSkyline)
{
    TestFiles files;
    const QString folder = files.path(QStringLiteral("landscapes/daibosatsu"));
    const CommandRun run = Export({daibosatsu, QStringLiteral("--format"), QStringLiteral("stellarium"),
                                   QStringLiteral("--output"), folder, QStringLiteral("--visibility")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The result goes to the folder, so standard output has to stay empty.
    EXPECT_TRUE(run.out.isEmpty());

    const QString ini = ContentOf(folder + QStringLiteral("/landscape.ini"));
    for (const QChar c : ini)
        ASSERT_LT(c.unicode(), 0x80) << "landscape.ini is ASCII";
    const auto landscape = IniSection(ini, QStringLiteral("landscape"));
    const auto location = IniSection(ini, QStringLiteral("location"));
    EXPECT_EQ(landscape.at(QStringLiteral("type")), u"polygonal");
    EXPECT_EQ(landscape.at(QStringLiteral("polygonal_horizon_list")), u"horizon.txt");
    EXPECT_EQ(landscape.at(QStringLiteral("polygonal_horizon_list_mode")), u"azDeg_altDeg");
    EXPECT_EQ(landscape.at(QStringLiteral("polygonal_angle_rotatez")), u"0");
    for (const char* key : {"name", "author", "description", "ground_color", "horizon_line_color"})
        EXPECT_FALSE(landscape.at(QString::fromLatin1(key)).isEmpty()) << key;
    EXPECT_EQ(location.at(QStringLiteral("planet")), u"Earth");
    const ViewpointDegrees viewpoint = ViewpointToDegrees(u"35.44550", u"138.50420");  // the file's X line
    // Seconds are expected with one decimal, so half of the last digit, 0.05 of a second of arc,
    // is the rounding allowed.
    EXPECT_NEAR(DegreesOf(location.at(QStringLiteral("latitude"))), viewpoint.latitude_deg, 0.05 / 3600);
    EXPECT_NEAR(DegreesOf(location.at(QStringLiteral("longitude"))), viewpoint.longitude_deg, 0.05 / 3600);
    EXPECT_EQ(location.at(QStringLiteral("altitude")), u"2057");
    EXPECT_EQ(location.at(QStringLiteral("timezone")), u"Asia/Tokyo");

    // The horizon list: the whole circle, the skyline where the CSV has it, the dip elsewhere and
    // where the skyline falls below it (down the near slope at 194.977°, to −6.37°).
    const std::map<double, HorizonRow> csv
        = HorizonOf(Export({daibosatsu, QStringLiteral("--format"), QStringLiteral("horizon-csv")}).out);
    // The height is the one checked as the location's altitude above; 14.7 is the refraction
    // coefficient. Both must match what the export used, or the entries at the dip will disagree.
    const double dip_deg = SeaHorizonDip_deg(2057, 14.7);
    const std::vector<std::pair<double, double>> list = HorizonListOf(folder);
    // Steps of at most 0.5° need at least 360 / 0.5 = 720 entries for the circle, and the
    // skyline's own points come on top.
    ASSERT_GT(list.size(), 720u);
    int onTheSkyline = 0;
    int raised = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        const auto [azimuth, altitude] = list[i];
        EXPECT_TRUE(azimuth != 0 && azimuth != 180);
        // The last entry is followed by the first one a full turn later, so the gap across north
        // is held to the same limit. With 359.75 last and 0.25 first it is 360.25 - 359.75 = 0.5,
        // which passes.
        const double next = i + 1 < list.size() ? list[i + 1].first : list.front().first + 360;
        EXPECT_GT(next, azimuth);
        EXPECT_LE(next - azimuth, 0.5);
        // The tolerance is half a unit of the fifth decimal: 194.97658 in the list may stand for a
        // CSV azimuth from 194.976575 to 194.976585. Starting the search that much lower finds a
        // row on either side of the rounded value.
        const auto row = csv.lower_bound(azimuth - 5e-6);
        if (row != csv.end() && std::fabs(row->first - azimuth) <= 5e-6) {
            ++onTheSkyline;
            // Adds 1 for a skyline row below the dip, where the list must hold the dip instead.
            raised += row->second.elevation_deg < dip_deg;
            EXPECT_NEAR(altitude, std::max(row->second.elevation_deg, dip_deg), 5e-6) << azimuth;
        } else if (azimuth < csv.begin()->first || azimuth > csv.rbegin()->first) {
            // Before the first and after the last azimuth of the CSV there is no skyline, so only
            // the dip can stand there.
            EXPECT_NEAR(altitude, dip_deg, 5e-6) << azimuth;
        }
    }
    // The counts agree only if no row of the CSV was lost on its way into the list.
    EXPECT_EQ(size_t(onTheSkyline), csv.size());
    // Proves that the sample exercises the replacement by the dip; otherwise the max above would
    // never choose it.
    EXPECT_GT(raised, 0);
    EXPECT_LT(csv.lower_bound(194.97658)->second.elevation_deg, -6);

    // The gazetteer names every target at its azimuth and elevation angle, with its verdict.
    const std::map<int, QHash<QString, QString>> table = TableOf(daibosatsu);
    // Keyed by the label in the fifth field; the stored fields 0 and 1 are azimuth and elevation
    // angle.
    std::map<QString, QStringList> labels;
    for (const QString& line : ContentOf(folder + QStringLiteral("/gazetteer.ja.utf8")).split(u'\n')) {
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList c = line.split(u'|');
        ASSERT_EQ(c.size(), 5) << line.toStdString();
        labels[c[4].trimmed()] = c;
    }
    int targets = 0;
    for (const auto& [number, p] : table) {
        if (p[QStringLiteral("kind")] != u"target")
            continue;
        ++targets;
        // The suffix says "visible": in this sample that is the verdict expected for the targets.
        const QString label = p[QStringLiteral("name")] + QStringLiteral("（見える）");
        // Has to come before labels[label], which would insert an empty list for an unknown label;
        // indexing that list would be out of range, and the insertion would spoil the size
        // compared below.
        ASSERT_TRUE(labels.count(label)) << label.toStdString();
        EXPECT_NEAR(labels[label][0].toDouble(), p[QStringLiteral("azimuth_deg")].toDouble(), 1e-4);
        EXPECT_NEAR(labels[label][1].toDouble(), p[QStringLiteral("elevation_angle_deg")].toDouble(), 1e-4);
    }
    // Rules out labels for points that are not targets.
    EXPECT_EQ(labels.size(), size_t(targets));
    EXPECT_TRUE(
        ContentOf(folder + QStringLiteral("/description.ja.utf8")).contains(QStringLiteral("大菩薩嶺からの眺望")));
}

TEST(ExportCommandBinary, StellariumTimeZoneAndFillFollowTheirOptions)
{
    TestFiles files;
    const QString viewpoint = QStringLiteral("--viewpoint"), timeZone = QStringLiteral("--timezone");
    // 高尾山's latitude at 121°59′ and at 122° east: just outside and just inside Japan's seas.
    const QStringList west{viewpoint, QStringLiteral("35.37310"), QStringLiteral("121.59000"), QStringLiteral("599")};
    const QStringList east{viewpoint, QStringLiteral("35.37310"), QStringLiteral("122.00000"), QStringLiteral("599")};
    // The zone follows from the viewpoint unless --timezone is given, and the option wins even
    // where the viewpoint alone yields no zone.
    const struct {
        QStringList options;
        const char* zone;  ///< nullptr for no key
    } cases[] = {
        {{}, "Asia/Tokyo"},
        {{timeZone, QStringLiteral("Europe/London")}, "Europe/London"},
        {west, nullptr},
        {east, "Asia/Tokyo"},
        {west + QStringList{timeZone, QStringLiteral("Asia/Shanghai")}, "Asia/Shanghai"},
    };
    for (const auto& c : cases) {
        // The cases share one folder, so later runs replace the landscape before them. The case
        // without a zone follows the one with Europe/London, so a key left over from that run
        // would be noticed.
        const QString folder = files.path(QStringLiteral("l"));
        const CommandRun run = Export(QStringList{takao, QStringLiteral("--format"), QStringLiteral("stellarium"),
                                                  QStringLiteral("--output"), folder}
                                      + c.options);
        const std::string call = c.options.join(u' ').toStdString();
        ASSERT_EQ(run.exitCode, 0) << call << ": " << run.err.toStdString();
        const auto location
            = IniSection(ContentOf(folder + QStringLiteral("/landscape.ini")), QStringLiteral("location"));
        // Asks count first so that a missing key is compared as an empty string and reported with
        // the call, where at() would throw.
        if (c.zone)
            EXPECT_EQ(location.count(QStringLiteral("timezone")) ? location.at(QStringLiteral("timezone")) : QString(),
                      QString::fromLatin1(c.zone))
                << call;
        else
            EXPECT_EQ(location.count(QStringLiteral("timezone")), 0u) << call;
    }

    // With the horizontal the list holds the skyline as it is, the near slope below the horizontal too.
    const QString folder = files.path(QStringLiteral("zero"));
    ASSERT_EQ(Export({daibosatsu, QStringLiteral("--format"), QStringLiteral("stellarium"), QStringLiteral("--output"),
                      folder, QStringLiteral("--fill"), QStringLiteral("zero")})
                  .exitCode,
              0);
    const std::vector<std::pair<double, double>> list = HorizonListOf(folder);
    // Comparing doubles with == works here because the text 194.97658 in the list and the literal
    // parse to the same value.
    const auto slope = std::find_if(list.begin(), list.end(), [](const auto& v) { return v.first == 194.97658; });
    ASSERT_NE(slope, list.end());
    EXPECT_LT(slope->second, -6);
    // The first entry has the smallest azimuth, which in this sample lies before the skyline
    // begins.
    EXPECT_EQ(list.front().second, 0) << "the horizontal where no line is";
}

TEST(ExportCommandBinary, ReplacesALandscapeOfItsOwnAndOneAnEarlierVersionWroteWithoutTheMarker)
{
    TestFiles files;
    const QString folder = files.path(QStringLiteral("takao"));
    const QString marker = folder + QStringLiteral("/.kzpano-landscape");
    // Both samples go to the same folder, so a second call has to replace what the first one
    // wrote.
    auto exportOf = [&](const QString& sample) {
        return Export(
            {sample, QStringLiteral("--format"), QStringLiteral("stellarium"), QStringLiteral("--output"), folder});
    };
    ASSERT_EQ(exportOf(takao).exitCode, 0);
    EXPECT_TRUE(QFileInfo(marker).isFile());
    // The order matters: the folder starts with takao, the first case puts daibosatsu there, and
    // the second removes the marker and goes back to takao.
    const struct {
        const char* what;
        bool withMarker;
    } cases[] = {{"its own", true}, {"an earlier version's", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.withMarker) {
            ASSERT_TRUE(QFile::remove(marker));
        }
        // Picks the sample that is not in the folder yet, so that a run which silently kept the
        // old landscape would be caught by the contents of landscape.ini.
        const CommandRun run = exportOf(c.withMarker ? daibosatsu : takao);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(ContentOf(folder + QStringLiteral("/landscape.ini")).contains(QStringLiteral("daibosatsu")),
                  c.withMarker);
        // After the second case this shows that the replacement wrote the marker anew.
        EXPECT_TRUE(QFileInfo(marker).isFile());
    }
}

// Reads the SVG as XML, matches its circles to table rows by data-number, and finally has an
// outside renderer turn it into an image.
TEST(ExportCommandBinary, SvgCarriesTheTablesValuesAndRenders)
{
    TestFiles files;
    const QString svgPath = files.path(QStringLiteral("takao.svg"));
    const CommandRun run = Export({takao, QStringLiteral("--format"), QStringLiteral("svg"), QStringLiteral("--output"),
                                   svgPath, QStringLiteral("--visibility")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const std::map<int, QHash<QString, QString>> table = TableOf(takao);

    QFile file(svgPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader reader(&file);
    int circles = 0;
    QString title, description;
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement())
            continue;
        if (reader.name() == u"title" && title.isNull())
            title = reader.readElementText();  // the document's own; each point's follows in its circle
        else if (reader.name() == u"desc")
            description = reader.readElementText();
        // readElementText leaves the reader on the closing tag, so after a title or desc the name
        // is still that element's and this check passes it by.
        if (reader.name() != u"circle")
            continue;
        ++circles;
        const QXmlStreamAttributes a = reader.attributes();
        const int number = a.value(QStringLiteral("data-number")).toInt();
        // Stops here on an unknown number, because at() on the next line would throw.
        ASSERT_TRUE(table.count(number)) << number;
        const QHash<QString, QString>& p = table.at(number);
        EXPECT_EQ(a.value(QStringLiteral("data-name")), p[QStringLiteral("name")]);
        EXPECT_EQ(a.value(QStringLiteral("data-elevation-m")), p[QStringLiteral("elevation_m")]);
        EXPECT_EQ(a.value(QStringLiteral("data-azimuth-deg")), p[QStringLiteral("azimuth_deg")]);
        EXPECT_EQ(a.value(QStringLiteral("data-distance-m")), p[QStringLiteral("distance_m")]);
        EXPECT_EQ(a.value(QStringLiteral("data-apparent-height-m")), p[QStringLiteral("apparent_height_m")]);
        EXPECT_EQ(a.value(QStringLiteral("data-verdict")), p[QStringLiteral("verdict")]);
        EXPECT_EQ(a.value(QStringLiteral("data-clearance-m")), p[QStringLiteral("clearance_m")]);
        // The drawing uses the table's plot coordinates divided by 15, so plot_x 150 belongs at cx
        // 10.
        EXPECT_NEAR(a.value(QStringLiteral("cx")).toDouble(), p[QStringLiteral("plot_x")].toDouble() / 15, 1e-6);
        EXPECT_NEAR(a.value(QStringLiteral("cy")).toDouble(), p[QStringLiteral("plot_y")].toDouble() / 15, 1e-6);
    }
    // atEnd() is also true after a parse error, so leaving the loop alone does not show that the
    // document was well formed.
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    EXPECT_EQ(size_t(circles), table.size()) << "every point of the sample is drawn";
    EXPECT_EQ(title, QStringLiteral("高尾山からの眺望（takao-fuji.kzd）"));
    // The description must carry the viewpoint as the file writes it, its height, the refraction
    // coefficient and the margin. No --margin was passed, so 10 m is the default.
    for (const char* part : {"takao-fuji.kzd", "35.37310", "139.14370", "599 m", "気差係数 14.7", "余裕 10 m"})
        EXPECT_TRUE(description.contains(QString::fromUtf8(part))) << part;

    QProcess rsvg;
    rsvg.start(QStringLiteral("rsvg-convert"), {svgPath, QStringLiteral("-o"), files.path(QStringLiteral("t.png"))});
    // False if the program can't be started as well as when it runs longer than a minute.
    ASSERT_TRUE(rsvg.waitForFinished(60000)) << "rsvg-convert (librsvg2-bin, see scripts/install-deps.sh)";
    EXPECT_EQ(rsvg.exitCode(), 0) << rsvg.readAllStandardError().toStdString();
    // A PNG file starts with the byte 0x89 and then "PNG". That byte is not valid UTF-8 and
    // decodes to one replacement character, which mid(1) drops.
    EXPECT_EQ(ContentOf(files.path(QStringLiteral("t.png"))).left(4).mid(1), u"PNG");
}

TEST(ExportCommandBinary, OneFileFormatsGoToStandardOutputAndReadStandardInput)
{
    QFile sample(takao);
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    const QByteArray bytes = sample.readAll();
    const CommandRun fromFile = Export({takao, QStringLiteral("--format"), QStringLiteral("svg")});
    // As FILE, "-" means standard input; as the value of --output it means standard output, the
    // same as leaving the option out.
    const CommandRun fromInput = Export({QStringLiteral("-"), QStringLiteral("--format"), QStringLiteral("svg"),
                                         QStringLiteral("--output"), QStringLiteral("-")},
                                        bytes);
    ASSERT_EQ(fromFile.exitCode, 0);
    ASSERT_EQ(fromInput.exitCode, 0);
    EXPECT_TRUE(fromFile.out.startsWith(QStringLiteral("<?xml")));
    // Compares only what follows the first <desc>, since the title before it names the source.
    // After it the single difference allowed is the file name, which reads "standard input" in
    // Japanese when the data was piped in.
    EXPECT_EQ(fromInput.out.section(QStringLiteral("<desc>"), 1),
              fromFile.out.section(QStringLiteral("<desc>"), 1)
                  .replace(QStringLiteral("takao-fuji.kzd"), QStringLiteral("標準入力")));
}

TEST(ExportCommandBinary, WrongCallsAndBadDataFailWithOneLineAndWriteNothing)
{
    TestFiles files;
    // A point record with a value left out: the call itself is right, but the data can't be
    // exported.
    const QString broken = files.writeKzd(QStringLiteral("broken.kzd"), {QStringLiteral("山 35.1 139.1 10 &000")});
    // An ordinary file standing where a folder is needed. It serves as the landscape folder in one
    // case and as the parent of the SVG in another.
    const QString notAFolder = files.writeBytes(QStringLiteral("plain"), "x");
    ASSERT_TRUE(QDir().mkpath(files.path(QStringLiteral("Documents"))));
    const QString usersFile = files.writeBytes(QStringLiteral("Documents/notes.txt"), "mine");
    const QString svg = QStringLiteral("svg"), csv = QStringLiteral("horizon-csv"), st = QStringLiteral("stellarium");
    const QString format = QStringLiteral("--format"), output = QStringLiteral("--output");
    // Exit code 2 stands for a wrong call, 1 for data that can't be used or a place that can't be
    // written. The message is only a part of the expected text, enough to tell the reasons apart.
    struct Case {
        QStringList arguments;
        int exitCode;
        QString message;
    } cases[] = {
        {{takao}, 2, QStringLiteral("--format を指定して下さい")},
        {{takao, format, QStringLiteral("png")}, 2, QStringLiteral("--format には horizon-csv")},
        {{takao, format, csv, QStringLiteral("--labels"), QStringLiteral("all")},
         2,
         QStringLiteral("--labels は --format svg にだけ")},
        {{takao, format, svg, QStringLiteral("--fill"), QStringLiteral("dip")},
         2,
         QStringLiteral("--fill は --format stellarium にだけ")},
        {{takao, format, svg, QStringLiteral("--step"), QStringLiteral("1")},
         2,
         QStringLiteral("--step は --format horizon-csv か stellarium か ridges-csv にだけ")},
        {{takao, format, csv, QStringLiteral("--visibility")},
         2,
         QStringLiteral("--visibility は --format svg か stellarium にだけ")},
        {{takao, format, csv, QStringLiteral("--step"), QStringLiteral("0")}, 2, QStringLiteral("--step には")},
        {{takao, format, st, output, files.path(QStringLiteral("l")), QStringLiteral("--fill"), QStringLiteral("sea")},
         2,
         QStringLiteral("--fill には")},
        {{takao, format, svg, QStringLiteral("--labels"), QStringLiteral("some")}, 2, QStringLiteral("--labels には")},
        {{takao, format, st, output, files.path(QStringLiteral("l")), QStringLiteral("--timezone"),
          QStringLiteral("Asia/Tokio")},
         2,
         QStringLiteral("--timezone の「Asia/Tokio」はタイムゾーンの名前ではありません")},
        {{takao, format, svg, QStringLiteral("--timezone"), QStringLiteral("Asia/Tokyo")},
         2,
         QStringLiteral("--timezone は --format stellarium にだけ")},
        {{takao, format, svg, QStringLiteral("--margin"), QStringLiteral("5")}, 2, QStringLiteral("--visibility")},
        {{takao, format, st}, 2, QStringLiteral("--output FOLDER")},
        {{takao, format, st, output, QStringLiteral("-")}, 2, QStringLiteral("--output FOLDER")},
        {{format, svg}, 2, QStringLiteral("FILE が指定されていません")},
        {{broken, format, svg}, 1, QStringLiteral("未入力の項目があります")},
        {{files.path(QStringLiteral("missing.kzd")), format, svg},
         1,
         QStringLiteral("データファイルを開けませんでした")},
        {{takao, format, st, output, notAFolder}, 1, QStringLiteral("ディレクトリを作れませんでした")},
        {{takao, format, st, output, files.path(QStringLiteral("Documents"))},
         1,
         QStringLiteral("kzpano が書き出した風景のディレクトリではないため、置き換えませんでした: ")
             + files.path(QStringLiteral("Documents"))},
        {{takao, format, svg, output, notAFolder + QStringLiteral("/x.svg")},
         1,
         QStringLiteral("書き込めませんでした")},
    };
    for (const Case& c : cases) {
        const CommandRun run = Export(c.arguments);
        const std::string call = c.arguments.join(u' ').toStdString();
        EXPECT_EQ(run.exitCode, c.exitCode) << call;
        EXPECT_TRUE(run.out.isEmpty()) << call;
        EXPECT_TRUE(run.err.startsWith(QStringLiteral("kzpano-export: "))) << call;
        EXPECT_TRUE(run.err.contains(c.message)) << call << ": " << run.err.toStdString();
        // A wrong call prints two lines, the other failures one.
        EXPECT_EQ(run.err.count(u'\n'), c.exitCode == 2 ? 2 : 1) << call;
    }
    EXPECT_EQ(ContentOf(notAFolder), u"x") << "a failed export leaves the file as it was";
    // Hidden entries are listed too, because the landscape marker's name begins with a dot and
    // would otherwise go unseen if the refused export had left it there.
    EXPECT_EQ(
        QDir(files.path(QStringLiteral("Documents"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList{QStringLiteral("notes.txt")})
        << "a folder that is not a landscape is left untouched";
    EXPECT_EQ(ContentOf(usersFile), u"mine");
}

// Help has to succeed without FILE or --format, although both are required in a real export.
TEST(ExportCommand, HelpNamesEveryFormatAndOption)
{
    const CommandRun run = RunInProcess(Command::RunExportCommand, {QStringLiteral("--help")});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.out.startsWith(QStringLiteral("usage: kzpano-export FILE --format")));
    for (const char* word : {"horizon-csv", "stellarium", "svg", "--output", "--viewpoint", "--step", "--fill",
                             "--timezone", "--labels", "--visibility", "--margin"})
        EXPECT_TRUE(run.out.contains(QString::fromLatin1(word))) << word;
}

}  // namespace
