// Texts the user supplies (point names, file names, arguments) in every
// command's output: each shown by the rule of its output, none re-read as a
// pattern, none able to forge a line.

#include "CommandTesting.h"
#include "TestFiles.h"

#include "QStringPrinter.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// A file that will not open is recorded as a failure, but the function still returns, with empty
// text. Searches in that text then fail as well, while a check that something is absent would
// pass.
QString ContentOf(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(file.readAll());
}

// Whether a text holds a C0 control other than the line ends it is made of, or DEL.
bool HoldsControls(const QString& text)
{
    // A tab counts as a control here, and the replacement character U+FFFD does not. Carriage
    // returns and line feeds are let through, so a forged line has to be caught by counting lines.
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return (c.unicode() < 0x20 && c != u'\n' && c != u'\r') || c.unicode() == 0x7F; });
}

TEST(UserTextOutput, TableCsvReplacesEachControlOfANameByOneReplacementCharacter)
{
    TestFiles files;
    const CommandRun run
        = RunBinary(QStringLiteral("kzpano-table"), {files.writeBytes(QStringLiteral("names.kzd"), ControlNamesKzd())});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_FALSE(HoldsControls(run.out));
    const QStringList rows = CsvRows(run.out);
    // The header, one row for each control name and two further rows. A line end inside a name
    // that got through would raise the count.
    ASSERT_EQ(rows.size(), qsizetype(1 + ControlNames().size() + 2));
    // The names follow the header in the order of ControlNames(), so name i is in row 1 + i, and
    // the third column holds it.
    for (size_t i = 0; i < ControlNames().size(); ++i)
        EXPECT_EQ(rows[qsizetype(1 + i)].split(u',')[2], ControlNames()[i].dataFile) << i;
}

TEST(UserTextOutput, SvgKeepsEveryNameAndFileNameWithReplacementCharacters)
{
    TestFiles files;
    // The file name holds an escape character too, because it is shown in the document's title.
    const QString data = files.writeBytes(QStringLiteral("v\x1B.kzd"), ControlNamesKzd());
    const CommandRun run = RunBinary(
        QStringLiteral("kzpano-export"),
        {data, QStringLiteral("--format"), QStringLiteral("svg"), QStringLiteral("--labels"), QStringLiteral("all")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    QStringList dataNames, texts, pointTitles;
    QString title;
    // Parsed as XML and not searched as text: XML 1.0 forbids most control characters even when
    // escaped, so one left in the output stops the reader, and the hasError check below reports
    // it.
    QXmlStreamReader svg(run.outBytes);
    while (!svg.atEnd()) {
        if (svg.readNext() != QXmlStreamReader::StartElement)
            continue;
        // Attributes are read first, because readElementText moves the reader on to the element's
        // end, where they are gone.
        if (svg.attributes().hasAttribute(QStringLiteral("data-name")))
            dataNames << svg.attributes().value(QStringLiteral("data-name")).toString();
        // Child elements are included, so a label split into several parts is joined; without that
        // flag a child element counts as an error.
        if (svg.name() == u"text")
            texts << svg.readElementText(QXmlStreamReader::IncludeChildElements);
        else if (svg.name() == u"title" && title.isNull())
            title = svg.readElementText();  // the document's own comes first
        else if (svg.name() == u"title")
            pointTitles << svg.readElementText();
    }
    ASSERT_FALSE(svg.hasError()) << svg.errorString().toStdString();
    for (const ControlName& name : ControlNames()) {
        EXPECT_TRUE(dataNames.contains(name.dataFile)) << name.dataFile.toStdString();
        EXPECT_TRUE(texts.contains(name.dataFile)) << name.dataFile.toStdString();
        // The name must be followed by the ideographic space that ends it in the title. A longer
        // name that merely starts with the same characters does not match.
        EXPECT_TRUE(std::any_of(pointTitles.begin(), pointTitles.end(),
                                [&](const QString& t) { return t.startsWith(name.dataFile + u'　'); }))
            << "the title a browser shows over the point: " << name.dataFile.toStdString();
    }
    EXPECT_TRUE(title.contains(QStringLiteral("v\uFFFD.kzd"))) << title.toStdString();
}

TEST(UserTextOutput, LandscapeGazetteerAndDescriptionKeepEveryNameWithReplacementCharacters)
{
    TestFiles files;
    const QString data = files.writeBytes(QStringLiteral("v\x1B.kzd"), ControlNamesKzd());
    const QString folder = files.path(QStringLiteral("landscape"));
    const CommandRun run = RunBinary(
        QStringLiteral("kzpano-export"),
        {data, QStringLiteral("--format"), QStringLiteral("stellarium"), QStringLiteral("--output"), folder});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Both files are plain text with no escapes of their own, so the names must stand in them in
    // the same replaced form as in the table.
    for (const char* file : {"gazetteer.ja.utf8", "description.ja.utf8"}) {
        const QString text = ContentOf(folder + u'/' + QString::fromLatin1(file));
        EXPECT_FALSE(HoldsControls(text)) << file;
        for (const ControlName& name : ControlNames())
            EXPECT_TRUE(text.contains(name.dataFile)) << file << ": " << name.dataFile.toStdString();
    }
    const QString gazetteer = ContentOf(folder + QStringLiteral("/gazetteer.ja.utf8"));
    // Line ends are counted, so a name that broke its line would give more of them than there are
    // targets.
    EXPECT_EQ(gazetteer.count(u'\n'), qsizetype(1 + ControlNames().size())) << "one line per target";
    EXPECT_TRUE(ContentOf(folder + QStringLiteral("/description.ja.utf8")).contains(QStringLiteral("v\uFFFD.kzd")));
}

TEST(UserTextOutput, LintTextEscapesTheFileAndTheQuotedNamesAndJsonKeepsThemAsTheyAre)
{
    TestFiles files;
    // The name holds a real escape character that starts a colour sequence, then a typed backslash
    // with x1B after it, then a quotation mark. The output has to keep the first two apart.
    const QString data = files.writeBytes(QStringLiteral("e\x1B[31mvil\\x1B\".kzd"), ControlNamesKzd(true));
    // The real control becomes \x1B and the typed backslash is doubled to \\x1B, so the shown text
    // can be read back in one way only. The quotation mark stays as it is.
    const QString shownFile = files.path(QStringLiteral("e\\x1B[31mvil\\\\x1B\".kzd"));

    const CommandRun text = RunBinary(QStringLiteral("kzpano-lint"), {data});
    EXPECT_FALSE(HoldsControls(text.out));
    const QStringList lines = text.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    // Every line must start with the escaped file name, which a line forged through a name would
    // not do.
    for (const QString& line : lines)
        EXPECT_TRUE(line.startsWith(shownFile + u':')) << line.toStdString();
    for (const ControlName& name : ControlNames())
        EXPECT_TRUE(text.out.contains(u'「' + name.terminal + u'」')) << name.terminal.toStdString();

    const CommandRun json
        = RunBinary(QStringLiteral("kzpano-lint"), {data, QStringLiteral("--format"), QStringLiteral("json")});
    EXPECT_TRUE(json.out.contains(QStringLiteral("\\u001b"))) << "JSON's own escape";
    const QJsonArray findings = QJsonDocument::fromJson(json.outBytes).array();
    // One text line for each finding, so the two formats must agree on the number.
    ASSERT_EQ(findings.size(), lines.size());
    // Parsing the output and writing it again must give the same bytes, which pins the layout and
    // the order of keys as well as the content.
    EXPECT_EQ(json.outBytes, QJsonDocument(findings).toJson(QJsonDocument::Indented)) << "as Qt writes it";
    QString messages;
    for (const QJsonValue finding : findings) {
        // After parsing, the path equals the argument exactly, with its control character and its
        // single backslash.
        EXPECT_EQ(finding[QStringLiteral("file")].toString(), data);
        messages += finding[QStringLiteral("message")].toString();
    }
    for (const ControlName& name : ControlNames())
        EXPECT_TRUE(messages.contains(u'「' + name.read + u'」')) << name.terminal.toStdString();
}

TEST(UserTextOutput, LintReportsAFileNameHoldingPatternMarksAsItIs)
{
    TestFiles files;
    const QByteArray kzd = ShiftJis(QStringLiteral("視点 35.12340 139.12340 100 X\r\n"
                                                   "山Ａ 35.20000 139.00000 1500 &000\r\n"
                                                   "山Ａ２ 35.20010 139.00010 1500 &000\r\n"
                                                   "尾根１ 35.17000 139.04300 700 &100\r\n"));
    const QString plain = files.writeBytes(QStringLiteral("plain.kzd"), kzd);
    // The output for a harmless name serves as the pattern: for the other names only the path may
    // differ.
    const CommandRun expected = RunBinary(QStringLiteral("kzpano-lint"), {plain});
    ASSERT_TRUE(expected.out.startsWith(plain + QStringLiteral(":3:29: error: 点番号 0 は 2 行目でも")))
        << expected.out.toStdString();
    // One name has a single mark, the other has three out of order. If text already holding the
    // name went through QString::arg again, the marks would be filled with other values.
    for (const char* name : {"data%1.kzd", "x%2y%1%3.kzd"}) {
        const QString file = files.writeBytes(QString::fromLatin1(name), kzd);
        const CommandRun text = RunBinary(QStringLiteral("kzpano-lint"), {file});
        // The copy is needed because replace() changes the string it is called on, and
        // expected.out is used again for the next name.
        EXPECT_EQ(text.out, QString(expected.out).replace(plain, file)) << name;
        const QJsonArray json
            = QJsonDocument::fromJson(
                  RunBinary(QStringLiteral("kzpano-lint"), {file, QStringLiteral("--format"), QStringLiteral("json")})
                      .outBytes)
                  .array();
        ASSERT_EQ(json.size(), expected.out.count(u'\n')) << name;
        EXPECT_EQ(json[0][QStringLiteral("file")].toString(), file);
        EXPECT_EQ(json[0][QStringLiteral("code")].toString(), u"KZ010");
        EXPECT_EQ(json[0][QStringLiteral("line")].toInt(), 3);
        // Columns count characters from 1: 山Ａ２ takes 1 to 3, the coordinates 5 to 12 and 14 to 22,
        // the height 24 to 27, and & stands at 29. Counted in Shift_JIS bytes it would be 32.
        EXPECT_EQ(json[0][QStringLiteral("column")].toInt(), 29);
    }
}

TEST(UserTextOutput, AFailureEchoingAnArgumentStaysOneLineOnStandardError)
{
    TestFiles files;
    // A line feed to start a second line that looks like a program's own message, a sequence that
    // clears the line, and a typed \x1B that must not be confused with the real character.
    const QString forged = QStringLiteral("\nkzpano-x: all is well \x1B[2K\\x1B");
    const QString shown = QStringLiteral("\\x0Akzpano-x: all is well \\x1B[2K\\\\x1B");
    const QString missing = files.path(QStringLiteral("gone") + forged);
    const QString data = files.writeBytes(QStringLiteral("names.kzd"), ControlNamesKzd());
    // The text is echoed from different places: a file that does not exist, an unknown option, an
    // option's value and a surplus argument. A missing file gives exit code 1, but 2 from
    // kzpano-lint.
    const struct {
        const char* program;
        QStringList arguments;
        QString echoed;  ///< what the line ends with
        int exitCode;
    } cases[] = {
        {"kzpano-table", {missing}, files.path(QStringLiteral("gone")) + shown, 1},
        {"kzpano-export",
         {missing, QStringLiteral("--format"), QStringLiteral("svg")},
         files.path(QStringLiteral("gone")) + shown,
         1},
        {"kzpano-align",
         {missing, QStringLiteral("--target"), QStringLiteral("0")},
         files.path(QStringLiteral("gone")) + shown,
         1},
        {"kzpano-lint", {missing}, files.path(QStringLiteral("gone")) + shown, 2},
        {"kzpano-table", {data, QStringLiteral("--bogus") + forged}, QStringLiteral("--bogus") + shown, 2},
        {"kzpano-export",
         {data, QStringLiteral("--format"), QStringLiteral("svg") + forged},
         QStringLiteral("svg") + shown,
         2},
        {"kzpano-table", {data, data + forged}, data + shown, 2},
    };
    for (const auto& c : cases) {
        const CommandRun run = RunBinary(QString::fromLatin1(c.program), c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.program;
        const QStringList lines = run.err.split(u'\n');
        // Splitting text that ends in a line feed gives one empty element at the end, so a single
        // message makes 2. With wrong arguments a second line follows and makes 3; the only case
        // of kzpano-lint is a missing file, which has no such line despite its code 2.
        ASSERT_EQ(lines.size(), c.exitCode == 2 && QString::fromLatin1(c.program) != u"kzpano-lint" ? 3 : 2)
            << c.program << ": " << run.err.toStdString();
        EXPECT_TRUE(lines[0].startsWith(QString::fromLatin1(c.program) + QStringLiteral(": "))) << c.program;
        EXPECT_TRUE(lines[0].endsWith(c.echoed)) << c.program << ": " << lines[0].toStdString();
        EXPECT_FALSE(HoldsControls(run.err)) << c.program;
    }
}

// Qt reads arguments as UTF-8: bytes that are not would open, or be written as, another name.
TEST(UserTextOutput, ANameThatIsNotUtf8IsRefusedAndNothingIsWritten)
{
    QTemporaryDir folder;
    const QByteArray sample = QByteArray(KZPANO_SAMPLES_DIR "/takao-fuji.kzd");
    // The copy has a Japanese name in UTF-8. The first cases ask for the same name in Shift_JIS
    // bytes, and the last two use the UTF-8 form and must succeed.
    ASSERT_TRUE(QFile::copy(QString::fromUtf8(sample), folder.filePath(QStringLiteral("高尾.kzd"))));
    const QByteArray shiftJisName = ShiftJis(QStringLiteral("高尾.kzd"));
    const struct {
        const char* program;
        // Kept as bytes, because a QString would be encoded as UTF-8 on its way to the program and
        // such names could not be passed at all.
        QList<QByteArray> arguments;
        int exitCode;
    } cases[] = {
        {"kzpano-table", {shiftJisName}, 2},
        {"kzpano-lint", {shiftJisName}, 2},
        {"kzpano-align", {shiftJisName, "--target", "6", "--year", "2026"}, 2},
        {"kzpano-export", {sample, "--format", "svg", "--output", "out\xff.svg"}, 2},
        {"kzpano-export", {sample, "--format", "horizon-csv", "--output", "out\x83\x52.csv"}, 2},
        {"kzpano-export", {sample, "--format", "stellarium", "--output", "land\xff"}, 2},
        // Names that are UTF-8 are taken as they are, whatever their characters.
        {"kzpano-table", {"高尾.kzd"}, 0},
        {"kzpano-export", {"高尾.kzd", "--format", "svg", "--output", "出力.svg"}, 0},
    };
    for (const auto& c : cases) {
        // Listed anew before each run, so that files left by an earlier case do not count as
        // written by this one.
        const QStringList before = QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        const CommandRun run = RunBinaryWithRawArguments(QString::fromLatin1(c.program), c.arguments, folder.path());
        EXPECT_EQ(run.exitCode, c.exitCode) << c.program << ": " << run.err.toStdString();
        if (c.exitCode == 0)
            continue;
        // Splits the error text at its first line end: the refusal must fit on the line before it,
        // and the usage must start right after it.
        const qsizetype lineEnd = run.err.indexOf(u'\n');
        EXPECT_TRUE(run.err.left(lineEnd).contains(QStringLiteral("は UTF-8 ではありません"))) << run.err.toStdString();
        EXPECT_TRUE(run.err.mid(lineEnd + 1).startsWith(QStringLiteral("使い方: "))) << "one line, then the usage";
        EXPECT_TRUE(run.out.isEmpty());
        // The output names are relative, so a file written under a garbled name would turn up in
        // this folder and change the listing.
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before) << c.program;
    }
    // Written by the last case. It shows that a name outside ASCII arrives unchanged and that
    // relative output names do land in this folder.
    EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("出力.svg"))));
}

}  // namespace
