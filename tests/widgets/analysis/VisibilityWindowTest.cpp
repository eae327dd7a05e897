// The window "見え方の判定" against kzpano-table --visibility, its sorting,
// and the marker it puts over the picture.

#include "AnalysisTesting.h"

#include "QStringPrinter.h"
#include "analysis/VisibilityWindow.h"
#include "command/CommandTesting.h"
#include "ui/EntryField.h"

#include <QHash>
#include <QLabel>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// Opens the window from the main window's menu over the drawn sample and compares its list with
// what the table command writes for the same file and margin. CommandRows fetches the expected
// values, and WordOf and Decimals bring them into the window's wording and rounding; InOrder
// judges the sorts. The marker tests set two images side by side: picture(), which must stay as
// drawn, and shownPicture(), a grab of the control, in which the ring is found by its pure blue.
const QString takao = QStringLiteral("takao-fuji.kzd");

// The list's columns.
enum Column { Number, Name, Azimuth, Distance, ElevationAngle, VerdictColumn, Occluder, Clearance, Sensitivity };

// What the window shows for each verdict the command writes, in the verdicts' order.
const std::pair<const char*, const char16_t*> verdictWords[] = {
    {"visible", u"見える"},
    {"marginal", u"ぎりぎり"},
    {"hidden", u"隠れる"},
    {"uncovered", u"線の外"},
    {"beyond_horizon", u"地平線の向こう"},
};

// A code missing from the table comes back with a question mark before it, so the comparison with
// the cell fails and its message names the code.
QString WordOf(const QString& code)
{
    for (const auto& [c, word] : verdictWords)
        if (code == QLatin1String(c))
            return QString::fromUtf16(word);
    return QStringLiteral("?") + code;
}

// The rank is the word's place in verdictWords, so that table's order is the sort order the tests
// expect: 見える is 0, 地平線の向こう is 4. An unknown word gives -1 and ranks before them all.
int RankOf(const QString& word)
{
    for (int i = 0; i < int(std::size(verdictWords)); ++i)
        if (word == QString::fromUtf16(verdictWords[i].second))
            return i;
    return -1;
}

// With 3 decimals and a scale of 1e-3, "12345.6" becomes "12.346". An empty text would read as
// zero, so a cell that may be empty has to be handled by the caller.
QString Decimals(const QString& number, int decimals, double scale = 1)
{
    return QString::number(number.toDouble() * scale, 'f', decimals);
}

class VisibilityWindowTest : public AnalysisTest {
protected:
    // The rows kzpano-table --visibility writes for the sample, by point number.
    static QHash<QString, QStringList> CommandRows(const QString& margin)
    {
        const CommandRun run
            = RunBinary(QStringLiteral("kzpano-table"),
                        {samplePath(takao), QStringLiteral("--visibility"), QStringLiteral("--margin"), margin});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        QStringList rows = CsvRows(run.out);
        // The header has to go, or it would count as a point and the number of rows would not
        // match the list's.
        rows.removeFirst();
        // Each row is cut at every comma, so the field indices the tests use hold only while no
        // name in the sample contains one.
        QHash<QString, QStringList> byNumber;
        for (const QString& row : rows)
            byNumber.insert(row.section(u',', 0, 0), row.split(u','));
        return byNumber;
    }

    // The picture as the screen shows it, border included.
    QImage shownPicture() const { return control<PictureBox>("Picture1")->grab().toImage(); }
};

TEST_F(VisibilityWindowTest, ListsWhatKzpanoTableJudgesAtEachMarginAndKeepsTheMargin)
{
    drawSample(takao);
    // 100 has to stay last and differ from the opening 10: the reopened window is expected to show
    // it, which proves that the margin was kept.
    const char* margins[] = {"10", "0", "100"};  // the first as the window opens
    // A failed ASSERT inside this lambda leaves just the lambda; the test itself goes on after the
    // call.
    const bool came = inWindow<VisibilityWindow>("MNUKV", [&](VisibilityWindow* shown) {
        auto* list = Find<AnalysisList>(shown, "lstPoints");
        for (const char* margin : margins) {
            SCOPED_TRACE(margin);
            Find<EntryField>(shown, "txtMargin")->setText(QString::fromLatin1(margin));
            const QHash<QString, QStringList> expected = CommandRows(QString::fromLatin1(margin));
            const QList<QStringList> rows = RowsOf(list);
            // Equal counts, together with the lookup of each row's number below, keep the list
            // from leaving out points the command reports.
            ASSERT_EQ(rows.size(), expected.size());
            for (const QStringList& row : rows) {
                ASSERT_TRUE(expected.contains(row[Number])) << row[Number].toStdString();
                const QStringList& e = expected[row[Number]];
                const std::string which = row[Number].toStdString();
                EXPECT_EQ(row[Name], e[2]) << which;
                EXPECT_EQ(row[Azimuth], Decimals(e[7], 4)) << which;
                EXPECT_EQ(row[Distance], Decimals(e[6], 3, 1e-3)) << which;
                EXPECT_EQ(row[ElevationAngle], Decimals(e[11], 4)) << which;
                EXPECT_EQ(row[VerdictColumn], WordOf(e[12])) << which;
                EXPECT_EQ(row[Occluder], e[13]) << which;
                // An empty clearance must stay empty; passed through Decimals it would turn into
                // "0.0".
                EXPECT_EQ(row[Clearance], e[15].isEmpty() ? QString() : Decimals(e[15], 1)) << which;
                // The mark stands when at least one of the three further verdicts differs from the
                // row's own. With "visible" in field 12 and "visible", "marginal", "visible" in 17
                // to 19, the cell shows ※.
                const bool changes = e[17] != e[12] || e[18] != e[12] || e[19] != e[12];
                EXPECT_EQ(row[Sensitivity], changes ? QStringLiteral("※") : QString()) << which;
            }
        }
    });
    ASSERT_TRUE(came);
    ASSERT_TRUE(focusBackIn("Text1"));
    QString marginShown;
    inWindow<VisibilityWindow>(
        "MNUKV", [&](VisibilityWindow* shown) { marginShown = Find<EntryField>(shown, "txtMargin")->text(); });
    EXPECT_EQ(marginShown, QStringLiteral("100")) << "the window opens with the margin last used";
}

TEST_F(VisibilityWindowTest, AMarginThatIsNoMarginLeavesTheListAsItWas)
{
    drawSample(takao);
    const QString outOfRange = QStringLiteral("余裕は 0～1000000 m の値を入れて下さい");
    // Texts that are not numbers leave the list alone without the range message; numbers outside
    // the range bring it up. "abc" follows two out-of-range entries, so it also checks that the
    // message goes away again.
    const struct {
        const char* typed;
        bool saysOutOfRange;
    } cases[] = {{"", false}, {"-5", true}, {"2000000", true}, {"abc", false}};
    inWindow<VisibilityWindow>("MNUKV", [&](VisibilityWindow* shown) {
        auto* margin = Find<EntryField>(shown, "txtMargin");
        auto* list = Find<AnalysisList>(shown, "lstPoints");
        // A margin other than the opening 10 is set first, so that a refused entry falling back to
        // the opening value would be noticed.
        margin->setText(QStringLiteral("100"));
        // This snapshot holds the verdicts in their shown order, so a refused entry may not
        // reorder them either.
        const QStringList judged = ColumnOf(list, VerdictColumn);
        ASSERT_EQ(judged.count(QStringLiteral("ぎりぎり")), 4) << "as kzpano-table --margin 100";
        for (const auto& c : cases) {
            SCOPED_TRACE(c.typed);
            margin->setText(QString::fromLatin1(c.typed));
            EXPECT_EQ(ColumnOf(list, VerdictColumn), judged);
            EXPECT_EQ(Find<QLabel>(shown, "lblSummary")->text() == outOfRange, c.saysOutOfRange);
            // The window's own margin is checked as well as the list, since it must stay at the
            // last accepted value while the field shows the refused text.
            EXPECT_EQ(shown->margin_m(), 100);
        }
    });
    QString marginShown;
    inWindow<VisibilityWindow>(
        "MNUKV", [&](VisibilityWindow* shown) { marginShown = Find<EntryField>(shown, "txtMargin")->text(); });
    EXPECT_EQ(marginShown, QStringLiteral("100")) << "the last margin that was one";
}

// Whether `cells` are in the order `key` gives, empty cells last.
bool InOrder(const QStringList& cells, const std::function<double(const QString&)>& key, bool ascending)
{
    // The cells are split at the first empty one, and a filled cell after it fails in both
    // directions. Ascending, "-3.5", "12.0", "" passes, while "12.0", "", "-3.5" does not.
    const auto firstEmpty = std::find(cells.begin(), cells.end(), QString());
    if (std::any_of(firstEmpty, cells.end(), [](const QString& c) { return !c.isEmpty(); }))
        return false;
    // The comparison is strict, so neighbours with equal keys count as sorted either way. This
    // matters for the verdicts, where many rows can share one word.
    return std::is_sorted(cells.begin(), firstEmpty, [&](const QString& a, const QString& b) {
        return ascending ? key(a) < key(b) : key(a) > key(b);
    });
}

TEST_F(VisibilityWindowTest, OpensWithTheTargetsFirstAndSortsByAColumnEachWayWithEmptyCellsLast)
{
    drawSample(takao);
    inWindow<VisibilityWindow>("MNUKV", [&](VisibilityWindow* shown) {
        auto* list = Find<AnalysisList>(shown, "lstPoints");
        // Compared as numbers, since as texts "100" would come before "6".
        auto number = [](const QString& c) { return c.toDouble(); };
        const QStringList numbers = ColumnOf(list, Number);
        EXPECT_TRUE(InOrder(numbers, number, true));
        EXPECT_EQ(numbers.first(), QStringLiteral("0"));

        // Number follows Clearance so that its first click comes while another column is sorted,
        // although the list already opens in the order of the numbers.
        const struct {
            Column column;
            std::function<double(const QString&)> key;
        } sorts[] = {
            {Clearance, number},  // signed numbers of different lengths, and empty cells
            {Number, number},
            {VerdictColumn, [](const QString& c) { return double(RankOf(c)); }},
        };
        for (const auto& sort : sorts) {
            SCOPED_TRACE(int(sort.column));
            ClickHeader(list, sort.column);
            EXPECT_TRUE(InOrder(ColumnOf(list, sort.column), sort.key, true)) << "first click: ascending";
            ClickHeader(list, sort.column);
            EXPECT_TRUE(InOrder(ColumnOf(list, sort.column), sort.key, false)) << "second click: descending";
            // Sorting may move rows but not lose or add them.
            EXPECT_EQ(ColumnOf(list, sort.column).size(), numbers.size());
        }
    });
}

// The pixels of the marker's colour in an image, as (x, y).
QList<QPoint> BluePixels(const QImage& image)
{
    // Only exact pure blue counts, so pixels blended with the picture are left out. The positions
    // are those of the image passed in; for a grab of the control they include its border.
    QList<QPoint> blue;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == QColor(0, 0, 255))
                blue << QPoint(x, y);
    return blue;
}

TEST_F(VisibilityWindowTest, ChoosingARowRingsItsPointOnTheScreenButNeverInTheImageUntilTheNextDrawOrClear)
{
    drawSample(takao);
    const QImage drawn = picture();
    // The draw itself must hold no pure blue, or the pixels found later could not be put down to
    // the ring.
    ASSERT_TRUE(BluePixels(shownPicture()).isEmpty());
    // 剣ヶ峰, point 6, where the draw plotted it (and the picture's one-pixel border).
    const QStringList summit = CommandRows(QStringLiteral("10")).value(QStringLiteral("6"));
    ASSERT_FALSE(summit.isEmpty());
    const QPoint centre(Pixels(summit[9].toInt()) + 1, Pixels(summit[10].toInt()) + 1);

    auto expectRingAroundTheSummit = [&](const char* when) {
        const QList<QPoint> blue = BluePixels(shownPicture());
        // The count comes first because the loop below would pass on an empty list.
        EXPECT_GT(blue.size(), 12) << when;
        for (const QPoint& p : blue) {
            // The lower bound makes it a ring and not a filled disc: a pixel 3 across and 4 down
            // lies at distance 5 and passes, one at 1 and 2 lies at about 2.2 and fails.
            const double r = std::hypot(p.x() - centre.x(), p.y() - centre.y());
            EXPECT_TRUE(r >= 3 && r <= 7) << when << ": " << p.x() << "," << p.y();
        }
        EXPECT_EQ(picture(), drawn) << when << ": the image holds only what was drawn";
    };
    inWindow<VisibilityWindow>("MNUKV", [&](VisibilityWindow* shown) {
        auto* list = Find<AnalysisList>(shown, "lstPoints");
        // The row is looked up by number, since its place depends on the current sort.
        const int row = int(ColumnOf(list, Number).indexOf(QStringLiteral("6")));
        ASSERT_GE(row, 0);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(row, Name)).center());
        expectRingAroundTheSummit("while the window is up");
    });
    // The ring outlives the window, which is why the steps below need a clear or a draw to remove
    // it.
    expectRingAroundTheSummit("after the window has closed");

    save(QStringLiteral("marked.bmp"));
    // Comparing two QImages takes in their format too, so the file read back is brought to RGB32
    // first.
    EXPECT_EQ(QImage(files.path(QStringLiteral("marked.bmp"))).convertToFormat(QImage::Format_RGB32), drawn)
        << "a saved picture holds no marker";

    const std::pair<const char*, const char*> removers[] = {{"a clear", "MNUFX"}, {"a draw", "MNUDE"}};
    for (const auto& [what, item] : removers) {
        SCOPED_TRACE(what);
        // The point is chosen anew in each round, because the item tried before has taken the ring
        // away.
        inWindow<VisibilityWindow>("MNUKV",
                                   [&](VisibilityWindow* shown) { Find<AnalysisList>(shown, "lstPoints")->choose(6); });
        // Without a ring here, finding none after the item would prove nothing.
        ASSERT_FALSE(BluePixels(shownPicture()).isEmpty());
        trigger(item);
        EXPECT_TRUE(BluePixels(shownPicture()).isEmpty());
    }
}

}  // namespace

namespace {

// Whether the row shown at `row` lies within the list's viewport.
bool RowInView(const AnalysisList* list, int row)
{
    // A row cut off by the viewport's edge still counts as in view. A row of -1, as a failed
    // lookup gives, has an empty rectangle and counts as out of view.
    return list->viewport()->rect().intersects(list->visualRect(list->model()->index(row, 0)));
}

TEST_F(VisibilityWindowTest, CtrlShiftArrowsChooseTheSortColumnAndOrderAndTheChosenRowStaysInView)
{
    drawSample(takao);
    auto* shown = shownAfter<VisibilityWindow>("MNUKV");
    ASSERT_NE(shown, nullptr);
    auto* list = Find<AnalysisList>(shown, "lstPoints");
    list->choose(103);  // an obstacle, below the targets
    auto number = [](const QString& c) { return c.toDouble(); };
    // Each step starts from the state the one before left, beginning with Number ascending, so
    // they cannot be reordered on their own. Down and Up set the order, Right and Left move the
    // column, and the last Left must neither wrap round nor change the order.
    const struct {
        Qt::Key key;
        Column column;
        bool ascending;
    } steps[] = {
        {Qt::Key_Down, Number, false},  // the order, the column stays
        {Qt::Key_Right, Name, false},   // the next column, the order stays
        {Qt::Key_Right, Azimuth, false},
        {Qt::Key_Up, Azimuth, true},
        {Qt::Key_Left, Name, true},
        {Qt::Key_Left, Number, true},
        {Qt::Key_Left, Number, true},  // no column before the first
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(int(step.column));
        QTest::keyClick(list, step.key, Qt::ControlModifier | Qt::ShiftModifier);
        // The header's indicator and the rows are checked separately, as either could change
        // without the other.
        EXPECT_EQ(list->horizontalHeader()->sortIndicatorSection(), step.column);
        EXPECT_EQ(list->horizontalHeader()->sortIndicatorOrder(),
                  step.ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
        if (step.column != Name) {  // names sort as texts; their order is the list's own
            EXPECT_TRUE(InOrder(ColumnOf(list, step.column), number, step.ascending));
        }
        EXPECT_EQ(list->chosenKey(), 103) << "the chosen row stays chosen";
        // Looked up again after each key, since the sort moves point 103 to another row while its
        // key stays the same.
        const int row = int(ColumnOf(list, Number).indexOf(QStringLiteral("103")));
        EXPECT_TRUE(RowInView(list, row)) << "and in view";
    }
    // A header's click keeps it in view too.
    ClickHeader(list, Clearance);
    EXPECT_TRUE(RowInView(list, int(ColumnOf(list, Number).indexOf(QStringLiteral("103")))));
}

TEST_F(VisibilityWindowTest, TheRowShownChosenIsTheRowRingedAtOpeningAndAfterAReopen)
{
    drawSample(takao);
    // Field 0's row gives the plotted position against which the opening ring is checked, without
    // any row having been clicked.
    const QStringList first = CommandRows(QStringLiteral("10")).value(QStringLiteral("0"));
    ASSERT_FALSE(first.isEmpty());
    auto* shown = shownAfter<VisibilityWindow>("MNUKV");
    ASSERT_NE(shown, nullptr);
    auto* list = Find<AnalysisList>(shown, "lstPoints");
    EXPECT_EQ(list->chosenKey(), 0) << "the first row shows chosen";
    const QList<QPoint> ring = BluePixels(shownPicture());
    ASSERT_FALSE(ring.isEmpty()) << "and its point is ringed";
    const QPoint centre(Pixels(first[9].toInt()) + 1, Pixels(first[10].toInt()) + 1);
    for (const QPoint& p : ring)
        EXPECT_LE(std::hypot(p.x() - centre.x(), p.y() - centre.y()), 7);

    list->choose(6);
    shown->close();
    // The ring stays after a close, so without this clear the last check would pass on the old
    // one.
    trigger("MNUFX");  // the clear takes the ring away
    ASSERT_TRUE(BluePixels(shownPicture()).isEmpty());
    auto* again = shownAfter<VisibilityWindow>("MNUKV");
    // Closing keeps the window object and opening shows it again, so `list` is still valid here.
    // Were another window made, the checks below would look at the wrong list.
    ASSERT_EQ(again, shown);
    EXPECT_EQ(list->chosenKey(), 6) << "the chosen row survives the reopen";
    EXPECT_FALSE(BluePixels(shownPicture()).isEmpty()) << "and is ringed again";
}

TEST_F(VisibilityWindowTest, APointOutsideTheZoomedPictureIsSaidInTheStatusLine)
{
    drawSample(takao);
    QTest::mouseClick(button("Command8"), Qt::LeftButton);  // twice the size: the picture shows a part
    auto* shown = shownAfter<VisibilityWindow>("MNUKV");
    ASSERT_NE(shown, nullptr);
    auto* list = Find<AnalysisList>(shown, "lstPoints");
    auto* status = Find<QLabel>(shown, "lblSummary");
    // Both kinds are counted, because the loop would also pass if the zoom left all the points
    // inside, or none.
    int outside = 0, inside = 0;
    for (int row = 0; row < list->shownRows(); ++row) {
        const int number = list->keyAt(row);
        list->choose(number);
        // The text carries the point's number, so a message left over from the row before does not
        // match. The ring and the message must exclude each other for each point.
        const bool saysOutside = status->text() == QStringLiteral("点 %1 は拡大した画像の外にあります").arg(number);
        EXPECT_EQ(BluePixels(shownPicture()).isEmpty(), saysOutside) << number;
        (saysOutside ? outside : inside)++;
    }
    EXPECT_GT(outside, 0);
    EXPECT_GT(inside, 0);
}

}  // namespace
