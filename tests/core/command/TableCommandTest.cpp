/*
 * Tests kzpano-table, which turns a data file into CSV rows on standard output and a reference
 * distance line on standard error. The built program is run for what needs a real process: pipes,
 * a FIFO, a full device, the samples and wrong calls. Computed values, quoting and number ranges
 * are checked through Command::RunTableCommand inside the test process. Rows are cut into fields
 * by position, so the expected header string and the column indices used throughout have to change
 * together.
 */
#include "command/TableCommand.h"

#include "CommandTesting.h"
#include "TestFiles.h"

#include "QStringPrinter.h"

#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

const QString table = QStringLiteral("kzpano-table");

// Hides the shared helper of the same name and fixes the program. The leading :: in the body is
// needed: without it the lookup would stop at this function, which does not take three arguments.
CommandRun RunBinary(const QStringList& arguments, const QByteArray& input = QByteArray())
{
    return ::RunBinary(table, arguments, input);
}

CommandRun RunInProcess(const QStringList& arguments) { return ::RunInProcess(Command::RunTableCommand, arguments); }

// The header is row 0, so the points start at row 1.
QStringList Rows(const QString& csv) { return CsvRows(csv); }

// Indices used below: 0 number, 1 kind, 2 name, 5 elevation, 6 distance, 9 and 10 the plot
// position. These are 11 columns; --visibility appends 9 more.
const QString header = QStringLiteral(
    "number,kind,name,latitude_deg,longitude_deg,elevation_m,distance_m,azimuth_deg,apparent_height_m,plot_x,plot_y");

TEST(TableCommandBinary, PrintsTheTableOfEachSample)
{
    for (const char* sample : {"takao-fuji.kzd", "daibosatsu-fuji.kzd"}) {
        const CommandRun run = RunBinary({QStringLiteral(KZPANO_SAMPLES_DIR "/") + QString::fromLatin1(sample)});
        ASSERT_EQ(run.exitCode, 0) << sample << run.err.toStdString();
        const QStringList rows = Rows(run.out);
        // Stops the test before front() is called on an empty list, and makes sure that the loop
        // below has rows to check.
        ASSERT_GT(rows.size(), 10);
        EXPECT_EQ(rows.front(), header);
        bool sawTarget = false, sawObstacle = false;
        for (const QString& row : rows.mid(1)) {
            // A plain split does not understand CSV quoting. It works as long as no sample name
            // holds a comma, which would give more than 11 parts and fail the next check.
            const QStringList columns = row.split(u',');
            ASSERT_EQ(columns.size(), 11) << row.toStdString();
            sawTarget |= columns[1] == u"target";
            sawObstacle |= columns[1] == u"obstacle";
            EXPECT_FALSE(columns[2].endsWith(u' ')) << "names lose their ending blank";
        }
        EXPECT_TRUE(sawTarget && sawObstacle) << sample;
        // Standard error is not empty on success: it carries the reference distance, apart from
        // the CSV on standard output.
        EXPECT_TRUE(run.err.startsWith(QStringLiteral("reference distance: "))) << run.err.toStdString();
        EXPECT_TRUE(run.err.endsWith(QStringLiteral(" km\n")));
    }
}

TEST(TableCommandBinary, BrokenFilesFailWithOneLineAndNoOutput)
{
    TestFiles files;
    const QString noViewpoint = files.writeKzd(QStringLiteral("nov.kzd"), {QStringLiteral("山 35.1 139.1 10 &000")});
    // A viewpoint line without numbers is reported like a file that cannot be opened, whereas a
    // letter inside a number, as in the next file, is reported like a missing entry.
    const QString badViewpoint = files.writeKzd(QStringLiteral("bad.kzd"), {QStringLiteral("視点X")});
    const QString letterViewpoint
        = files.writeKzd(QStringLiteral("letter.kzd"), {QStringLiteral("視点 35.1234a 139.1234 10 X")});
    // Exit code 1 stands for data or values that cannot be used, 2 for a wrong call. A refraction
    // of 0 is well formed and gives 1, while x as a longitude gives 2. The refraction row also
    // passes a viewpoint, because noViewpoint without one already fails with 1. --margin without
    // --visibility is a wrong call, and the message names the option that is needed.
    struct Case {
        QStringList arguments;
        int exitCode;
        QString message;
    } cases[] = {
        {{files.path(QStringLiteral("missing.kzd"))}, 1, QStringLiteral("データファイルを開けませんでした")},
        {{noViewpoint}, 1, QStringLiteral("未入力の項目があります")},
        {{badViewpoint}, 1, QStringLiteral("データファイルを開けませんでした")},
        {{letterViewpoint}, 1, QStringLiteral("未入力の項目があります")},
        {{noViewpoint, QStringLiteral("--viewpoint"), QStringLiteral("35.1"), QStringLiteral("x"), QStringLiteral("1")},
         2,
         QStringLiteral("--viewpoint")},
        {{noViewpoint, QStringLiteral("--viewpoint"), QStringLiteral("35.1"), QStringLiteral("139.1"),
          QStringLiteral("1"), QStringLiteral("--refraction"), QStringLiteral("0")},
         1,
         QStringLiteral("気差係数")},
        {{noViewpoint, QStringLiteral("--bogus")}, 2, QStringLiteral("知らないオプションです")},
        {{noViewpoint, QStringLiteral("--zoom"), QStringLiteral("7")}, 2, QStringLiteral("--zoom")},
        {{noViewpoint, QStringLiteral("--tree-height")}, 2, QStringLiteral("--tree-height")},
        {{noViewpoint, QStringLiteral("--margin"), QStringLiteral("5")}, 2, QStringLiteral("--visibility")},
        {{noViewpoint, QStringLiteral("--visibility"), QStringLiteral("--margin"), QStringLiteral("-1")},
         2,
         QStringLiteral("--margin")},
        {{noViewpoint, QStringLiteral("--visibility"), QStringLiteral("--margin"), QStringLiteral("x")},
         2,
         QStringLiteral("--margin")},
        {{}, 2, QStringLiteral("FILE が指定されていません")},
    };
    for (const Case& c : cases) {
        const CommandRun run = RunBinary(c.arguments);
        const std::string call = c.arguments.join(u' ').toStdString();
        EXPECT_EQ(run.exitCode, c.exitCode) << call;
        // A failing run must not leave a partial table for whoever reads standard output.
        EXPECT_TRUE(run.out.isEmpty()) << call;
        EXPECT_TRUE(run.err.contains(c.message)) << call << ": " << run.err.toStdString();
        EXPECT_EQ(run.err.count(u'\n'), c.exitCode == 2 ? 2 : 1) << "one line, plus the usage for a wrong call";
    }
}

// number → verdict, occluder and the three k verdicts, as kzpano-table --visibility prints them.
QHash<QString, QStringList> Verdicts(const CommandRun& run)
{
    // Field positions follow from the 11 table columns: 11 is the elevation angle, 12 the verdict,
    // 13 the occluder, 14 its distance, 15 and 16 the clearance in metres and degrees, 17 to 19
    // the verdicts for the three k values. If a number occurs twice, the later row replaces the
    // earlier one.
    QHash<QString, QStringList> verdicts;
    const QStringList rows = Rows(run.out);
    for (const QString& row : rows.mid(1)) {
        const QStringList c = row.split(u',');
        EXPECT_EQ(c.size(), 20) << row.toStdString();
        // EXPECT_EQ reports a wrong width but goes on, so this test keeps the indices below within
        // the list.
        if (c.size() == 20)
            verdicts.insert(c[0], {c[12], c[13], c[17], c[18], c[19]});
    }
    return verdicts;
}

TEST(TableCommandBinary, VisibilityColumnsFollowTheTable)
{
    const QString takao = QStringLiteral(KZPANO_SAMPLES_DIR "/takao-fuji.kzd");
    const CommandRun plain = RunBinary({takao});
    const CommandRun run = RunBinary({takao, QStringLiteral("--visibility")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList rows = Rows(run.out);
    EXPECT_EQ(rows.front(),
              header
                  + QStringLiteral(",elevation_angle_deg,verdict,occluder,occluder_distance_m,clearance_m,"
                                   "clearance_deg,verdict_k010,verdict_k013,verdict_k017"));
    const QStringList plainRows = Rows(plain.out);
    // Has to stop the test on a difference, because the loop indexes both lists with the same i.
    ASSERT_EQ(rows.size(), plainRows.size());
    // The added comma closes the last plain column; without it a plot_y of 12 would also match a
    // row that continues with 125.
    for (qsizetype i = 1; i < rows.size(); ++i)
        EXPECT_TRUE(rows[i].startsWith(plainRows[i] + u',')) << "the table's columns stay as they are";

    // Mt Fuji clears the 道志 ridge; 石割山 just looks over its saddle; the near ridge has nothing in front.
    const QHash<QString, QStringList> verdicts = Verdicts(run);
    // The expected list is verdict, occluder, then the verdicts for k010, k013 and k017. An
    // occluder is printed for a visible point too, so a filled column does not mean that the point
    // is hidden.
    EXPECT_EQ(verdicts.value(QStringLiteral("6")),
              QStringList({QStringLiteral("visible"), QStringLiteral("105-106"), QStringLiteral("visible"),
                           QStringLiteral("visible"), QStringLiteral("visible")}));
    // The verdicts can differ between the k values: this point is marginal for the first two and
    // visible for the third.
    EXPECT_EQ(verdicts.value(QStringLiteral("205")),
              QStringList({QStringLiteral("marginal"), QStringLiteral("107-108"), QStringLiteral("marginal"),
                           QStringLiteral("marginal"), QStringLiteral("visible")}));
    EXPECT_EQ(verdicts.value(QStringLiteral("200")).front(), QStringLiteral("hidden"));
    // With nothing in front the occluder field is empty but still present, so the later columns
    // keep their positions.
    EXPECT_EQ(verdicts.value(QStringLiteral("100")),
              QStringList({QStringLiteral("uncovered"), QString(), QStringLiteral("uncovered"),
                           QStringLiteral("uncovered"), QStringLiteral("uncovered")}));
    // indexOf() with a regular expression wants the whole string to match, hence the .* at the
    // end. The comma after 205 keeps out longer numbers such as 2050.
    const QStringList saddle = rows[rows.indexOf(QRegularExpression(QStringLiteral("^205,.*")))].split(u',');
    EXPECT_NEAR(saddle[15].toDouble(), 9.46, 0.01) << "clearance (m)";
    EXPECT_NEAR(saddle[14].toDouble(), 18226.1, 0.1) << "occluder distance (m)";

    // Point 205, marginal above with 9.46 m of clearance, becomes visible with a margin of 5,
    // which shows that the option moves the border between the two verdicts.
    const CommandRun narrower
        = RunBinary({takao, QStringLiteral("--visibility"), QStringLiteral("--margin"), QStringLiteral("5")});
    EXPECT_EQ(Verdicts(narrower).value(QStringLiteral("205")).front(), QStringLiteral("visible"));
}

TEST(TableCommand, HelpPrintsTheUsage)
{
    const CommandRun run = RunInProcess({QStringLiteral("--help")});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.out.startsWith(QStringLiteral("usage: kzpano-table FILE")));
}

TEST(TableCommand, RowsCarryTheComputedValuesAndQuoteNames)
{
    TestFiles files;
    const QString path = files.writeKzd(QStringLiteral("t.kzd"),
                                        {
                                            QStringLiteral("視点 35.12340 139.12340 100 X"),
                                            QStringLiteral("山\"Ａ\",北 35.20000 139.00000 1500 &000"),
                                            QStringLiteral("山Ｂ 35.20050 139.00100 1600 &001"),
                                            QStringLiteral("尾根１ 35.17000 139.04300 700 &100"),
                                            QStringLiteral("孤立 35.17200 139.04500 600 &300"),
                                        });
    const CommandRun run = RunInProcess({path});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList rows = Rows(run.out);
    // The header and four points; the viewpoint line gives no row of its own. Rows 1 to 4 are the
    // points 0, 1, 100 and 300.
    ASSERT_EQ(rows.size(), 5);
    // The name holds a comma and quotation marks, so the field is quoted and each inner mark is
    // doubled. The number &000 is printed as 0, without its leading zeros.
    EXPECT_TRUE(rows[1].startsWith(QStringLiteral("0,target,\"山\"\"Ａ\"\",北\",")));
    const QStringList obstacle = rows[3].split(u',');
    EXPECT_EQ(obstacle[0], QStringLiteral("100"));
    EXPECT_EQ(obstacle[1], QStringLiteral("obstacle"));
    EXPECT_EQ(obstacle[5], QStringLiteral("700"));
    // The distance in metres. The reference distance on standard error is this value in
    // kilometres: 14726.758292 / 1000 = 14.726758…
    EXPECT_NEAR(obstacle[6].toDouble(), 14726.758292, 1e-5);
    // section() from field 9 to the end gives plot_x and plot_y together.
    EXPECT_EQ(rows[4].section(u',', 9), QStringLiteral("0,0")) << "an undrawn point has no position";
    EXPECT_TRUE(run.err.startsWith(QStringLiteral("reference distance: 14.72675829")));

    const CommandRun zoomed = RunInProcess(
        {path, QStringLiteral("--zoom"), QStringLiteral("5"), QStringLiteral("--tree-height"), QStringLiteral("15")});
    ASSERT_EQ(zoomed.exitCode, 0);
    // Row 3 is obstacle 100 in both runs of the same file, so a difference can only come from the
    // options.
    EXPECT_NE(Rows(zoomed.out)[3], rows[3]);
}

TEST(TableCommand, GivenViewpointReplacesTheFilesAndGoesThroughTheSameConversion)
{
    TestFiles files;
    const QString path = files.writeKzd(QStringLiteral("t.kzd"),
                                        {
                                            QStringLiteral("視点 10.00000 100.00000 100 X"),
                                            QStringLiteral("山 35.20000 139.00000 1500 &000"),
                                        });
    const CommandRun run = RunInProcess({path, QStringLiteral("--viewpoint"), QStringLiteral("35.1234"),
                                         QStringLiteral("139.1234"), QStringLiteral("100")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // 23493 m fits the given viewpoint. The one in the file lies some 25 degrees of latitude
    // further south and would give thousands of kilometres.
    EXPECT_NEAR(Rows(run.out)[1].split(u',')[6].toDouble(), 23493.493856, 1e-5);
    // The file holds a target but no obstacle, and the reference distance is then 0 rather than a
    // failure.
    EXPECT_EQ(run.err, QStringLiteral("reference distance: 0 km\n"));
}

// Opened without text mode, so line ends and encoding reach the child exactly as they are in the
// file. EXPECT_TRUE is used because the ASSERT macros return without a value and do not compile in
// a function that returns one.
QByteArray SampleBytes()
{
    QFile sample(QStringLiteral(KZPANO_SAMPLES_DIR "/takao-fuji.kzd"));
    EXPECT_TRUE(sample.open(QIODevice::ReadOnly));
    return sample.readAll();
}

TEST(TableCommandBinary, ReadsTheDataOnceFromAPipeOrStandardInput)
{
    const CommandRun fromFile = RunBinary({QStringLiteral(KZPANO_SAMPLES_DIR "/takao-fuji.kzd")});
    ASSERT_EQ(fromFile.exitCode, 0) << fromFile.err.toStdString();
    ASSERT_GT(CsvRows(fromFile.out).size(), 10);
    // The dash is the command's own sign for standard input, while /dev/stdin is opened like any
    // other path. Both lead to a pipe here, which cannot be rewound, so a second pass over it
    // would find no data.
    for (const QString& file : {QStringLiteral("-"), QStringLiteral("/dev/stdin")}) {
        const CommandRun piped = RunBinary({file}, SampleBytes());
        EXPECT_EQ(piped.exitCode, 0) << file.toStdString() << piped.err.toStdString();
        EXPECT_EQ(piped.out, fromFile.out) << file.toStdString() << ": the same table as from the file";
        EXPECT_EQ(piped.err, fromFile.err);
    }
}

TEST(TableCommandBinary, ReadsAFifoWithoutHanging)
{
    TestFiles files;
    const QString fifo = files.path(QStringLiteral("data.fifo"));
    ASSERT_EQ(QProcess::execute(QStringLiteral("mkfifo"), {fifo}), 0);
    QProcess writer;  // the shell opens the FIFO: an open for writing waits for the reader
    // The words after the script become $0 and $1. Passed this way and quoted inside the script,
    // the paths need no escaping for the shell.
    writer.start(QStringLiteral("sh"),
                 {QStringLiteral("-c"), QStringLiteral("cat \"$0\" > \"$1\""),
                  QStringLiteral(KZPANO_SAMPLES_DIR "/takao-fuji.kzd"), fifo});
    // The writer has to be started first, since this call returns only when the program has ended.
    // If the program opened the FIFO a second time, it would wait for a writer that is already
    // gone.
    const CommandRun run = RunBinary({fifo});
    // Lets the shell end by itself; destroying a QProcess that is still running kills its child.
    writer.waitForFinished();
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_GT(CsvRows(run.out).size(), 10);
}

TEST(TableCommandBinary, AFailedWriteIsAFailure)
{
    QProcess process;
    // Writing to this device fails as on a full disk. Buffered output may meet the error only when
    // it is flushed, so the program has to check at the end as well.
    process.setStandardOutputFile(QStringLiteral("/dev/full"));
    process.start(BinaryPath(table), {QStringLiteral(KZPANO_SAMPLES_DIR "/takao-fuji.kzd")});
    ASSERT_TRUE(process.waitForFinished(60000));
    const QString err = QString::fromUtf8(process.readAllStandardError());
    EXPECT_EQ(process.exitCode(), 1);
    // Exactly one line, starting with the program's name, so the reference distance line must not
    // appear after a failed write.
    EXPECT_EQ(err.count(u'\n'), 1) << err.toStdString();
    EXPECT_TRUE(err.startsWith(QStringLiteral("kzpano-table: "))) << err.toStdString();
}

TEST(TableCommand, ValuesThatWouldNotBeFiniteFailWithOneLineAndLongNumbersReadExactly)
{
    TestFiles files;
    const QString path = files.writeKzd(
        QStringLiteral("t.kzd"),
        {QStringLiteral("視点 35.12340 139.12340 100 X"), QStringLiteral("山 35.20000 139.00000 1500 &000"),
         QStringLiteral("尾根 35.17000 139.04300 700 &100"), QStringLiteral("高すぎ 35.17050 139.04400 1e308 &101")});
    const QString viewpoint = QStringLiteral("--viewpoint");
    // Each number is finite when read, so the overflow arises only in the calculation. A double
    // ends near 1.8e308, so 1e308 cannot even be doubled. 1e-320 is greater than 0, but 1 divided
    // by it would be 1e320.
    const struct {
        QStringList arguments;
        const char16_t* message;
    } failures[] = {
        {{path, QStringLiteral("--tree-height"), QStringLiteral("1e308")}, u"樹木の高さが範囲外"},
        {{path, QStringLiteral("--refraction"), QStringLiteral("1e-320")}, u"気差係数が範囲外"},
        {{path, viewpoint, QStringLiteral("1e300"), QStringLiteral("1e300"), QStringLiteral("599")},
         u"眺望位置の値が範囲外"},
        {{path, viewpoint, QStringLiteral("35.1"), QStringLiteral("139.1"), QStringLiteral("1e308")},
         u"眺望位置の値が範囲外"},
    };
    for (const auto& f : failures) {
        const CommandRun run = RunInProcess(f.arguments);
        // 1 and not 2: the call is well formed, only its values cannot be used.
        EXPECT_EQ(run.exitCode, 1) << f.arguments.join(u' ').toStdString();
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_TRUE(run.err.contains(QString::fromUtf16(f.message))) << run.err.toStdString();
        EXPECT_EQ(run.err.count(u'\n'), 1);
    }
    // The digits alone stand for 1e-40, and e40 brings them back to 1. A reader that dropped the
    // far decimals would get 0, which is refused as a refraction.
    const CommandRun one = RunInProcess(
        {path, QStringLiteral("--refraction"), QStringLiteral("0.0000000000000000000000000000000000000001e40")});
    ASSERT_EQ(one.exitCode, 0) << "the divisor 1, not 0: " << one.err.toStdString();
    const QStringList rows = CsvRows(one.out);
    // The header, target 0 and obstacle 100. One bad point in the file costs only its own row,
    // whereas a bad value on the command line fails the whole run.
    EXPECT_EQ(rows.size(), 3) << "the point with the overflowing elevation is skipped";
    for (const QString& word : {QStringLiteral("inf"), QStringLiteral("nan")})
        EXPECT_FALSE(one.out.contains(word) || one.err.contains(word));
}

}  // namespace
