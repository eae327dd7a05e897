/*
 * Runs the kzpano-align command and checks its exit code, its CSV on standard output and its
 * messages on the error stream. The AlignCommandBinary tests run the program by name, the others
 * call RunAlignCommand through a local wrapper. Output rows are split into fields and read by
 * column index. Sun positions and the season of hits are held against published values; the rest
 * covers searches by date, single moments with --at and the ways a call is refused. Most calls
 * read the takao-fuji sample, with point 6 as the target.
 */
#include "command/AlignCommand.h"

#include "CommandTesting.h"
#include "TestFiles.h"

#include "QStringPrinter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

const QString align = QStringLiteral("kzpano-align");
const QString takao = QStringLiteral(KZPANO_SAMPLES_DIR "/takao-fuji.kzd");
// Twelve columns, which the tests below address by position: 3 is the event, 4 and 6 the azimuths
// of body and target, 7 the target's altitude, 10 the hit and 11 the lit fraction. A column
// inserted in between shifts the later ones.
const QString header = QStringLiteral("date,time,body,event,body_azimuth_deg,body_altitude_deg,target_azimuth_deg,"
                                      "target_altitude_deg,offset_arcmin,semidiameter_arcmin,hit,illuminated_fraction");

// Binds the align command, so that a test passes only arguments and, where it matters, standard
// input. The leading :: picks the global helper that takes the command as its first argument.
CommandRun RunInProcess(const QStringList& arguments, const QByteArray& input = QByteArray())
{
    return ::RunInProcess(Command::RunAlignCommand, arguments, input);
}

// Drops the header row and splits the others at every comma. Empty fields are kept, so a row of
// the sun still has its twelfth field, an empty one. Output with nothing but a header gives an
// empty list.
QList<QStringList> Fields(const QString& csv)
{
    QList<QStringList> rows;
    for (const QString& row : CsvRows(csv).mid(1))
        rows << row.split(u',');
    return rows;
}

TEST(AlignCommandBinary, AtAgreesWithTheSolarPositionAlgorithmsTestCase)
{
    // NREL's test case: 2003-10-17 12:30:30 at UTC−7 in Golden, Colorado,
    // 820 hPa and 11 °C: topocentric zenith 50.11162°, azimuth 194.34024°.
    const CommandRun run = RunBinary(
        align,
        {QStringLiteral("--at"), QStringLiteral("2003-10-17T12:30:30-07:00"), QStringLiteral("--site"),
         QStringLiteral("39.742476"), QStringLiteral("-105.1786"), QStringLiteral("1830.14"),
         QStringLiteral("--pressure"), QStringLiteral("820"), QStringLiteral("--temperature"), QStringLiteral("11")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    const QStringList rows = CsvRows(run.out);
    // Without --body both bodies are listed, the sun first: a header and two rows.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0], QStringLiteral("body,azimuth_deg,altitude_deg,distance_km,semidiameter_arcmin"));
    const QStringList sun = rows[1].split(u',');
    ASSERT_EQ(sun.size(), 5);
    EXPECT_EQ(sun[0], QStringLiteral("sun"));
    EXPECT_NEAR(sun[1].toDouble(), 194.34024, 0.002);
    // The command prints the altitude and the test case gives the zenith angle, so 90° − 50.11162°
    // = 39.88838° is expected. Refraction lifts the sun by about 0.016° at this height, eight
    // times the tolerance, which is why the call states pressure and temperature.
    EXPECT_NEAR(90 - sun[2].toDouble(), 50.11162, 0.002);
    EXPECT_TRUE(rows[2].startsWith(QStringLiteral("moon,")));
}

TEST(AlignCommandBinary, DiamondFujiFromTakaoFallsInThePublishedSeason)
{
    // Published: the setting sun on the summit of Fuji from Takao about 20 to
    // 24 December, around 16:00 to 16:15 JST.
    const CommandRun run = RunBinary(align,
                                     {takao, QStringLiteral("--target"), QStringLiteral("6"), QStringLiteral("--year"),
                                      QStringLiteral("2026"), QStringLiteral("--body"), QStringLiteral("sun")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    ASSERT_EQ(CsvRows(run.out).front(), header);
    QList<QDate> hitDays;
    for (const QStringList& row : Fields(run.out)) {
        // Ends the test before a shorter row is read past its end.
        ASSERT_EQ(row.size(), 12);
        EXPECT_EQ(row[2], QStringLiteral("sun"));
        EXPECT_EQ(row[3], QStringLiteral("set")) << "Fuji lies to the west-south-west: no sunrise there";
        EXPECT_EQ(row[11], QString()) << "no lit fraction for the sun";
        // Holds for misses as well: a row is listed only where the body passes within a degree of
        // the target's azimuth.
        EXPECT_LE(std::fabs(row[4].toDouble() - row[6].toDouble()), 1);
        // The search also lists days on which the sun passes beside the summit; only the hits are
        // held to the published dates and times.
        if (row[10] != u"yes")
            continue;
        const QDate day = QDate::fromString(row[0], Qt::ISODate);
        hitDays << day;
        EXPECT_GE(day, QDate(2026, 12, 19)) << "about 20 December";
        EXPECT_LE(day, QDate(2026, 12, 25)) << "about 24 December";
        // Compared as text, which orders times correctly because hours, minutes and seconds have a
        // fixed width with leading zeros.
        EXPECT_GE(row[1], QStringLiteral("16:00:00"));
        EXPECT_LE(row[1], QStringLiteral("16:15:00"));
    }
    // Also fails when there is no hit at all, which the checks inside the loop would let pass.
    EXPECT_TRUE(hitDays.contains(QDate(2026, 12, 21)) && hitDays.contains(QDate(2026, 12, 22)))
        << "the days around the solstice, when the set point turns back";
}

TEST(AlignCommand, MoonRowsCarryTheLitFractionAndTheTargetOfTheFile)
{
    // The target is written 006 here and must mean the same point as 6. The range holds 61 days,
    // and the moon's setting point swings south and back in about 27, so it passes Fuji more than
    // once.
    const CommandRun run = RunInProcess({takao, QStringLiteral("--target"), QStringLiteral("006"),
                                         QStringLiteral("--from"), QStringLiteral("2026-03-01"), QStringLiteral("--to"),
                                         QStringLiteral("2026-04-30"), QStringLiteral("--body"), QStringLiteral("moon"),
                                         QStringLiteral("--event"), QStringLiteral("set")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QList<QStringList> rows = Fields(run.out);
    // Without a row the loop below would check nothing.
    ASSERT_FALSE(rows.isEmpty());
    for (const QStringList& row : rows) {
        EXPECT_EQ(row[2], QStringLiteral("moon"));
        EXPECT_EQ(row[3], QStringLiteral("set"));
        // 剣ヶ峰 from 高尾山: 238.05° and 3.07° (its sight slope with R = 14.7).
        EXPECT_EQ(row[6], QStringLiteral("238.0549"));
        EXPECT_EQ(row[7], QStringLiteral("3.0749"));
        // Only the range is checked; for the sun the same column stays empty.
        const double fraction = row[11].toDouble();
        EXPECT_TRUE(fraction >= 0 && fraction <= 1) << row[11].toStdString();
    }
}

TEST(AlignCommand, AtWithAViewpointReadsNoFile)
{
    const QStringList at = {QStringLiteral("--at"), QStringLiteral("2026-12-21T16:12:16"), QStringLiteral("--body"),
                            QStringLiteral("sun")};
    const CommandRun fromFile = RunInProcess(QStringList{takao} + at);
    // The dash names standard input, and the text given there could not be read as a draw, so
    // success shows that it was not needed. The coordinates and the 599 m are those of the
    // sample's viewpoint, so both outputs must be equal to the last character.
    const CommandRun given
        = RunInProcess(QStringList{QStringLiteral("-"), QStringLiteral("--viewpoint"), QStringLiteral("35.37310"),
                                   QStringLiteral("139.14370"), QStringLiteral("599")}
                           + at,
                       "not a data file");
    ASSERT_EQ(fromFile.exitCode, 0) << fromFile.err.toStdString();
    ASSERT_EQ(given.exitCode, 0) << given.err.toStdString();
    EXPECT_EQ(given.out, fromFile.out);
    // Without an offset the time is in the --tz zone: the sun is on the summit's elevation angle then.
    const QStringList sun = CsvRows(fromFile.out)[1].split(u',');
    // 3.0749° is the target altitude that the search prints for point 6. Read as UTC, the same
    // time would be 01:12 of the next day in Japan, with the sun far below the horizon.
    EXPECT_NEAR(sun[2].toDouble(), 3.0749, 0.005);
}

TEST(AlignCommand, YearsBeyondTheLeapSecondTableWarnButSucceed)
{
    const CommandRun run = RunInProcess(
        {takao, QStringLiteral("--target"), QStringLiteral("6"), QStringLiteral("--from"), QStringLiteral("2030-12-20"),
         QStringLiteral("--to"), QStringLiteral("2030-12-23"), QStringLiteral("--body"), QStringLiteral("sun")});
    EXPECT_EQ(run.exitCode, 0);
    // One row for each day from the 20th to the 23rd, so both ends of the range are searched.
    EXPECT_EQ(Fields(run.out).size(), 4);
    // The warning comes once for the whole run, not once for each day, and leaves the exit code at
    // 0.
    EXPECT_EQ(run.err.count(u'\n'), 1);
    EXPECT_TRUE(run.err.startsWith(QStringLiteral("kzpano-align: 警告: "))) << run.err.toStdString();
}

TEST(AlignCommandBinary, WrongCallsAndBrokenFilesFailWithOneLine)
{
    TestFiles files;
    // Its only line is a point, number 000; there is no line marked X for the viewpoint.
    const QString noViewpoint = files.writeKzd(QStringLiteral("nov.kzd"), {QStringLiteral("山 35.1 139.1 10 &000")});
    const QStringList target = {QStringLiteral("--target"), QStringLiteral("6")};
    // Puts the arguments after a file and a target that are valid, so that only what is added can
    // be the reason for the refusal.
    auto with = [&](const QStringList& arguments) { return QStringList{takao} + target + arguments; };
    struct Case {
        QStringList arguments;
        // 2 for a call that is wrong in itself, 1 for a correct call that fails on its data.
        // Target 100 is outside 0 to 99 and gives 2, while 50 is a possible number that the sample
        // lacks and gives 1.
        int exitCode;
        // A part of the expected message, looked for anywhere in the error output.
        QString message;
    } cases[] = {
        {{takao}, 2, QStringLiteral("--target N を指定して下さい")},
        {{takao, QStringLiteral("--target"), QStringLiteral("100")}, 2, QStringLiteral("0～99")},
        {{takao, QStringLiteral("--target"), QStringLiteral("x")}, 2, QStringLiteral("0～99")},
        {{takao, QStringLiteral("--target"), QStringLiteral("50")}, 1, QStringLiteral("点番号 050")},
        {{files.path(QStringLiteral("missing.kzd")), QStringLiteral("--target"), QStringLiteral("6")},
         1,
         QStringLiteral("データファイルを開けませんでした")},
        {{noViewpoint, QStringLiteral("--target"), QStringLiteral("0")}, 1, QStringLiteral("未入力の項目があります")},
        {with({QStringLiteral("--year"), QStringLiteral("20x6")}), 2, QStringLiteral("--year")},
        {with({QStringLiteral("--year"), QStringLiteral("2026"), QStringLiteral("--from"), QStringLiteral("2026-01-01"),
               QStringLiteral("--to"), QStringLiteral("2026-01-02")}),
         2, QStringLiteral("一緒に指定出来ません")},
        {with({QStringLiteral("--from"), QStringLiteral("2026-01-01")}), 2, QStringLiteral("一緒に指定して下さい")},
        {with({QStringLiteral("--from"), QStringLiteral("2026-02-30"), QStringLiteral("--to"),
               QStringLiteral("2026-03-01")}),
         2, QStringLiteral("YYYY-MM-DD")},
        {with({QStringLiteral("--from"), QStringLiteral("2026-03-01"), QStringLiteral("--to"),
               QStringLiteral("2026-02-01")}),
         2, QStringLiteral("より前の日付")},
        {with({QStringLiteral("--from"), QStringLiteral("1900-01-01"), QStringLiteral("--to"),
               QStringLiteral("2000-01-01")}),
         2, QStringLiteral("100 年以内")},
        {with({QStringLiteral("--body"), QStringLiteral("mars")}), 2, QStringLiteral("--body")},
        {with({QStringLiteral("--event"), QStringLiteral("noon")}), 2, QStringLiteral("--event")},
        {with({QStringLiteral("--tz"), QStringLiteral("+9")}), 2, QStringLiteral("--tz")},
        {with({QStringLiteral("--tz"), QStringLiteral("+15:00")}), 2, QStringLiteral("--tz")},
        {with({QStringLiteral("--pressure"), QStringLiteral("-1")}), 2, QStringLiteral("--pressure")},
        {with({QStringLiteral("--temperature"), QStringLiteral("nan")}), 2, QStringLiteral("--temperature")},
        {with({QStringLiteral("--site"), QStringLiteral("35"), QStringLiteral("139"), QStringLiteral("0")}), 2,
         QStringLiteral("--site は --at と一緒に")},
        {{takao, QStringLiteral("--at"), QStringLiteral("yesterday")}, 2, QStringLiteral("--at には")},
        {{takao, QStringLiteral("--at"), QStringLiteral("2026-12-21T16:00:00+09:00"), QStringLiteral("--target"),
          QStringLiteral("6")},
         2,
         QStringLiteral("--at は --target と一緒に指定出来ません")},
        {{takao, QStringLiteral("--at"), QStringLiteral("2026-12-21T16:00:00+09:00"), QStringLiteral("--site"),
          QStringLiteral("35"), QStringLiteral("139"), QStringLiteral("0")},
         2,
         QStringLiteral("--site は FILE の代わり")},
        {{QStringLiteral("--at"), QStringLiteral("2026-12-21T16:00:00+09:00"), QStringLiteral("--site"),
          QStringLiteral("95"), QStringLiteral("139"), QStringLiteral("0")},
         2,
         QStringLiteral("--site には")},
        {{QStringLiteral("--at"), QStringLiteral("2026-12-21T16:00:00+09:00")},
         2,
         QStringLiteral("FILE が指定されていません")},
    };
    for (const Case& c : cases) {
        const CommandRun run = RunBinary(align, c.arguments);
        const std::string call = c.arguments.join(u' ').toStdString();
        EXPECT_EQ(run.exitCode, c.exitCode) << call;
        // A refused call must leave standard output empty, so that a script reading the CSV never
        // gets half a result.
        EXPECT_TRUE(run.out.isEmpty()) << call;
        EXPECT_TRUE(run.err.contains(c.message)) << call << ": " << run.err.toStdString();
        // A wrong call prints its message and two lines of usage, three in all; a failure on the
        // data prints the message alone.
        EXPECT_EQ(run.err.count(u'\n'), c.exitCode == 2 ? 3 : 1)
            << call << ": one line, plus the usage for a wrong call";
    }
}

TEST(AlignCommand, ViewpointElevationsBeyondTheStandardAtmosphereAreRefusedWithOneLine)
{
    // Four ways of giving an elevation are crossed with five values, 20 runs in all, because each
    // way reaches the command through different arguments but must meet the same limits.
    TestFiles files;
    const QString at = QStringLiteral("2026-12-21T16:12:16");
    // The first and last day are the same, which keeps each search to a single day.
    const QStringList oneDay = {QStringLiteral("--target"),   QStringLiteral("6"),    QStringLiteral("--from"),
                                QStringLiteral("2026-12-21"), QStringLiteral("--to"), QStringLiteral("2026-12-21")};
    const struct {
        const char* how;
        // Builds the whole call around one elevation. It is a std::function because each lambda
        // has its own type and they share one array.
        std::function<QStringList(const QString& elevation)> arguments;
    } ways[] = {
        {"the file's viewpoint line",
         [&](const QString& elevation) {
             // The elevation is part of the file name, so each run has a file of its own, such as
             // v-500.1.kzd. The second point is the target 6 that the search asks for.
             return QStringList{
                        files.writeKzd(QStringLiteral("v") + elevation + QStringLiteral(".kzd"),
                                       {QStringLiteral("高尾山 35.37310 139.14370 ") + elevation + QStringLiteral(" X"),
                                        QStringLiteral("剣ヶ峰 35.21380 138.43390 3776 &006"),
                                        QStringLiteral("尾根 35.31526 139.04054 1020 &100")})}
             + oneDay;
         }},
        {"--viewpoint in a search",
         [&](const QString& elevation) {
             // The sample has a valid viewpoint of its own, so a refusal here shows that the
             // elevation from the command line takes its place.
             return QStringList{takao, QStringLiteral("--viewpoint"), QStringLiteral("35.37310"),
                                QStringLiteral("139.14370"), elevation}
             + oneDay;
         }},
        {"--viewpoint with --at",
         [&](const QString& elevation) {
             return QStringList{
                 QStringLiteral("-"),        QStringLiteral("--at"),      at,       QStringLiteral("--viewpoint"),
                 QStringLiteral("35.37310"), QStringLiteral("139.14370"), elevation};
         }},
        {"--site",
         [&](const QString& elevation) {
             return QStringList{QStringLiteral("--at"),  at,       QStringLiteral("--site"), QStringLiteral("35.6"),
                                QStringLiteral("139.2"), elevation};
         }},
    };
    const struct {
        const char* elevation;
        // Both limits belong to the range: −500 and 9000 pass, and a tenth of a metre beyond
        // either is refused.
        bool accepted;
    } edges[] = {{"-500", true}, {"9000", true}, {"-500.1", false}, {"9000.1", false}, {"-1000000", false}};
    for (const auto& way : ways)
        for (const auto& edge : edges) {
            const CommandRun run = RunInProcess(way.arguments(QString::fromLatin1(edge.elevation)));
            const std::string call = std::string(way.how) + " at " + edge.elevation;
            if (edge.accepted) {
                EXPECT_EQ(run.exitCode, 0) << call << ": " << run.err.toStdString();
                // Only the presence of output is checked, since an extreme viewpoint need not give
                // a hit.
                EXPECT_FALSE(run.out.isEmpty()) << call;
                continue;
            }
            // 1 and not 2, even where the elevation stands on the command line: the call is well
            // formed and only its value cannot be computed with. No usage follows.
            EXPECT_EQ(run.exitCode, 1) << call;
            EXPECT_TRUE(run.out.isEmpty()) << call;
            // Compared in full, so all four ways must give the same single line.
            EXPECT_EQ(run.err,
                      QStringLiteral("kzpano-align: 眺望位置の標高が範囲外のため太陽と月の位置を計算できません。"
                                     "-500～9000 の値を設定して下さい\n"))
                << call;
        }
}

// Usage that was asked for goes to standard output with exit code 0, unlike the usage after a
// wrong call, which goes to the error stream with 2.
TEST(AlignCommand, HelpPrintsTheUsage)
{
    const CommandRun run = RunInProcess({QStringLiteral("--help")});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.out.startsWith(QStringLiteral("usage: kzpano-align FILE --target N")));
}

}  // namespace
