/*
 * Runs the data-file linter over small Shift-JIS files and compares its reports with findings
 * written out by hand. A shared table pairs file bytes with expected findings, and two
 * parameterized tests go through it: one checks code, line, column, severity and message text, the
 * other that reading by a different route gives identical findings. The separate tests after them
 * pin down the cap on kept findings, nested and cancelled runs, quoted text, the samples and a
 * file that cannot be opened. Expected line numbers rest on the five-line base file, so a line
 * added to it shifts them.
 */
#include "lint/DataFileLint.h"
#include "lint/LintCodes.h"

#include "TestFiles.h"

#include "QStringPrinter.h"

#include <QBuffer>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <ostream>
#include <vector>

namespace {

// A clean file: a viewpoint, two targets and two obstacles some 15 to 23 km to the north-west.
const QStringList base = {
    QStringLiteral("視点 35.12340 139.12340 100 X"),      QStringLiteral("山Ａ 35.20000 139.00000 1500 &000"),
    QStringLiteral("山Ｂ 35.20050 139.00100 1600 &001"),  QStringLiteral("尾根１ 35.17000 139.04300 700 &100"),
    QStringLiteral("尾根２ 35.17050 139.04400 750 &101"),
};

QStringList BaseWith(const QStringList& more) { return base + more; }
QStringList BaseViewedFrom(const QString& viewpointLine) { return QStringList{viewpointLine} + base.mid(1); }

// Positions count from 1, in decoded characters and not in bytes. In "山Ｃ 35.20100 139.00200 1400
// &0a1" the latitude starts at column 4, the longitude at 13, the elevation at 23 and the mark at
// 28, which is where those columns in the table come from.
struct Expected {
    const char* code;
    qsizetype line;
    qsizetype column;
    LintSeverity severity;
    const char16_t* says = u"";  ///< a part of the message
};

// The findings have to be complete: one more or one less than listed fails the case. Setting
// onlyCode narrows the comparison to a single code, and findings of other codes are then ignored,
// as in the UTF-8 case.
struct Case {
    const char* name;
    QByteArray file;
    std::vector<Expected> findings;  ///< all of them, in order
    LintInputs inputs = {};
    const char* onlyCode = nullptr;  ///< compare the findings of this code only
};

QByteArray Kzd(const QStringList& lines)
{
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += ShiftJis(line) + "\r\n";
    return bytes;
}

// GoogleTest finds this overload through the type of its argument and prints the case name in
// place of a dump of the object's bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

constexpr auto error = LintSeverity::Error;
constexpr auto warning = LintSeverity::Warning;
constexpr auto note = LintSeverity::Note;

// Two MiB, or 2,097,152 characters without a line break. It has to stay above the table, as the
// base lines do: such objects in one source file are initialized in order of definition, and the
// table copies this one while it is being built.
const QByteArray overlongLine(qsizetype{2} * 1024 * 1024, 'x');

const Case cases[] = {
    {"a clean file", Kzd(base), {}},
    {"KZ001 bytes that are not Shift-JIS, and a lead byte left alone at the end",
     Kzd(base) + ShiftJis(QStringLiteral("山")) + "\x85\x40 35.20100 139.00200 1400 &002\r\n"
         + ShiftJis(QStringLiteral("; 注")) + "\x82\r\n",
     {{"KZ001", 6, 2, error, u"0x85 0x40"}, {"KZ001", 7, 4, error, u"0x82"}}},
    {"KZ001 a UTF-8 byte-order mark", "\xEF\xBB\xBF" + Kzd(base), {{"KZ001", 1, 1, error, u"BOM"}}},
    {"KZ002 a file saved as UTF-8",
     (base.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8(),
     {{"KZ002", 1, 1, warning, u"UTF-8"}},
     {},
     "KZ002"},
    {"KZ003 a point and a viewpoint dropped by their first character",
     Kzd(BaseWith(
         {QStringLiteral(" 山Ｃ 35.20100 139.00200 1400 &002"), QStringLiteral("; 視点 35.12340 139.12340 100 X")})),
     {{"KZ003", 6, 1, warning, u"&002"}, {"KZ003", 7, 1, warning, u"視点の行"}}},
    {"KZ004 a number and a field that cannot be read",
     Kzd(BaseWith(
         {QStringLiteral("山Ｃ 35.20100 139.00200 1400 &0a1"), QStringLiteral("山Ｄ 35.20100 139.00200&003")})),
     {{"KZ004", 6, 28, warning, u"0a1"}, {"KZ004", 7, 13, warning, u"経度「139.00200&003」"}}},
    {"KZ005 a viewpoint line without its field blanks stops the viewpoint pass",
     Kzd(BaseViewedFrom(QStringLiteral("視点 35.12340 139.12340X"))),
     {{"KZ005", 1, 13, error, u"経度「139.12340X」"}}},
    {"KZ006 a point line without a half-width mark",
     Kzd(BaseWith({QStringLiteral("山Ｃ 35.20100 139.00200 1400 ＆002")})),
     {{"KZ006", 6, 1, warning, u"全角"}}},
    {"KZ007 an overlong line is counted, and the lines after it keep their numbers",
     Kzd(base) + overlongLine + "\r\n" + ShiftJis(QStringLiteral(" 山Ｃ 35.20100 139.00200 1400 &002\r\n")),
     {{"KZ007", 6, 1, error}, {"KZ003", 7, 1, warning}}},
    {"KZ010 a number used again, and a third time",
     Kzd(BaseWith({QStringLiteral("山Ａ２ 35.20010 139.00010 1500 &000"),
                   QStringLiteral("山Ａ３ 35.20020 139.00020 1500 &000")})),
     {{"KZ010", 6, 29, error, u"2 行目"}, {"KZ010", 7, 29, error, u"6 行目"}}},
    {"KZ011 no viewpoint line", Kzd(base.mid(1)), {{"KZ011", 1, 1, error}}},
    {"KZ011 no viewpoint line, but one given",
     Kzd(base.mid(1)),
     {{"KZ011", 1, 1, note}},
     {std::array{QStringLiteral("35.1234"), QStringLiteral("139.1234"), QStringLiteral("100")}}},
    {"KZ011 more than one viewpoint line",
     Kzd(BaseWith({QStringLiteral("視点２ 35.12340 139.12340 100 X")})),
     {{"KZ011", 1, 27, warning, u"6 行目"}}},
    {"KZ011 and KZ015 at one place come in the order of the checks",
     Kzd({QStringLiteral("X 35.12340 139.12340 100 X"), QStringLiteral("視点２ 35.12340 139.12340 100 X")}),
     {{"KZ015", 1, 1, warning}, {"KZ011", 1, 1, warning, u"2 行目"}}},
    {"KZ012 a point number of four digits, and one that a blank pushes past the three characters",
     Kzd(BaseWith({QStringLiteral("尾根３ 35.17100 139.04450 720 &1020"),
                   QStringLiteral("山Ｄ 35.20100 139.00200 1400 & 103")})),
     {{"KZ012", 6, 28, error, u"102 番"}, {"KZ012", 7, 28, error, u"「& 103」"}}},
    {"KZ013 a point line with an X is also the viewpoint, and the last one wins",
     Kzd(BaseWith({QStringLiteral("山X 35.20100 139.00200 1400 &002")})),
     {{"KZ011", 1, 27, warning, u"6 行目"}, {"KZ013", 6, 2, warning}, {"KZ104", 6, 4, warning, u"同じ位置"}}},
    {"KZ014 a viewpoint latitude that is not a number",
     Kzd(BaseViewedFrom(QStringLiteral("視点 35.1234a 139.12340 100 X"))),
     {{"KZ014", 1, 4, error, u"35.1234a"}}},
    {"KZ014 a viewpoint elevation without its blank",
     Kzd(BaseViewedFrom(QStringLiteral("視点 35.12340 139.12340 100X"))),
     {{"KZ014", 1, 23, error, u"100X"}}},
    {"KZ015 no point line", Kzd(base.mid(0, 1)), {{"KZ015", 1, 1, warning}}},
    {"KZ011 and KZ015 an empty file", QByteArray(), {{"KZ015", 1, 1, warning}, {"KZ011", 1, 1, error}}},
    {"KZ101 sixty seconds in a longitude",
     Kzd(BaseWith({QStringLiteral("山Ｃ 35.20100 139.00600 1400 &002")})),
     {{"KZ101", 6, 13, error, u"139°01′00.0″"}}},
    {"KZ101 on the viewpoint line, whose tenths round the seconds up to 60",
     Kzd(BaseViewedFrom(QStringLiteral("視点 35.12596 139.12340 100 X"))),
     {{"KZ101", 1, 4, error, u"35°13′00.6″"}}},
    {"KZ102 most point lines in decimal degrees",
     Kzd({base[0], QStringLiteral("山Ａ 35.20700 139.00000 1500 &000"), base[2],
          QStringLiteral("山Ｃ 35.20100 139.00800 1400 &002"), base[3],
          QStringLiteral("尾根２ 35.17650 139.04400 750 &101")}),
     {{"KZ101", 2, 4, error},
      {"KZ102", 2, 4, warning, u"5 行中 3 行"},
      {"KZ101", 4, 13, error},
      {"KZ101", 6, 5, error}}},
    {"KZ103 a latitude and longitude swapped, and a longitude beyond 180",
     Kzd(BaseWith(
         {QStringLiteral("山Ｃ 139.00200 35.20100 1400 &002"), QStringLiteral("山Ｄ 35.20100 239.00200 1400 &003")})),
     {{"KZ103", 6, 4, error, u"入れ替わって"}, {"KZ103", 7, 13, error, u"-180～180"}}},
    {"KZ104 points far away, near and on the viewpoint",
     Kzd(BaseWith({QStringLiteral("遠い 40.12340 139.12340 100 &050"),
                   QStringLiteral("近い 35.12341 139.12340 100 &052"),
                   QStringLiteral("同じ 35.12340 139.12340 100 &054")})),
     {{"KZ104", 6, 4, warning, u"500 km"},
      {"KZ124", 6, 4, note},
      {"KZ104", 7, 4, warning, u"10 m"},
      {"KZ104", 8, 4, warning, u"同じ位置"}}},
    {"KZ105 a longitude with a sixth decimal and a latitude with one digit of degrees",
     Kzd(BaseWith(
         {QStringLiteral("山Ｃ 35.20100 139.002001 1400 &002"), QStringLiteral("山Ｄ 5.20100 139.00210 1400 &050")})),
     {{"KZ105", 6, 13, warning, u"139°00′20.0″"},
      {"KZ105", 7, 4, warning, u"5°20′10.0″"},
      {"KZ104", 7, 4, warning},
      {"KZ124", 7, 4, note}}},
    {"KZ106 an elevation missing or not a number",
     Kzd(BaseWith(
         {QStringLiteral("山Ｃ 35.20100 139.00200 &002"), QStringLiteral("山Ｄ 35.20110 139.00210 約1400 &003")})),
     {{"KZ106", 6, 23, warning, u"標高がない"}, {"KZ106", 7, 23, warning, u"約1400"}}},
    {"KZ110 an elevation in feet and one below the lowest land",
     Kzd(BaseWith(
         {QStringLiteral("山Ｃ 35.20100 139.00200 14000 &002"), QStringLiteral("谷 35.20100 139.00200 -500 &050")})),
     {{"KZ110", 6, 23, warning, u"14000"}, {"KZ110", 7, 22, warning, u"-430"}}},
    {"KZ111 an elevation the draw drops",
     Kzd(BaseWith({QStringLiteral("山Ｃ 35.20100 139.00200 2000000 &002")})),
     {{"KZ111", 6, 23, error}}},
    {"KZ120 a ridge point that jumps away",
     Kzd(BaseWith({QStringLiteral("山Ｃ 35.30100 139.00200 1400 &002")})),
     {{"KZ120", 6, 4, warning, u"前の点 1（3 行目）"}}},
    {"KZ121 a drawn line across north",
     Kzd(BaseWith(
         {QStringLiteral("北西 35.20000 139.12000 1000 &010"), QStringLiteral("北東 35.20000 139.12500 1000 &011")})),
     {{"KZ121", 7, 4, warning, u"真北"}}},
    {"KZ124 a point beyond the horizon",
     Kzd(BaseWith({QStringLiteral("遠い山 36.30000 139.12340 100 &050")})),
     {{"KZ124", 6, 5, note, u"R = 14.7"}}},
    {"KZ130 no obstacle point", Kzd(base.mid(0, 3)), {{"KZ130", 1, 1, warning, u"100 m"}}},
};

// An empty fixture is enough, since the case comes through GetParam. Both parameterized tests use
// it and so run on the same table.
class LintCases : public ::testing::TestWithParam<Case> { };

// Lints the bytes from memory, drops findings of other codes when the case asks for one code, then
// compares the two lists pair by pair, so order counts.
TEST_P(LintCases, ReportsEachFindingAtItsLineAndColumn)
{
    const Case& c = GetParam();
    // QBuffer needs a modifiable array and works on it without copying, so the const case is
    // copied first and the copy outlives the device.
    QByteArray bytes = c.file;
    QBuffer device(&bytes);
    ASSERT_TRUE(device.open(QIODevice::ReadOnly));
    const LintResult result = LintDataFile(device, QStringLiteral("t.kzd"), c.inputs);
    ASSERT_EQ(result.status, LineReadStatus::Read);

    std::vector<LintFinding> findings;
    for (const LintFinding& f : result.findings)
        if (!c.onlyCode || f.code == QLatin1String(c.onlyCode))
            findings.push_back(f);
    // Built before the size check, so that a wrong count prints the findings that came back and
    // not just two numbers.
    QStringList got;
    for (const LintFinding& f : findings)
        got << QStringLiteral("%1 %2:%3 %4 %5")
                   .arg(f.code)
                   .arg(f.line)
                   .arg(f.column)
                   .arg(SeverityName(f.severity), f.message);
    // Has to be an ASSERT: the loop below indexes both lists with one counter and would run past
    // the end of the shorter one.
    ASSERT_EQ(findings.size(), c.findings.size()) << got.join(u'\n').toStdString();
    for (qsizetype i = 0; i < got.size(); ++i) {
        const LintFinding& f = findings[size_t(i)];
        const Expected& e = c.findings[size_t(i)];
        EXPECT_EQ(f.code, QLatin1String(e.code)) << got[i].toStdString();
        // Ties each finding to the shared list of codes: a code missing there, or reported at a
        // severity not listed for it, fails even where the case expects that severity. The
        // optional is tested first, so an unknown code is not dereferenced.
        const std::optional<LintCode> listed = LintCodeOf(f.code);
        EXPECT_TRUE(listed && listed->isReportedAs(f.severity))
            << "a code at a severity the list has: " << got[i].toStdString();
        EXPECT_EQ(f.line, e.line) << got[i].toStdString();
        EXPECT_EQ(f.column, e.column) << got[i].toStdString();
        EXPECT_EQ(f.severity, e.severity) << got[i].toStdString();
        EXPECT_TRUE(f.message.contains(QString::fromUtf16(e.says))) << got[i].toStdString();
        EXPECT_EQ(f.file, QStringLiteral("t.kzd"));
    }
}

// Reads as a pipe does: once, without a size.
class PipeDevice : public QIODevice {
public:
    explicit PipeDevice(const QByteArray& bytes)
        : bytes_(bytes)
    {
    }
    // Qt then offers no seeking on the device, so a check that needs the bytes a second time
    // cannot go back to the start for them.
    bool isSequential() const override { return true; }

protected:
    // Hands out the next block and moves on. With 10 bytes, 8 of them already read and room for 4,
    // it copies 2; from then on it returns 0.
    qint64 readData(char* data, qint64 maxSize) override
    {
        // Both arguments of std::min must have the same type, hence the cast of the size.
        const qint64 n = std::min(maxSize, qint64(bytes_.size()) - at_);
        std::copy_n(bytes_.constData() + at_, n, data);
        at_ += n;
        return n;
    }
    // QIODevice declares this pure virtual, so it must exist even for a device opened just for
    // reading; -1 reports an error.
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray bytes_;
    // Offset of the next unread byte. It moves forward from 0 up to the number of bytes and is not
    // set back.
    qint64 at_ = 0;
};

// Flattens a finding to one string, so a single comparison covers position, severity, message and
// source line, and a mismatch prints readable text. The values go into one arg call on purpose:
// they are put in together, so a percent sign and digit inside a message or data line is not taken
// for a placeholder.
QString Described(const LintFinding& f)
{
    return QStringLiteral("%1 %2:%3:%4 %5 %6 | %7")
        .arg(f.code, f.file, QString::number(f.line), QString::number(f.column), SeverityName(f.severity), f.message,
             f.lineText);
}

// A plain run over a seekable buffer sets the expected list; the other ways must give the same
// findings in the same order.
TEST_P(LintCases, ReadTwiceOrCopiedFromAPipeTheFindingsStayTheSame)
{
    const Case& c = GetParam();
    QByteArray bytes = c.file;
    QBuffer once(&bytes);
    ASSERT_TRUE(once.open(QIODevice::ReadOnly));
    QStringList expected;
    for (const LintFinding& f : LintDataFile(once, QStringLiteral("t.kzd"), c.inputs).findings)
        expected << Described(f);

    // Pairs a seekable and a sequential device with no room to hold findings, and a sequential one
    // with the room that heldLintFindings_bytes gives.
    const struct {
        const char* what;
        bool pipe;
        qsizetype held_bytes;
    } ways[] = {{"held none: read twice", false, 0},
                {"from a pipe", true, heldLintFindings_bytes},
                {"from a pipe, read twice", true, 0}};
    for (const auto& way : ways) {
        // Made anew for each way, so its read offset starts at 0. Of the two devices just the
        // chosen one is opened.
        PipeDevice pipe(bytes);
        QBuffer file(&bytes);
        // Without the cast the two branches have unrelated class types and the conditional does
        // not compile; with it both are a QIODevice.
        QIODevice& device = way.pipe ? static_cast<QIODevice&>(pipe) : file;
        ASSERT_TRUE(device.open(QIODevice::ReadOnly));
        QStringList got;
        const LintStatus status
            = StreamLintFindings(device, QStringLiteral("t.kzd"), c.inputs,
                                 [&](const LintFinding& f) { got << Described(f); }, {{}, way.held_bytes});
        EXPECT_EQ(status.status, LineReadStatus::Read) << way.what;
        EXPECT_EQ(got, expected) << way.what;
    }
}

// Runs each case through both parameterized tests. The generated test names carry an index by
// default, so the readable case name comes from PrintTo.
INSTANTIATE_TEST_SUITE_P(Fixtures, LintCases, ::testing::ValuesIn(cases));

TEST(LintDataFile, KeepsTheFirstFindingsAndCountsThemAll)
{
    TestFiles files;
    // Three numbers used again (errors) and two points dropped by their first character (warnings).
    const QString path = files.writeKzd(
        QStringLiteral("t.kzd"),
        BaseWith({QStringLiteral("山Ａ 35.20000 139.00000 1500 &000"), QStringLiteral(" 山 35.20000 139.00000 1 &005"),
                  QStringLiteral("山Ｂ 35.20050 139.00100 1600 &001"), QStringLiteral(" 山 35.20000 139.00000 1 &006"),
                  QStringLiteral("山Ａ 35.20000 139.00000 1500 &000")}));
    const LintResult all = LintDataFile(path);
    ASSERT_EQ(all.findings.size(), 5u);
    // Nothing kept, a part, and exactly all five, so 5, 3 and 0 findings are left out.
    for (const qsizetype kept : {qsizetype(0), qsizetype(2), qsizetype(5)}) {
        const LintResult some = LintDataFile(path, {}, {}, kept);
        ASSERT_EQ(some.findings.size(), size_t(kept));
        for (size_t i = 0; i < some.findings.size(); ++i)
            EXPECT_EQ(Described(some.findings[i]), Described(all.findings[i])) << "the first ones, in order";
        EXPECT_EQ(some.findingsLeftOut, 5 - kept);
        // The counts stand in the order error, warning, note and must not change with the cap. The
        // parentheses keep the macro from splitting its arguments at the commas inside the braces.
        EXPECT_EQ(some.countBySeverity, (std::array<qsizetype, 3>{3, 2, 0})) << "of all, kept or not";
    }
}

// Starts a whole second check inside the callback of a first one that has not returned yet. State
// shared between runs could show up here as findings lost, doubled or taken from the wrong file.
TEST(LintDataFile, ACheckStartedWhileAnotherTellsItsFindingsKeepsToItsOwnFile)
{
    TestFiles files;
    const QString outer
        = files.writeKzd(QStringLiteral("outer.kzd"), BaseWith({QStringLiteral(" 山 35.2 139.0 1 &005")}));
    const QString inner
        = files.writeKzd(QStringLiteral("inner.kzd"), BaseWith({QStringLiteral("山Ｃ 35.30100 139.00200 1400 &002")}));
    // Each file is first checked by itself, so the nested results are compared with runs that did
    // not overlap.
    QStringList expectedOuter, expectedInner;
    for (const LintFinding& f : LintDataFile(outer).findings)
        expectedOuter << Described(f);
    for (const LintFinding& f : LintDataFile(inner).findings)
        expectedInner << Described(f);

    QStringList gotOuter, gotInner;
    const LintStatus status = StreamLintFindings(outer, {}, [&](const LintFinding& f) {
        gotOuter << Described(f);
        for (const LintFinding& g : LintDataFile(inner).findings)
            gotInner << Described(g);
    });
    EXPECT_EQ(status.status, LineReadStatus::Read);
    EXPECT_EQ(gotOuter, expectedOuter);
    // One outer finding means the callback ran once, so gotInner holds a single inner run; a
    // second call would have doubled it.
    ASSERT_EQ(gotOuter.size(), 1);
    EXPECT_EQ(gotInner, expectedInner);
}

// The added line begins with a blank and would normally give a finding, so a count of zero comes
// from the cancelling and not from having nothing to tell.
TEST(LintDataFile, ACancelledCheckTellsNothingAndSaysSo)
{
    TestFiles files;
    const QString path = files.writeKzd(QStringLiteral("t.kzd"), BaseWith({QStringLiteral(" 山 35.2 139.0 1 &005")}));
    // Cancelling must be as silent with no room to hold findings as with the named limit.
    for (const qsizetype held_bytes : {heldLintFindings_bytes, qsizetype(0)}) {
        int told = 0;
        // The callback among the options answers false at its first call, which has to end the
        // check before a finding is passed on.
        const LintStatus status = StreamLintFindings(path, {}, [&](const LintFinding&) { ++told; },
                                                     {[](qint64, qint64) { return false; }, held_bytes});
        EXPECT_EQ(status.status, LineReadStatus::Cancelled);
        EXPECT_EQ(told, 0);
    }
}

TEST(LintDataFile, FindingsCarryTheirDecodedLine)
{
    const QString line = QStringLiteral("山Ａ２ 35.20010 139.00010 1500 &000");
    QByteArray bytes = Kzd(BaseWith({line}));
    QBuffer device(&bytes);
    ASSERT_TRUE(device.open(QIODevice::ReadOnly));
    const LintResult result = LintDataFile(device, QStringLiteral("t.kzd"));
    ASSERT_EQ(result.findings.size(), 1u);
    EXPECT_EQ(result.findings[0].lineText, line);
    // The column is 29 here. The three full-width characters at the front take two bytes each in
    // Shift-JIS, so a count in bytes would give 32 and miss the mark.
    EXPECT_EQ(result.findings[0].lineText.mid(result.findings[0].column - 1, 1), QStringLiteral("&"));
}

TEST(LintDataFile, MessagesQuoteAShortExcerptWithItsControlsForTheOutputToShow)
{
    // A field with control characters and no end, as a binary file gives.
    const QString line = QStringLiteral("山Ｃ 35.20100 \x1b[2J") + QString(5000, u'9') + QStringLiteral("&002");
    QByteArray bytes = Kzd(BaseWith({line}));
    QBuffer device(&bytes);
    ASSERT_TRUE(device.open(QIODevice::ReadOnly));
    const LintResult result = LintDataFile(device, QStringLiteral("t.kzd"));
    ASSERT_EQ(result.findings.size(), 1u);
    const QString& message = result.findings[0].message;
    // The field is over 5000 characters long, so a bound of 120 shows that the message quotes a
    // cut of it.
    EXPECT_LT(message.size(), 120) << message.toStdString();
    // The escape character arrives in the message unchanged, so code that prints messages has to
    // make control characters visible itself.
    EXPECT_TRUE(message.contains(QStringLiteral("「\x1b[2J9"))) << message.toStdString();
    EXPECT_EQ(result.findings[0].lineText, line) << "the line itself stays as read";
}

TEST(LintDataFile, TheSamplesAreClean)
{
    for (const char* sample : {"takao-fuji.kzd", "daibosatsu-fuji.kzd"}) {
        const LintResult result = LintDataFile(QStringLiteral(KZPANO_SAMPLES_DIR "/") + QString::fromLatin1(sample));
        // Stops at a sample that cannot be read, because its empty list of findings would
        // otherwise pass for a good result.
        ASSERT_EQ(result.status, LineReadStatus::Read) << sample;
        EXPECT_EQ(result.drawStatus, DrawStatus::Drawn) << sample;
        // Fails once per finding, so the output gives the place and text of each one instead of a
        // bare count.
        for (const LintFinding& f : result.findings)
            ADD_FAILURE() << sample << ":" << f.line << ":" << f.column << ": " << f.message.toStdString();
    }
}

// The path is asked for but no file is written there. The status tells of the failure, not a
// finding, so a caller must look at it before taking an empty list for a good result.
TEST(LintDataFile, AMissingFileIsNotChecked)
{
    TestFiles files;
    const LintResult result = LintDataFile(files.path(QStringLiteral("missing.kzd")));
    EXPECT_EQ(result.status, LineReadStatus::CannotOpen);
    EXPECT_TRUE(result.findings.empty());
}

}  // namespace
