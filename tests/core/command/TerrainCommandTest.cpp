/*
 * Runs the table, export, align and data-check commands with a terrain model over made-up ground,
 * so that the expected distances, angles and verdicts can be worked out by hand. The fixture
 * writes a small scene file and a GeoTIFF holding one ridge; the tests built on it pass those
 * paths as command arguments and then look at the exit code, the output, the error text or the
 * files written. Commands run in this process on string buffers, except where standard error has
 * to be a real terminal or pipe. The last test stops at option parsing and opens no model.
 */
#include "command/AlignCommand.h"
#include "command/ExportCommand.h"
#include "command/LintCommand.h"
#include "command/TableCommand.h"
#include "command/TerrainOptions.h"

#include "CommandTesting.h"
#include "TestFiles.h"
#include "terrain/TerrainTesting.h"

#include "QStringPrinter.h"
#include "terrain/Datum.h"

#include <QBuffer>
#include <QFile>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <thread>

#ifdef Q_OS_UNIX
#include <pty.h>
#include <termios.h>
#include <unistd.h>
#endif

namespace {

// The eye at 35.5°, 139.5° and 100 m on a plain at 0 m; a ridge of 600 m along the meridian
// 10 km east, 1 km wide each side. Two targets 20 km east: one of 500 m that the ridge
// hides, one of 2000 m above it; and one far outside the model.
constexpr double eyeLatitude_deg = 35.5;
// The scene's first line writes the same eye as 35.30000 139.30000, that is degrees, then minutes
// and seconds: 35°30′ is 35.5°. Change one and the other must follow, since the model and the
// expected values are built from these constants.
constexpr double eyeLongitude_deg = 139.5;
constexpr double ridgeDistance_m = 10000;
constexpr double ridgeHeight_m = 600;

const QStringList sceneLines = {
    QStringLiteral("視点 35.30000 139.30000 100 X"),
    QStringLiteral("低い山 35.30000 139.43142 500 &000"),
    QStringLiteral("高い山 35.30300 139.43142 2000 &001"),
    QStringLiteral("遠い山 36.30000 139.30000 1000 &002"),
};

// Holds the scene and its model for the tests below. googletest builds a new fixture and calls
// SetUp for each test, so no test sees files changed by another.
class TerrainCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        data = files.writeKzd(QStringLiteral("scene.kzd"), sceneLines);
        model = files.path(QStringLiteral("ridge.tif"));
        // A degree of longitude shrinks with the cosine of the latitude: at 35.5° it is about 90
        // 630 m, which puts the ridge 0.1103° east of the eye. The one factor serves all rows, so
        // the ridge follows a meridian.
        const double metresPerDegreeEast = 111320 * std::cos(eyeLatitude_deg * M_PI / 180);
        // The grid starts at its north-west corner, 0.1° north and 0.02° west of the eye, with 560
        // columns and 400 rows of 0.0005°. It reaches east to 139.76° and south to 35.4°, so it
        // covers the eye and both targets at 20 km, but not the one at 36.5° north.
        WriteGeographicTiff(model, {eyeLatitude_deg + 0.1, eyeLongitude_deg - 0.02, 0.0005, 560, 400},
                            [=](double, double lon) -> std::optional<double> {
                                const double x = (lon - eyeLongitude_deg) * metresPerDegreeEast;
                                // A tent-shaped profile: 600 m at x = 10 000, 300 m at 9 500 and 0
                                // at 9 000. Further out the product turns negative, at 8 000 it is
                                // −600, and the maximum keeps the plain at 0.
                                return std::max(0.0, ridgeHeight_m * (1 - std::fabs(x - ridgeDistance_m) / 1000));
                            });
    }

    TestFiles files;
    // The paths of the scene and of the model, set in SetUp and given to the commands as they
    // stand.
    QString data;
    QString model;
};

// The columns of a CSV row by the header's names.
QHash<QString, QString> Columns(const QString& header, const QString& row)
{
    // Splitting at bare commas is enough because the names in the scene hold neither commas nor
    // quotes.
    QHash<QString, QString> columns;
    const QStringList names = header.split(u',');
    const QStringList values = row.split(u',');
    // Stops at the shorter of the two lists, so a short row leaves its last columns out. Looking
    // up a column that is absent gives an empty string, just like an empty cell.
    for (qsizetype i = 0; i < names.size() && i < values.size(); ++i)
        columns.insert(names[i], values[i]);
    return columns;
}

TEST_F(TerrainCommands, TableGivesTheModelsElevationAndTheTerrainAsAnOccluder)
{
    const CommandRun run = RunInProcess(Command::RunTableCommand,
                                        {data, QStringLiteral("--visibility"), QStringLiteral("--terrain"), model});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList rows = CsvRows(run.out);
    // One header and three targets; the viewpoint gets no row. It has to be an ASSERT, because the
    // rows are indexed right after it.
    ASSERT_EQ(rows.size(), 4);
    // Also guards the check on the far target further down: without this column in the header, the
    // lookup there would give an empty string and pass for the wrong reason.
    EXPECT_TRUE(rows[0].endsWith(QStringLiteral(",verdict_k017,terrain_elevation_m")));
    const auto low = Columns(rows[0], rows[1]);
    const auto high = Columns(rows[0], rows[2]);
    const auto far = Columns(rows[0], rows[3]);
    EXPECT_EQ(low[QStringLiteral("verdict")], QStringLiteral("hidden"));
    EXPECT_EQ(low[QStringLiteral("occluder")], QStringLiteral("terrain"));
    // A cell is about 45 m wide, so the highest sample may lie a little off the true crest; 60 m
    // leaves room for that.
    EXPECT_NEAR(low[QStringLiteral("occluder_distance_m")].toDouble(), ridgeDistance_m, 60);
    // c = (g_t − g_m)·1000·d_m with the ridge's crest for g_m.
    const double d_km = low[QStringLiteral("distance_m")].toDouble() / 1000;
    // Slope from the eye to the target's top: 500 − 100 m, less d²/14.7 with d in km. At 20 km
    // that is 400 − 27.2 = 372.8 m over 20 000 m, or 0.0186.
    const double gt = (500 - 100 - d_km * d_km / 14.7) / (1000 * d_km);
    // The same for the crest at 10 km: 600 − 100 − 6.8 = 493.2 m over 10 000 m, or 0.0493. It is
    // steeper than the slope to the target, hence hidden.
    const double gm = (ridgeHeight_m - 100 - 10.0 * 10.0 / 14.7) / (1000 * 10.0);
    // The difference of the slopes, −0.0307, taken at the ridge's distance gives about −307 m: the
    // sight line passes that far below the crest. A negative clearance goes with the verdict
    // hidden.
    EXPECT_NEAR(low[QStringLiteral("clearance_m")].toDouble(), (gt - gm) * ridgeDistance_m, 20);
    EXPECT_EQ(low[QStringLiteral("verdict_k010")], QStringLiteral("hidden"));
    EXPECT_NEAR(low[QStringLiteral("terrain_elevation_m")].toDouble(), 0, 1e-6);
    EXPECT_EQ(high[QStringLiteral("verdict")], QStringLiteral("visible"));
    // A visible target names an occluder too, the one that comes nearest to hiding it. Here the
    // slope is about 0.0936, which clears the crest by some 440 m, well over the 300 m asked for
    // below.
    EXPECT_EQ(high[QStringLiteral("occluder")], QStringLiteral("terrain"));
    EXPECT_GT(high[QStringLiteral("clearance_m")].toDouble(), 300);
    EXPECT_EQ(far[QStringLiteral("terrain_elevation_m")], QString()) << "outside the model";

    // Without --visibility the elevation column alone follows the table.
    const CommandRun plain = RunInProcess(Command::RunTableCommand, {data, QStringLiteral("--terrain"), model});
    ASSERT_EQ(plain.exitCode, 0);
    EXPECT_TRUE(CsvRows(plain.out)[0].endsWith(QStringLiteral(",plot_y,terrain_elevation_m")));
}

// With the eye at 1100 m the slope to the low target is (500 − 1100 − 27.2) / 20 000 = −0.0314 and
// to the crest (600 − 1100 − 6.8) / 10 000 = −0.0507. The target now lies above the crest's line
// by about 190 m at the ridge.
TEST_F(TerrainCommands, EyeHeightRaisesTheTerrainSightsOnly)
{
    // 1000 m more lifts the eye well over the ridge: the low target comes into view.
    const CommandRun run = RunInProcess(Command::RunTableCommand,
                                        {data, QStringLiteral("--visibility"), QStringLiteral("--terrain"), model,
                                         QStringLiteral("--eye-height"), QStringLiteral("1000")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList rows = CsvRows(run.out);
    EXPECT_EQ(Columns(rows[0], rows[1])[QStringLiteral("verdict")], QStringLiteral("visible"));
    // Compared as text with a run that has no terrain options at all: the added height must not
    // reach the table's own apparent height, not even in its last digit.
    EXPECT_EQ(
        Columns(rows[0], rows[1])[QStringLiteral("apparent_height_m")],
        Columns(rows[0],
                CsvRows(RunInProcess(Command::RunTableCommand, {data}).out)[1])[QStringLiteral("apparent_height_m")]);
}

TEST_F(TerrainCommands, ExportsCarryTheTerrain)
{
    // A step of 1° puts a row at a whole azimuth, which the loop below finds by its text "90".
    const CommandRun horizon
        = RunInProcess(Command::RunExportCommand,
                       {data, QStringLiteral("--format"), QStringLiteral("horizon-csv"), QStringLiteral("--terrain"),
                        model, QStringLiteral("--step"), QStringLiteral("1")});
    ASSERT_EQ(horizon.exitCode, 0) << horizon.err.toStdString();
    // The header and 360 azimuths make 361 rows at least; directions without a row would show up
    // as a lower count.
    const QStringList rows = CsvRows(horizon.out);
    // Every step of the full circle reaches the model.
    EXPECT_GE(rows.size(), 361);
    // Set when the row due east is met. Without it the checks inside the loop would pass unseen if
    // no row had azimuth 90.
    bool sawRidge = false;
    for (const QString& row : rows.mid(1)) {
        const QStringList f = row.split(u',');
        if (f[0] == u"90") {
            EXPECT_EQ(f[3], QStringLiteral("terrain"));
            EXPECT_NEAR(f[2].toDouble(), ridgeDistance_m, 60);
            sawRidge = true;
        }
    }
    EXPECT_TRUE(sawRidge);

    const CommandRun ridges = RunInProcess(
        Command::RunExportCommand,
        {data, QStringLiteral("--format"), QStringLiteral("ridges-csv"), QStringLiteral("--terrain"), model});
    ASSERT_EQ(ridges.exitCode, 0) << ridges.err.toStdString();
    const QStringList ridgeRows = CsvRows(ridges.out);
    // The header and at least five points of ridge lines. The first row is then compared in full,
    // so a column renamed, moved or added fails here.
    ASSERT_GT(ridgeRows.size(), 5);
    EXPECT_EQ(ridgeRows[0],
              QStringLiteral("line,azimuth_deg,elevation_deg,distance_m,latitude_deg,longitude_deg,elevation_m"));

    // The landscape's horizon is the ridge where no line is: at 90° its crest, some 2.8° up.
    const QString landscape = files.path(QStringLiteral("landscape"));
    // This format writes a folder instead of standard output, so the result is read back from the
    // file horizon.txt in it.
    const CommandRun stellarium
        = RunInProcess(Command::RunExportCommand,
                       {data, QStringLiteral("--format"), QStringLiteral("stellarium"), QStringLiteral("--output"),
                        landscape, QStringLiteral("--terrain"), model});
    ASSERT_EQ(stellarium.exitCode, 0) << stellarium.err.toStdString();
    QFile horizonFile(landscape + QStringLiteral("/horizon.txt"));
    ASSERT_TRUE(horizonFile.open(QIODevice::ReadOnly));
    const double d_km = ridgeDistance_m / 1000;
    // The crest's slope from the eye, 493.2 / 10 000, as an angle: about 2.82°.
    const double ridge_deg = std::atan((ridgeHeight_m - 100 - d_km * d_km / 14.7) / ridgeDistance_m) * 180 / M_PI;
    bool sawEast = false;
    for (const QString& line : QString::fromUtf8(horizonFile.readAll()).split(u'\n')) {
        // Only lines of exactly two fields count as an azimuth and a height, so other lines in the
        // file are passed over. simplified() folds runs of blanks into one, without which the
        // split would give empty fields.
        const QStringList c = line.simplified().split(u' ');
        if (c.size() == 2 && c[0].toDouble() == 90) {
            // The cells cut the sharp crest by up to half a 45 m cell of its 0.6 slope: 14 m, 0.08°.
            EXPECT_NEAR(c[1].toDouble(), ridge_deg, 0.1);
            sawEast = true;
        }
    }
    EXPECT_TRUE(sawEast);

    const CommandRun svg
        = RunInProcess(Command::RunExportCommand,
                       {data, QStringLiteral("--format"), QStringLiteral("svg"), QStringLiteral("--terrain"), model});
    ASSERT_EQ(svg.exitCode, 0) << svg.err.toStdString();
    // Two separate classes are looked for: ordinary terrain lines and the one that forms the
    // skyline. The first text, with its closing quote, does not match the second.
    EXPECT_TRUE(svg.out.contains(QStringLiteral("class=\"terrain\"")));
    EXPECT_TRUE(svg.out.contains(QStringLiteral("class=\"terrain skyline\"")));
}

TEST_F(TerrainCommands, DataCheckComparesTheTypedElevationsWithTheModel)
{
    // Findings about elevations are no failure: the exit code stays 0 although warnings are
    // printed.
    const CommandRun run = RunInProcess(Command::RunLintCommand, {data, QStringLiteral("--terrain"), model});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    // Finds the first output line with the given code at its end and the given file line between
    // colons. With none it returns an empty string, in which the searches below find nothing, so a
    // missing finding fails the test.
    auto finding = [&](const QString& code, int line) {
        for (const QString& l : lines)
            if (l.endsWith(u'[' + code + u']') && l.contains(QStringLiteral(":%1:").arg(line)))
                return l;
        return QString();
    };
    // The low target is typed as 500 m where the model has the flat plain, and so is the high one
    // with 2000 m. The far target cannot be compared and gets a note with another code instead of
    // a warning.
    EXPECT_TRUE(finding(QStringLiteral("KZ140"), 2).contains(QStringLiteral("500 m は地形モデルの 0.0 m と")))
        << run.out.toStdString();
    EXPECT_TRUE(finding(QStringLiteral("KZ140"), 3).contains(QStringLiteral("warning")));
    EXPECT_TRUE(
        finding(QStringLiteral("KZ141"), 4).contains(QStringLiteral("note: 点 2「遠い山」は地形モデルの範囲外です")));
}

TEST(TerrainDataCheck, SuggestsTheTokyoDatumOnlyWhereTheShiftedPositionMatches)
{
    TestFiles files;
    // Ground rising half a metre per metre northwards: the datum's shift of some 300 m north
    // changes it by far more than the allowance of max(30 m, 3 %).
    constexpr double metresPerDegreeNorth = 111320;
    // The height depends on the latitude alone: 1000 m at 35.5° and, at 35°32′, 1000 + 0.0333 ·
    // 111 320 / 2, about 2855 m. The east part of the datum shift therefore has no effect.
    const Ground slope = [](double lat, double) -> std::optional<double> {
        return 1000 + (lat - 35.5) * metresPerDegreeNorth / 2;
    };
    const QString model = files.path(QStringLiteral("slope.tif"));
    // Covers about 35.4° to 35.7° north and 139.45° to 139.70° east, so the point lies well inside
    // both before and after the shift.
    WriteGeographicTiff(model, {35.7, 139.45, 0.001, 250, 300}, slope);
    // 35°32′, 139°36′.
    const double latitude_deg = 35 + 32.0 / 60;
    const double longitude_deg = 139.6;
    // The typed position is read as if it were on the Tokyo datum and moved to the newer one. The
    // result is optional and must be there before the next lines use it.
    const std::optional<LatitudeLongitude> moved = TokyoToJgd2011(latitude_deg, longitude_deg);
    ASSERT_TRUE(moved);
    const double asTyped_m = *slope(latitude_deg, longitude_deg);
    const double shifted_m = *slope(moved->latitude_deg, moved->longitude_deg);
    // Checks the scene itself: 3 % of 2855 m is about 86 m, so the two heights must differ by more
    // than that for the cases to be told apart.
    ASSERT_GT(std::fabs(shifted_m - asTyped_m), 100);
    // The third height lies as far below the typed position's ground as the shifted ground lies
    // above it. It misses the one by the full difference and the other by twice that, so a warning
    // is due but no hint at the datum.
    const struct {
        const char* name;
        double elevation_m;
        bool warned;
        bool suggested;
    } cases[] = {
        {"matches as typed", asTyped_m, false, false},
        {"matches after the shift", shifted_m, true, true},
        {"matches neither", 2 * asTyped_m - shifted_m, true, false},
    };
    // One point a case, all at the same place, on lines 2, 3, 4.
    QStringList lines{QStringLiteral("視点 35.30000 139.30000 100 X")};
    for (size_t c = 0; c < std::size(cases); ++c)
        lines << QStringLiteral("山%1 35.32000 139.36000 %2 &%3")
                     .arg(QString::number(c), QString::number(std::lround(cases[c].elevation_m)),
                          QString::number(c).rightJustified(3, u'0'));
    const QString data = files.writeKzd(QStringLiteral("datum.kzd"), lines);
    const CommandRun run = RunInProcess(Command::RunLintCommand, {data, QStringLiteral("--terrain"), model});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList found = run.out.split(u'\n', Qt::SkipEmptyParts);
    for (size_t c = 0; c < std::size(cases); ++c) {
        // Stays empty when the line has no KZ140 finding, which is what the first case expects;
        // the two searches for the hint then give false as well. Filtering by code keeps other
        // findings on these lines out of the comparison.
        QString finding;
        for (const QString& l : found)
            if (l.endsWith(QStringLiteral("[KZ140]")) && l.contains(QStringLiteral(":%1:").arg(c + 2)))
                finding = l;
        EXPECT_EQ(!finding.isEmpty(), cases[c].warned) << cases[c].name << ": " << run.out.toStdString();
        EXPECT_EQ(finding.contains(QStringLiteral("旧日本測地系の座標なら")), cases[c].suggested)
            << cases[c].name << ": " << finding.toStdString();
        EXPECT_EQ(finding.contains(QStringLiteral("（--datum tokyo）")), cases[c].suggested) << cases[c].name;
    }
}

#ifdef Q_OS_UNIX
// What a command writes on standard error when that is a terminal (a pseudo-terminal, raw, so
// that nothing is translated) or a pipe; drained while it runs, so that it never waits on a full buffer.
QByteArray StandardErrorOf(Command::CommandFunction command, const QStringList& arguments, bool terminal)
{
    int reading = -1;
    int writing = -1;
    if (terminal) {
        // The master end is read and the slave end is handed to the command, which therefore sees
        // a terminal. A failure text returned from here or from the pipe branch matches none of
        // the caller's expectations, so the test fails instead of passing silently.
        if (openpty(&reading, &writing, nullptr, nullptr, nullptr) != 0)
            return "openpty failed";
        termios raw{};
        tcgetattr(writing, &raw);
        // Raw mode switches off output processing. Otherwise the terminal would turn a line feed
        // into a carriage return and a line feed, and the bytes read would not be those written.
        cfmakeraw(&raw);
        tcsetattr(writing, TCSANOW, &raw);
    } else {
        std::array<int, 2> ends{};
        if (pipe(ends.data()) != 0)
            return "pipe failed";
        reading = ends[0];
        writing = ends[1];
    }
    QByteArray bytes;
    // Started before the command runs. From here until the join, bytes belongs to this thread
    // alone; the caller must not touch it earlier.
    std::thread drain([&] {
        std::array<char, 4096> buffer{};
        ssize_t n = 0;
        // A terminal's reading end says EIO once the other end is closed, a pipe's end of file.
        while ((n = read(reading, buffer.data(), buffer.size())) > 0)
            bytes.append(buffer.data(), qsizetype(n));
    });
    {
        QBuffer in;
        QBuffer out;
        QFile err;
        in.open(QIODevice::ReadOnly);
        out.open(QIODevice::WriteOnly);
        // Unbuffered, so each progress write reaches the descriptor at once. A QFile opened on a
        // descriptor leaves it open when it is destroyed, which is why writing is closed by hand
        // below.
        err.open(writing, QIODevice::WriteOnly | QIODevice::Unbuffered);
        Command::Streams streams{in, out, err};
        // An EXPECT lets the function go on after a wrong exit code. Leaving early would destroy a
        // thread that has not been joined, and that ends the whole process.
        EXPECT_EQ(command(arguments, streams), 0);
    }
    // The order matters. Closing the writing end is what ends the thread's read loop, so joining
    // first would wait for ever; the reading end may go only after the join, as the thread still
    // reads from it.
    close(writing);
    drain.join();
    close(reading);
    return bytes;
}

TEST_F(TerrainCommands, ProgressIsOneRewrittenLineOnATerminalAndNothingOnAPipe)
{
    const QStringList arguments
        = {data, QStringLiteral("--format"), QStringLiteral("horizon-csv"), QStringLiteral("--terrain"), model};
    const QByteArray onTerminal = StandardErrorOf(Command::RunExportCommand, arguments, true);
    const QByteArray line = QStringLiteral("\r地形を計算しています… ").toUtf8();
    // Two or more copies of the text, each led by a carriage return, show that the line is written
    // again in place and not just once.
    EXPECT_GE(onTerminal.count(line), 2) << onTerminal.toStdString();
    // Meaningful only because the terminal is raw and passes line feeds through unchanged.
    EXPECT_FALSE(onTerminal.contains('\n'));
    // The line is wiped at the end, so that what follows starts on a clean line.
    EXPECT_TRUE(onTerminal.endsWith("\r\033[K"));
    EXPECT_EQ(StandardErrorOf(Command::RunExportCommand, arguments, false), QByteArray());
}
#endif

TEST_F(TerrainCommands, ViewpointBelowTheGroundIsWarnedOf)
{
    // The viewpoint is typed as 100 m where the model's ground is at about 600 m, so the eye would
    // be some 500 m under the surface.
    const QString below = files.writeKzd(
        QStringLiteral("below.kzd"),
        {QStringLiteral("尾根 35.30000 139.36371 100 X"), QStringLiteral("高い山 35.30300 139.43142 2000 &001")});
    // 139°36′37.1″ is 10 km east of the scene's eye, on the ridge's crest at 600 m.
    const CommandRun run = RunInProcess(Command::RunTableCommand, {below, QStringLiteral("--terrain"), model});
    // The mismatch is only a warning: the table is still made, and the text goes to standard
    // error.
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.err.startsWith(QStringLiteral("kzpano-table: 眺望位置が地形モデルの地表（")))
        << run.err.toStdString();
}

TEST_F(TerrainCommands, BadTerrainInputsFailWithOneLineAndNothingWritten)
{
    const QString noCrs = files.path(QStringLiteral("nocrs.tif"));
    WriteTiffWithoutCrs(noCrs);
    const QString noDem = files.path(QStringLiteral("nodem.zip"));
    AddToZip(noDem, QStringLiteral("readme.txt"), "no model here");
    const QString elsewhere = files.path(QStringLiteral("elsewhere.tif"));
    // A sound model, 0.1° wide and high at 40° north, far from the eye at 35.5°. Opening it works,
    // and only the position of the viewpoint fails.
    WriteGeographicTiff(elsewhere, {40, 140, 0.01, 10, 10}, [](double, double) { return 5.0; });
    const QString missing = files.path(QStringLiteral("missing.tif"));
    // Exit code 1 stands for input that cannot be used, such as a missing file or a viewpoint
    // outside the model, and 2 for arguments that are wrong in themselves.
    const struct {
        const char* name;
        QStringList arguments;
        int exitCode;
        QString message;
    } cases[] = {
        {"missing model",
         {QStringLiteral("--terrain"), missing},
         1,
         QStringLiteral("地形モデル「%1」を開けませんでした").arg(missing)},
        {"no CRS",
         {QStringLiteral("--terrain"), noCrs},
         1,
         QStringLiteral("地形モデル「%1」に座標参照系がないため、位置を求められません").arg(noCrs)},
        {"zip without a DEM",
         {QStringLiteral("--terrain"), noDem},
         1,
         QStringLiteral("「%1」の中に数値標高モデルがありません").arg(noDem)},
        {"viewpoint outside",
         {QStringLiteral("--terrain"), elsewhere},
         1,
         QStringLiteral("眺望位置が地形モデルの範囲外です")},
        {"other datum",
         {QStringLiteral("--terrain"), model, QStringLiteral("--datum"), QStringLiteral("kyoto")},
         2,
         QStringLiteral("--datum には tokyo を指定して下さい: kyoto")},
        {"eye height without a model",
         {QStringLiteral("--eye-height"), QStringLiteral("2")},
         2,
         QStringLiteral("--eye-height は --terrain と一緒に指定して下さい")},
        {"negative eye height",
         {QStringLiteral("--terrain"), model, QStringLiteral("--eye-height"), QStringLiteral("-1")},
         2,
         QStringLiteral("--eye-height には 0～10000 の高さ (m) を指定して下さい")},
    };
    for (const auto& c : cases) {
        // The same cases go through all three commands, so the wording and exit codes of the
        // terrain options must agree among them.
        for (const Command::CommandFunction command :
             {Command::RunTableCommand, Command::RunExportCommand, Command::RunAlignCommand}) {
            QStringList arguments = QStringList{data} + c.arguments;
            // Options that these commands need besides the data file. They are supplied so that
            // the case's own fault is the one reported.
            if (command == Command::RunExportCommand)
                arguments << QStringLiteral("--format") << QStringLiteral("horizon-csv");
            if (command == Command::RunAlignCommand)
                arguments << QStringLiteral("--target") << QStringLiteral("1") << QStringLiteral("--year")
                          << QStringLiteral("2026");
            const CommandRun run = RunInProcess(command, arguments);
            EXPECT_EQ(run.exitCode, c.exitCode) << c.name;
            EXPECT_TRUE(run.out.isEmpty()) << c.name;
            // Only the first line is compared, and only its end, as the start differs with the
            // command's name. More text may follow it.
            EXPECT_TRUE(run.err.section(u'\n', 0, 0).endsWith(c.message)) << c.name << ": " << run.err.toStdString();
        }
    }
    // Asked of one format only, so it stands outside the loop: ridge lines come from the model
    // alone, and without one the arguments are incomplete.
    const CommandRun ridgesAlone
        = RunInProcess(Command::RunExportCommand, {data, QStringLiteral("--format"), QStringLiteral("ridges-csv")});
    EXPECT_EQ(ridgesAlone.exitCode, 2);
    EXPECT_TRUE(
        ridgesAlone.err.startsWith(QStringLiteral("kzpano-export: ridges-csv には --terrain を指定して下さい")));
}

TEST(TerrainOptions, TerrainIsRepeatableAndKeepsItsOrder)
{
    // A positional argument stands between the two options, so the paths must be gathered across
    // it and it must not end up among them.
    const auto parsed = Command::ParseArguments({QStringLiteral("--terrain"), QStringLiteral("a.tif"),
                                                 QStringLiteral("f"), QStringLiteral("--terrain"), QStringLiteral("b")},
                                                Command::TerrainOptionRules());
    ASSERT_TRUE(std::holds_alternative<Command::ParsedArguments>(parsed));
    const auto options = Command::TerrainOptionsOf(std::get<Command::ParsedArguments>(parsed));
    ASSERT_TRUE(std::holds_alternative<std::optional<Command::TerrainOptions>>(options));
    // Two layers: the variant tells parsed options from a failure, and the optional inside tells
    // whether terrain options were given at all. Both are checked before the paths are read.
    const auto& given = std::get<std::optional<Command::TerrainOptions>>(options);
    ASSERT_TRUE(given);
    EXPECT_EQ(given->paths, (QStringList{QStringLiteral("a.tif"), QStringLiteral("b")}));
}

}  // namespace
