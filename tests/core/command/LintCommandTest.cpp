/*
 * Tests kzpano-lint both as a built program in a child process and through Command::RunLintCommand
 * inside the test process. Input comes from the sample folder or is written through TestFiles, and
 * the exit code and both output streams are compared with fixed expectations. One test starts the
 * program itself, under a data limit and with its output in a file, to show that memory does not
 * grow with the number of findings. The tests of severities and formats share brokenLines, so a
 * change to that list moves the line numbers, columns and counts they expect.
 */
#include "command/LintCommand.h"

#include "CommandTesting.h"
#include "TestFiles.h"

#include "QStringPrinter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <optional>

#if defined(Q_OS_UNIX)
#include <sys/resource.h>
#endif

#include <gtest/gtest.h>

namespace {

const QString lint = QStringLiteral("kzpano-lint");

// The samples macro must expand to a string literal, because it is joined with "/" at compile
// time. The name is read as Latin-1, so pass plain ASCII file names.
QString Sample(const char* name) { return QStringLiteral(KZPANO_SAMPLES_DIR "/") + QString::fromLatin1(name); }

// One error (a number used again) and one warning (a point dropped by its first character).
const QStringList brokenLines = {
    QStringLiteral("視点 35.12340 139.12340 100 X"),       QStringLiteral("山Ａ 35.20000 139.00000 1500 &000"),
    QStringLiteral("山Ａ２ 35.20010 139.00010 1500 &000"), QStringLiteral(" 山Ｂ 35.20050 139.00100 1600 &001"),
    QStringLiteral("尾根１ 35.17000 139.04300 700 &100"),
};

TEST(LintCommandBinary, ExitsBySeverityAndRefusesWrongCallsAndUnreadableFiles)
{
    TestFiles files;
    const QString broken = files.writeKzd(QStringLiteral("broken.kzd"), brokenLines);
    // Leaving out index 2 removes the second use of &000, which is the error. Leaving out index 4
    // removes the obstacle, which brings a second warning, so this file gives two findings and
    // still exits with 0.
    const QString warningOnly
        = files.writeKzd(QStringLiteral("warning.kzd"), {brokenLines[0], brokenLines[1], brokenLines[3]});
    // Nothing is written to this path, so opening it fails.
    const QString missing = files.path(QStringLiteral("missing.kzd"));
    struct Case {
        QStringList arguments;
        // 0 without errors (warnings do not count), 1 with at least one error, 2 for a wrong call
        // or an unreadable file. 2 wins over 1, as the row with broken and missing shows.
        int exitCode;
        qsizetype outLines;  ///< findings printed
        // In the rows below a wrong call gives 2 lines and an unreadable file gives 1.
        qsizetype errLines;  ///< lines on standard error
        // Left empty it is contained in any text, so for those rows errLines does the checking.
        QString errHas;
    } cases[] = {
        {{Sample("takao-fuji.kzd"), Sample("daibosatsu-fuji.kzd")}, 0, 0, 0, {}},
        {{broken}, 1, 2, 0, {}},
        {{warningOnly}, 0, 2, 0, {}},  // a point dropped, and no obstacle left
        {{missing}, 2, 0, 1, QStringLiteral("データファイルを開けませんでした: ") + missing},
        {{broken, missing}, 2, 2, 1, QStringLiteral("missing.kzd")},  // the readable one is still checked
        {{broken, QStringLiteral("--format"), QStringLiteral("xml")}, 2, 0, 2, QStringLiteral("--format")},
        {{broken, QStringLiteral("--zoom"), QStringLiteral("5")},
         2,
         0,
         2,
         QStringLiteral("知らないオプションです: --zoom")},
        {{broken, QStringLiteral("--refraction"), QStringLiteral("0")},
         2,
         0,
         2,
         QStringLiteral("--refraction: 気差係数")},
        {{broken, QStringLiteral("--viewpoint"), QStringLiteral("a"), QStringLiteral("139"), QStringLiteral("1")},
         2,
         0,
         2,
         QStringLiteral("--viewpoint には緯度・経度・標高の 3 つの数値を指定して下さい")},
        {{QStringLiteral("-"), QStringLiteral("-")}, 2, 0, 2, QStringLiteral("1 度しか読めません")},
        {{}, 2, 0, 2, QStringLiteral("FILE が指定されていません")},
    };
    for (const Case& c : cases) {
        const CommandRun run = RunBinary(lint, c.arguments);
        const std::string call = c.arguments.join(u' ').toStdString();
        EXPECT_EQ(run.exitCode, c.exitCode) << call << "\n" << run.out.toStdString() << run.err.toStdString();
        // Counting line feeds also requires each finding to end with one; an unfinished last line
        // would be missing from the count.
        EXPECT_EQ(run.out.count(u'\n'), c.outLines) << call << "\n" << run.out.toStdString();
        EXPECT_EQ(run.err.count(u'\n'), c.errLines) << call << "\n" << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(c.errHas)) << call << "\n" << run.err.toStdString();
    }
}

TEST(LintCommandBinary, PrintsEachFindingAsFileLineColumnSeverityMessageCode)
{
    TestFiles files;
    const QString broken = files.writeKzd(QStringLiteral("broken.kzd"), brokenLines);
    const CommandRun run = RunBinary(lint, {broken});
    // Line and column count from 1, and the column counts characters, not Shift-JIS bytes. In 山Ａ２
    // 35.20010 139.00010 1500 &000 the name takes columns 1 to 3, the latitude 5 to 12, the
    // longitude 14 to 22 and the elevation 24 to 27, so & stands at 29.
    EXPECT_EQ(run.out,
              broken
                  + QStringLiteral(":3:29: error: 点番号 0 は 2 行目でも使われています。"
                                   "後のこの行が使われ、2 行目は使われません [KZ010]\n")
                  + broken
                  + QStringLiteral(":4:1: warning: 行頭が半角空白のため、この行は読み飛ばされ、"
                                   "点 &001 は描画されません [KZ003]\n"));
}

TEST(LintCommandBinary, JsonReadsBackAsTheSameFindingsAndNamesStandardInput)
{
    // join() puts line ends only between the lines, so the last line reaches the program without
    // one.
    const QByteArray input = ShiftJis(brokenLines.join(QStringLiteral("\r\n")));
    const CommandRun text = RunBinary(lint, {QStringLiteral("-")}, input);
    const CommandRun json
        = RunBinary(lint, {QStringLiteral("--format"), QStringLiteral("json"), QStringLiteral("-")}, input);
    EXPECT_EQ(json.exitCode, 1);

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json.outBytes, &parseError);
    ASSERT_EQ(parseError.error, QJsonParseError::NoError) << json.out.toStdString();
    ASSERT_TRUE(document.isArray());
    // Compares byte for byte, so indentation and key order matter too. QJsonObject keeps its keys
    // sorted, so the program has to write them alphabetically.
    EXPECT_EQ(json.outBytes, document.toJson(QJsonDocument::Indented)) << "as Qt writes it";
    QStringList fromJson;
    for (const auto& value : document.array()) {
        const QJsonObject o = value.toObject();
        EXPECT_EQ(o.keys(),
                  (QStringList{QStringLiteral("code"), QStringLiteral("column"), QStringLiteral("file"),
                               QStringLiteral("line"), QStringLiteral("message"), QStringLiteral("severity")}));
        // Rebuilds the text form from the JSON fields. The last arg() takes three strings and
        // replaces them in one pass, so a percent sign inside a message is not taken for a place
        // marker.
        fromJson << QStringLiteral("%1:%2:%3: %4: %5 [%6]")
                        .arg(o[u"file"].toString())
                        .arg(o[u"line"].toInt())
                        .arg(o[u"column"].toInt())
                        .arg(o[u"severity"].toString(), o[u"message"].toString(), o[u"code"].toString());
    }
    EXPECT_EQ(fromJson.size(), 2);
    // The text output ends each finding with a line feed, while join() only separates them, hence
    // the one added at the end.
    EXPECT_EQ(fromJson.join(u'\n') + u'\n', text.out);
    EXPECT_TRUE(text.out.startsWith(QStringLiteral("-:3:29: error: ")));

    const CommandRun clean
        = RunBinary(lint, {QStringLiteral("--format"), QStringLiteral("json"), Sample("takao-fuji.kzd")});
    EXPECT_EQ(clean.exitCode, 0);
    EXPECT_EQ(QJsonDocument::fromJson(clean.outBytes).array().size(), 0) << "an empty array, not nothing";
}

#if defined(__SANITIZE_ADDRESS__)
// GCC announces the sanitizer with this macro, Clang through __has_feature. The two conditions
// below are nested because a preprocessor without __has_feature cannot parse its call, even behind
// a defined() test.
constexpr bool addressSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool addressSanitized = true;
#else
constexpr bool addressSanitized = false;
#endif
#else
constexpr bool addressSanitized = false;
#endif

// Runs the built program with at most `data_bytes` of data (heap included),
// its standard output into `outPath`; nothing where the system cannot limit it.
std::optional<int> RunWithDataLimit(const QString& name, const QStringList& arguments, const QString& inPath,
                                    const QString& outPath, quint64 data_bytes)
{
#if defined(Q_OS_UNIX)
    QProcess process;
    // The null device gives end of file at once, so a program that does read its input cannot wait
    // for it.
    process.setStandardInputFile(inPath.isEmpty() ? QProcess::nullDevice() : inPath);
    // The file is truncated at each start, so runs can share one path. It also keeps megabytes of
    // output out of the test process.
    process.setStandardOutputFile(outPath);
    // Runs in the child between fork and exec: the limit binds only the child and survives the
    // exec. Keep to plain system calls here, since other code may deadlock after a fork.
    process.setChildProcessModifier([data_bytes] {
        const rlimit limit{rlim_t(data_bytes), rlim_t(data_bytes)};
        setrlimit(RLIMIT_DATA, &limit);
    });
    process.start(BinaryPath(name), arguments);
    // Two minutes at most. A program that could not be started also ends up here, and the second
    // wait collects the killed child.
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    // A crash gives -1, like a timeout, so the caller's comparison fails. nullopt is kept for
    // systems without a limit, where the caller skips instead.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
#else
    return std::nullopt;
#endif
}

TEST(LintCommandBinary, AFindingOnEveryLineOfALongFileNeedsNoMoreMemoryThanAShortOne)
{
    if (addressSanitized)
        GTEST_SKIP() << "the sanitizer's own memory is beyond any data limit";
    // 200 000 times the same point (some 7 MB): every line but the first names the one before it.
    constexpr int repeats = 200000;
    TestFiles files;
    // Each repeated line takes 35 bytes in Shift-JIS, line end included: 35 × 200 000 = 7 000 000
    // bytes.
    const QString path
        = files.writeBytes(QStringLiteral("repeated.kzd"),
                           ShiftJis(QStringLiteral("視点 35.12340 139.12340 100 X\r\n"))
                               + ShiftJis(QStringLiteral("山Ａ 35.20000 139.00000 1500 &000\r\n")).repeated(repeats));
    // Holding every finding took some 200 MB; reading the file twice, under 20 MB.
    constexpr quint64 limit_bytes = quint64{64} * 1024 * 1024;
    // everyFinding has to occur exactly once per KZ010 finding in that format; for JSON this
    // includes the blank after the colon. An empty in means no input, and the last run gets the
    // file itself as standard input.
    const struct {
        const char* what;
        QStringList arguments;
        QString in;
        QByteArray everyFinding;
    } runs[] = {
        {"text", {path}, {}, "[KZ010]\n"},
        {"json", {QStringLiteral("--format"), QStringLiteral("json"), path}, {}, "\"code\": \"KZ010\""},
        {"standard input", {QStringLiteral("-")}, path, "[KZ010]\n"},
    };
    for (const auto& run : runs) {
        const QString out = files.path(QStringLiteral("out.txt"));
        const std::optional<int> exitCode = RunWithDataLimit(lint, run.arguments, run.in, out, limit_bytes);
        if (!exitCode)
            GTEST_SKIP() << "no data limit on this system";
        EXPECT_EQ(*exitCode, 1) << run.what << ": some findings are errors, and nothing ran out";
        QFile written(out);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << run.what;
        const QByteArray output = written.readAll();
        // The first of the 200 000 lines repeats nothing, so 199 999 findings are expected.
        EXPECT_EQ(output.count(run.everyFinding), repeats - 1) << run.what;
        EXPECT_EQ(output.count("KZ130"), 1) << run.what << ": and the draw's finding";
        // Only the JSON pattern starts with a quotation mark. The array holds 199 999 KZ010
        // findings and one KZ130, which makes 200 000, the value of repeats.
        if (run.everyFinding.startsWith('"')) {
            EXPECT_EQ(QJsonDocument::fromJson(output).array().size(), repeats) << run.what << ": one array";
        }
    }
}

TEST(LintCommand, GivenViewpointAndParametersReachTheChecks)
{
    TestFiles files;
    // Without a viewpoint line the checks that need one are left out; a given one brings them back.
    const QString path = files.writeKzd(QStringLiteral("t.kzd"), {QStringLiteral("遠い 36.30000 139.12340 100 &050")});
    // The baseline: the same file without the option must not give KZ124, so its appearance below
    // is due to the given viewpoint.
    const CommandRun without = RunInProcess(Command::RunLintCommand, {path});
    EXPECT_FALSE(without.out.contains(QStringLiteral("KZ124")));
    const QStringList viewpoint
        = {QStringLiteral("--viewpoint"), QStringLiteral("35.1234"), QStringLiteral("139.1234"), QStringLiteral("100")};
    const CommandRun given = RunInProcess(Command::RunLintCommand, QStringList{path} + viewpoint);
    EXPECT_TRUE(given.out.contains(QStringLiteral("R = 14.7、")) && given.out.contains(QStringLiteral("[KZ124]")))
        << given.out.toStdString();
    // A larger divisor moves the horizon beyond the point.
    const CommandRun farHorizon = RunInProcess(
        Command::RunLintCommand,
        QStringList{path} + viewpoint + QStringList{QStringLiteral("--refraction"), QStringLiteral("100")});
    EXPECT_FALSE(farHorizon.out.contains(QStringLiteral("KZ124"))) << farHorizon.out.toStdString();
}

TEST(LintCommand, HelpPrintsTheUsage)
{
    const CommandRun run = RunInProcess(Command::RunLintCommand, {QStringLiteral("--help")});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.out.startsWith(QStringLiteral("usage: kzpano-lint FILE...")));
    // The option is refused by this command, as the wrong calls above show, so its usage must not
    // offer it.
    EXPECT_FALSE(run.out.contains(QStringLiteral("--zoom")));
}

}  // namespace
