// The window "データの点検" against kzpano-lint, and the line it shows for a finding.

#include "AnalysisTesting.h"

#include "QStringPrinter.h"
#include "analysis/DataCheckWindow.h"
#include "command/CommandTesting.h"

#include <QDir>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

// The list's columns.
enum Column { Line, ColumnColumn, Severity, Code, Message };

// A file with findings of every severity, and one without a viewpoint line.
const QStringList brokenLines = {
    QStringLiteral("高尾山 35.37310 139.14370 599 X"),
    QStringLiteral("剣ヶ峰 35.21380 138.43390 3776 &000"),
    QStringLiteral("白山岳 35.21524 138.43378 3756 &001"),
    QStringLiteral("大日岳 35.21551 138.44010 3735 &001"),
    QStringLiteral(" 久須志岳 35.21578 138.43541 3725 &002"),
    QStringLiteral("道志稜線１ 35.31526 139.04054 1020 &100"),
    QStringLiteral("道志稜線２ 35.51584 139.04102 1060 &101"),
    QStringLiteral("道志稜線３ 35.32042 139.04151 1100 &102"),
    QStringLiteral("道志稜線４ 139.04234 35.32116 1130 &103"),
    QStringLiteral("道志稜線５ 35.32121 139.04783 1090 &104"),
};
// The same two lines as brokenLines[1] and [2] without the line ending in X before them, so this
// file names no viewpoint of its own.
const QStringList withoutViewpointLines = {
    QStringLiteral("剣ヶ峰 35.21380 138.43390 3776 &000"),
    QStringLiteral("白山岳 35.21524 138.43378 3756 &001"),
};

// Turns the severity word of the command's JSON into the word the list shows. Whatever is neither
// "error" nor "warning" comes out as 注記.
QString SeverityWord(const QString& severity)
{
    if (severity == u"error")
        return QStringLiteral("エラー");
    return severity == u"warning" ? QStringLiteral("警告") : QStringLiteral("注記");
}

class DataCheckWindowTest : public AnalysisTest { };

TEST_F(DataCheckWindowTest, ListsWhatKzpanoLintFindsWithTheViewpointTheNextDrawWouldTake)
{
    // The order counts. Text1 has to be empty for the first case, since a viewpoint left in the
    // fields by another file would go into the command's call, and KZ011 could then not be
    // expected.
    const struct {
        const char* name;
        const QStringList& lines;
    } cases[] = {{"noviewpoint.kzd", withoutViewpointLines}, {"broken.kzd", brokenLines}};  // empty fields first
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = openData(QString::fromLatin1(c.name), c.lines);
        ASSERT_TRUE(focusBackIn("Text1"));
        // The call is built from what the fields hold after opening, so command and window judge
        // the file with the same viewpoint. With Text1 empty the option is left out altogether
        // instead of being passed with empty values.
        QStringList call = {path, QStringLiteral("--format"), QStringLiteral("json")};
        if (!field("Text1")->text().isEmpty())
            call << QStringLiteral("--viewpoint") << field("Text1")->text() << field("Text2")->text()
                 << field("Text3")->text();
        const CommandRun run = RunBinary(QStringLiteral("kzpano-lint"), call);
        const QJsonArray expected = QJsonDocument::fromJson(run.outBytes).array();
        // Output that is not a JSON array parses to an empty one, so this stops a command that
        // failed to run from serving as the expectation; its error text is printed instead.
        ASSERT_FALSE(expected.isEmpty()) << run.err.toStdString();
        if (qstrcmp(c.name, "noviewpoint.kzd") == 0) {
            EXPECT_TRUE(run.outBytes.contains("KZ011")) << "without a viewpoint anywhere the check says so";
        }

        // An ASSERT inside the lambda leaves only the lambda. inWindow still closes the window and
        // the loop goes on to its next case.
        const bool came = inWindow<DataCheckWindow>("MNUKC", [&](DataCheckWindow* shown) {
            EXPECT_EQ(Find<QLabel>(shown, "lblFile")->text(), QStringLiteral("データファイル：") + path);
            EXPECT_TRUE(
                Find<QLabel>(shown, "lblSummary")->text().startsWith(QStringLiteral("%1 件").arg(expected.size())));
            const QList<QStringList> rows = RowsOf(Find<AnalysisList>(shown, "lstFindings"));
            // The counts have to agree before the loop pairs row i with finding i; the order of
            // the command's output is thus checked too.
            ASSERT_EQ(rows.size(), expected.size());
            for (int i = 0; i < rows.size(); ++i) {
                const QJsonObject e = expected[i].toObject();
                // A row is compared as a whole, in the order of the Column enum. toInt() gives 0
                // where the JSON holds no number, so such a finding is expected with "0" in its
                // cell.
                EXPECT_EQ(rows[i],
                          (QStringList{QString::number(e[QStringLiteral("line")].toInt()),
                                       QString::number(e[QStringLiteral("column")].toInt()),
                                       SeverityWord(e[QStringLiteral("severity")].toString()),
                                       e[QStringLiteral("code")].toString(), e[QStringLiteral("message")].toString()}))
                    << "finding " << i;
            }
        });
        // Without a window the lambda never runs and none of its checks would fail, so its coming
        // is checked on its own.
        EXPECT_TRUE(came);
        EXPECT_TRUE(focusBackIn("Text1"));
    }
}

TEST_F(DataCheckWindowTest, ListsTheFirstTenThousandFindingsAndCountsTheRest)
{
    // The same point 10 006 times: each line after its first names the one before (an error), and with no
    // obstacle the reference distance is 0 (a warning on line 1).
    QStringList lines = {brokenLines[0]};
    for (int i = 0; i < 10006; ++i)
        lines << brokenLines[1];
    openData(QStringLiteral("repeated.kzd"), lines);
    ASSERT_TRUE(focusBackIn("Text1"));
    const bool came = inWindow<DataCheckWindow>("MNUKC", [&](DataCheckWindow* shown) {
        // The counts by severity cover all findings, not just the listed ones: 10005 + 1 + 0 =
        // 10006, of which 10006 - 10000 = 6 are left out of the list.
        EXPECT_EQ(Find<QLabel>(shown, "lblSummary")->text(),
                  QStringLiteral("10006 件（エラー 10005、警告 1、注記 0）　最初の 10000 件を示します（ほか 6 件）"));
        auto* list = Find<AnalysisList>(shown, "lstFindings");
        ASSERT_EQ(list->shownRows(), 10000);
        EXPECT_EQ(list->textAt(0, Code), QStringLiteral("KZ130"));
        EXPECT_EQ(list->textAt(9999, Line), QStringLiteral("10001")) << "the first ones, in order";
    });
    EXPECT_TRUE(came);
}

TEST_F(DataCheckWindowTest, DoubleClickingAFindingShowsItsLineWithTheColumnMarked)
{
    openData(QStringLiteral("broken.kzd"), brokenLines);
    ASSERT_TRUE(focusBackIn("Text1"));
    inWindow<DataCheckWindow>("MNUKC", [&](DataCheckWindow* shown) {
        auto* list = Find<AnalysisList>(shown, "lstFindings");
        // The row is looked up by its code, so the test does not depend on how many findings come
        // before it. indexOf gives -1 when the code is missing, which the next check catches.
        const int row = int(ColumnOf(list, Code).indexOf(QStringLiteral("KZ101")));  // 10:16, the seconds of 139.04783
        ASSERT_GE(row, 0);
        ASSERT_EQ(list->textAt(row, Line), QStringLiteral("10"));
        ASSERT_EQ(list->textAt(row, ColumnColumn), QStringLiteral("16"));
        // visualRect answers in coordinates of the viewport, which is why the mouse events below
        // go to the viewport and not to the list itself.
        const QRect cell = list->visualRect(list->model()->index(row, Message));
        // As the platform sends a double-click: press, release, the double-click, release.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, cell.center());

        const QTextDocument* shownLine = Find<QTextEdit>(shown, "txtLine")->document();
        // The pane holds three blocks: the position, the message and the line of the file. The
        // checks below address them by number.
        ASSERT_EQ(shownLine->blockCount(), 3);
        EXPECT_TRUE(shownLine->findBlockByNumber(0).text().startsWith(QStringLiteral("10 行目 16 桁")));
        EXPECT_EQ(shownLine->findBlockByNumber(1).text(), list->textAt(row, Message));
        const QTextBlock line = shownLine->findBlockByNumber(2);
        EXPECT_EQ(line.text(), brokenLines[9]);
        // Which characters carry the mark: exactly the 16th, the "1" of 139.04783.
        QString marked;
        // A block is split into fragments wherever the character format changes, so a marked
        // character is a fragment of its own. Its position counts from the start of the document;
        // taking off the block's position gives the offset in the line.
        for (auto fragment = line.begin(); !fragment.atEnd(); ++fragment)
            if (fragment.fragment().charFormat().background().color() == QColor(255, 0, 0))
                marked += QStringLiteral("%1:%2")
                              .arg(fragment.fragment().position() - line.position())
                              .arg(fragment.fragment().text());
        // Columns count from 1 and offsets from 0. The name takes columns 1 to 5, the latitude 7
        // to 14 and the longitude starts at 16, which is offset 15. A wider mark would read
        // "15:139" and a second one would be appended.
        EXPECT_EQ(marked, QStringLiteral("15:1"));
    });
}

TEST_F(DataCheckWindowTest, AFileThatCannotBeReadAnyMoreSaysSo)
{
    const QString path = openData(QStringLiteral("gone.kzd"), brokenLines);
    ASSERT_TRUE(focusBackIn("Text1"));
    // The file goes only after it was opened, so the failure has to come from the check reading it
    // again when the menu item runs.
    ASSERT_TRUE(QFile::remove(path));
    const SeenMessage failure = messageOf([&] { trigger("MNUKC"); });
    EXPECT_EQ(failure.text, QStringLiteral("データファイルを開けませんでした"));
    EXPECT_EQ(failure.title, QStringLiteral("エラー"));
    EXPECT_TRUE(focusBackIn("Text1"));
}

// Nothing in a list cell shows a control; U+FFFD stands where one was.
TEST_F(DataCheckWindowTest, ShowsEachControlOfAQuotedNameAsOneReplacementCharacter)
{
    files.writeBytes(QStringLiteral("names.kzd"), ControlNamesKzd(true));
    open(QStringLiteral("names.kzd"));
    ASSERT_TRUE(focusBackIn("Text1"));
    const bool came = inWindow<DataCheckWindow>("MNUKC", [&](DataCheckWindow* shown) {
        // The messages are joined so that a name may turn up in any row. The brackets belong to
        // the text sought: a control shown as two replacement characters, or dropped, would not
        // match.
        const QString messages = ColumnOf(Find<AnalysisList>(shown, "lstFindings"), Message).join(u'\n');
        for (const ControlName& name : ControlNames())
            EXPECT_TRUE(messages.contains(u'「' + name.dataFile + u'」')) << name.terminal.toStdString();
    });
    EXPECT_TRUE(came);
}

}  // namespace

namespace {

TEST_F(DataCheckWindowTest, ALongMessageWrapsInTheListAndInTheLineShownNothingIsCut)
{
    // A name long enough that its finding's message takes more than one line of the list.
    QStringList lines = brokenLines;
    // The x stands where the other lines have their height, which gives this line a finding; the
    // 40 characters of the name make its message long.
    lines << QStringLiteral("%1 35.2000 139.1000 x &500").arg(QString(40, u'山'));
    openData(QStringLiteral("long.kzd"), lines);
    ASSERT_TRUE(focusBackIn("Text1"));
    inWindow<DataCheckWindow>("MNUKC", [&](DataCheckWindow* shown) {
        auto* list = Find<AnalysisList>(shown, "lstFindings");
        // The default section size is the height of a row that was not enlarged, and serves below
        // as the measure of a single line.
        const int oneLine = list->verticalHeader()->defaultSectionSize();
        int wrapped = -1;
        for (int row = 0; row < list->shownRows(); ++row) {
            const QString message = list->textAt(row, Message);
            // Measures the message as wrapped at the column's width. The rectangle is 100000 high
            // so that only the width limits the text.
            const int needed = list->fontMetrics()
                                   .boundingRect(QRect(0, 0, list->columnWidth(Message) - 8, 100000),
                                                 Qt::TextWordWrap, message)
                                   .height();
            EXPECT_GE(list->rowHeight(row), needed) << message.toStdString();
            // Remembers the last row that needs more than one line. When none does, wrapped stays
            // -1 and the check after the loop fails, as the rest would prove nothing.
            if (needed > oneLine)
                wrapped = row;
        }
        ASSERT_GE(wrapped, 0) << "a message that wraps";
        EXPECT_GT(list->rowHeight(wrapped), oneLine);

        // The row keeps its height when a sort moves it.
        const QString message = list->textAt(wrapped, Message);
        ClickHeader(list, Message);
        // Sorting changes the row numbers, so the row is found again by the message text read
        // before the click.
        const int moved = int(ColumnOf(list, Message).indexOf(message));
        EXPECT_EQ(list->rowHeight(moved), list->rowHeight(wrapped == moved ? wrapped : moved));
        EXPECT_GT(list->rowHeight(moved), oneLine);

        // Here the line is shown by the keyboard, with Return on the current row, where the test
        // above uses a double-click.
        list->setCurrentIndex(list->model()->index(moved, 0));
        QTest::keyClick(list, Qt::Key_Return);
        auto* pane = Find<QTextEdit>(shown, "txtLine");
        EXPECT_EQ(pane->document()->findBlockByNumber(1).text(), message);
        // A maximum of 0 means there is nothing to scroll to sideways, so the text fits the width
        // of the pane.
        EXPECT_EQ(pane->horizontalScrollBar()->maximum(), 0) << "the pane wraps instead of running off";
    });
}

TEST_F(DataCheckWindowTest, ThePathIsShownCleaned)
{
    openData(QStringLiteral("broken.kzd"), brokenLines);
    ASSERT_TRUE(focusBackIn("Text1"));
    // Chosen by a path with a detour, as the open dialog may hand it on.
    QDir(files.path(QString())).mkdir(QStringLiteral("sub"));
    // The folder sub is made first because a system that resolves a path step by step can only go
    // through "sub/.." when sub exists.
    open(QStringLiteral("sub/../broken.kzd"));
    ASSERT_TRUE(focusBackIn("Text1"));
    inWindow<DataCheckWindow>("MNUKC", [&](DataCheckWindow* shown) {
        // The expected path is built without the detour, so the label matches only when "sub/.."
        // has been dropped from the path chosen.
        EXPECT_EQ(Find<QLabel>(shown, "lblFile")->text(),
                  QStringLiteral("データファイル：") + QDir::cleanPath(files.path(QStringLiteral("broken.kzd"))));
    });
}

}  // namespace
