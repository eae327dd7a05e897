/*
 * Tests AnnotatePicture, which adds notes to a finished draw: names with leaders and marks under
 * one switch, and under the other dashed lines, rings and legend entries that follow visibility
 * verdicts. Each test writes lines to a data file, draws them and annotates the result using the
 * same Measure function for text sizes. Sizes are measured in pixels while positions in the
 * picture are twips, so the checks multiply by twipsPerPixel before comparing them.
 */
#include "export/PictureNotes.h"

#include "TestFiles.h"
#include "draw/Draw.h"
#include "export/LabelPlacement.h"
#include "layout/PictureLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

// The gothic's sizes without a font: a full-width character one em wide.
constexpr double em_px = 13;
QSizeF Measure(const QString& text) { return {EstimatedTextWidth(text, em_px), em_px + 1}; }

// The gaps in the numbering matter: 0 to 3, 100 to 102 and 200 to 201 are runs joined by lines,
// while 30 and 300 have no neighbour and so no line. Points 0 to 2 share a name, with 001 the
// highest. Changing a number, name or elevation here shifts the counts and sets the tests below
// expect.
const QStringList data = {
    QStringLiteral("視点 35.12340 139.12340 100 X"),
    QStringLiteral("富士山 35.20000 139.00000 1500 &000"),
    QStringLiteral("富士山 35.20050 139.00100 1600 &001"),
    QStringLiteral("富士山 35.20100 139.00200 1400 &002"),
    QStringLiteral("白山 35.20150 139.00300 1450 &003"),
    QStringLiteral("遠峰 35.20200 139.00400 1300 &020"),  // beyond the picture's right edge
    QStringLiteral("孤峰 35.16190 139.06220 650 &030"),
    QStringLiteral("尾根１ 35.17000 139.04300 700 &100"),
    QStringLiteral("尾根２ 35.17050 139.04400 750 &101"),
    QStringLiteral("尾根３ 35.17100 139.04450 720 &102"),
    QStringLiteral("尾根Ａ 35.17000 139.04500 650 &200"),
    QStringLiteral("尾根Ｂ 35.17050 139.04550 680 &201"),
    QStringLiteral("孤立 35.17200 139.04500 600 &300"),
};

class PictureNotesTest : public ::testing::Test {
protected:
    // The viewpoint is taken from these texts, not from the file's X line, so the two are kept at
    // the same position. If the draw is refused, std::get throws and ends the test.
    Draw drawOf(const QStringList& lines)
    {
        const QString path = files.writeKzd(QStringLiteral("notes.kzd"), lines);
        const DrawInputs texts{QStringLiteral("35.1234"), QStringLiteral("139.1234"), QStringLiteral("100"),
                               QStringLiteral("0"), QStringLiteral("14.7")};
        auto drawn = DrawDataFile(path, texts, zoomCodeFull);
        EXPECT_TRUE(std::holds_alternative<Draw>(drawn));
        return std::get<Draw>(std::move(drawn));
    }

    static PointVisibility Judged(int number, Verdict verdict)
    {
        PointVisibility v;
        v.number = number;
        v.verdict = verdict;
        return v;
    }

    // A point exactly on the border counts as inside.
    static bool Inside(const TwipPoint& p)
    {
        return p.x_twips >= 0 && p.x_twips <= drawingAreaWidth_twips && p.y_twips >= 0
            && p.y_twips <= drawingAreaHeight_twips;
    }

    TestFiles files;
};

LabelBox BoxOf(const NameLabel& n) { return {n.topLeft.x_twips, n.topLeft.y_twips, n.width_twips, n.height_twips}; }

// Every name inside the picture, clear of the others and of the picture's own texts.
void ExpectNamesApart(const Draw& draw, const PictureNotes& notes)
{
    // Gathers the boxes of all texts the names must keep clear of, those of the picture itself and
    // those of the notes' legend. Other picture elements are passed over, so a name may lie across
    // a line.
    std::vector<LabelBox> texts;
    for (const PictureElement& e : draw.picture.elements)
        if (const auto* t = std::get_if<PictureText>(&e))
            texts.push_back({t->topLeft.x_twips, t->topLeft.y_twips, Measure(t->text).width() * twipsPerPixel,
                             Measure(t->text).height() * twipsPerPixel});
    for (const LegendEntry& entry : notes.legend)
        texts.push_back({entry.textAt.x_twips, entry.textAt.y_twips, Measure(entry.text).width() * twipsPerPixel,
                         Measure(entry.text).height() * twipsPerPixel});
    for (size_t i = 0; i < notes.names.size(); ++i) {
        const LabelBox box = BoxOf(notes.names[i]);
        EXPECT_GE(box.left, 0);
        EXPECT_GE(box.top, 0);
        EXPECT_LE(box.right(), drawingAreaWidth_twips);
        EXPECT_LE(box.bottom(), drawingAreaHeight_twips);
        for (size_t j = 0; j < i; ++j)
            EXPECT_FALSE(box.overlaps(BoxOf(notes.names[j]))) << notes.names[i].number << " " << notes.names[j].number;
        for (const LabelBox& text : texts)
            EXPECT_FALSE(box.overlaps(text)) << notes.names[i].number;
    }
}

TEST_F(PictureNotesTest, NothingIsAddedWithBothOff)
{
    const Draw draw = drawOf(data);
    // Verdicts that would bring dashes and a ring if the switch were on, so an empty result shows
    // that the switch decides and not a lack of verdicts.
    const std::vector<PointVisibility> verdicts = {Judged(1, Verdict::Hidden), Judged(3, Verdict::Marginal)};
    EXPECT_TRUE(AnnotatePicture(draw, verdicts, {}, Measure).isEmpty());
}

TEST_F(PictureNotesTest, EachTargetRunIsNamedAtItsSummitAndAPointWithoutALineGetsAMark)
{
    const Draw draw = drawOf(data);
    const PictureNotes notes = AnnotatePicture(draw, {}, {true, false}, Measure);
    std::set<int> named;
    for (const NameLabel& n : notes.names) {
        named.insert(n.number);
        // The table's names end in the blank before the latitude; the label must not carry it, or
        // its box would be too wide.
        EXPECT_EQ(n.text, QString(draw.points[n.number].pointName).trimmed());
        ASSERT_TRUE(n.leader) << n.number << ": a label never sits on its point";
        EXPECT_EQ(n.leader->from.x_twips, PlotPosition(draw.picture.view, draw.points[n.number].azimuth,
                                                       draw.points[n.number].apparentHeight).x_twips);
    }
    // 富士山 three times in a row: once, at 001, the highest; 白山 alone; the obstacles' lines unnamed; 020 out of sight.
    EXPECT_EQ(named, (std::set<int>{1, 3, 30, 300}));
    // Only the points without a line get a mark, in number order: 30, a target, in red and 300, an
    // obstacle, in the foreground ink. Point 3 is named but joined to 2, so it needs none.
    ASSERT_EQ(notes.marks.size(), 2U);
    EXPECT_EQ(notes.marks[0].ink.ink, Ink::Red);
    EXPECT_EQ(notes.marks[1].ink.ink, Ink::Foreground);
    EXPECT_TRUE(notes.lines.empty() && notes.rings.empty() && notes.legend.empty());
    ExpectNamesApart(draw, notes);
}

TEST_F(PictureNotesTest, CrowdedNamesAreLeftOutRatherThanOverlapped)
{
    QStringList crowded = {QStringLiteral("視点 35.12340 139.12340 100 X")};
    // Every name differs, because neighbours sharing a name would be merged into one label. For i
    // = 7 the line is 山7号 35.27 139.00107 1500 &007. The values go in through a single arg call,
    // so digits already put in are never taken for place markers.
    for (int i = 0; i < 60; ++i)
        crowded << QStringLiteral("山%1号 35.2%2 139.00%3 %4 &%5")
                       .arg(QString::number(i), QString::number(i % 10), QString::number(100 + i),
                            QString::number(1500 + (i % 7) * 20), QString::number(i).rightJustified(3, u'0'));
    const Draw draw = drawOf(crowded);
    const PictureNotes notes = AnnotatePicture(draw, {}, {true, false}, Measure);
    // Bounds rather than an exact count, which would break with any harmless change in how labels
    // are placed: some names fit, but not all 60.
    EXPECT_GT(notes.names.size(), 3U);
    EXPECT_LT(notes.names.size(), 60U);
    ExpectNamesApart(draw, notes);
}

TEST_F(PictureNotesTest, HiddenPointsHalvesAreDashedMarginalOnesRingedAndEachHundredHasItsShade)
{
    const Draw draw = drawOf(data);
    // Points without an entry, such as 100 and 102, have no verdict, and their halves are drawn
    // solid. Hidden and beyond the horizon are both dashed; marginal is not dashed but gets the
    // ring.
    const std::vector<PointVisibility> verdicts = {Judged(0, Verdict::Visible), Judged(1, Verdict::Hidden),
                                                   Judged(2, Verdict::Visible), Judged(3, Verdict::Marginal),
                                                   Judged(101, Verdict::BeyondHorizon)};
    const PictureNotes notes = AnnotatePicture(draw, verdicts, {false, true}, Measure);
    EXPECT_TRUE(notes.names.empty() && notes.marks.empty());

    // A line meets its point's half at the segment's middle: 0–1 and 1–2 dashed on 1's side only.
    const TwipPoint p1 = PlotPosition(draw.picture.view, draw.points[1].azimuth, draw.points[1].apparentHeight);
    // Point 1 has two segments, to 0 and to 2, and so touches two half lines. Exact comparison
    // works because PlotPosition is given the same view, azimuth and height that place the line's
    // end.
    int dashedAtOne = 0;
    for (const NoteLine& line : notes.lines) {
        const bool touchesOne = (line.from.x_twips == p1.x_twips && line.from.y_twips == p1.y_twips)
            || (line.to.x_twips == p1.x_twips && line.to.y_twips == p1.y_twips);
        if (touchesOne) {
            EXPECT_TRUE(line.dashed);
            ++dashedAtOne;
        }
    }
    EXPECT_EQ(dashedAtOne, 2);
    // Point 101 adds the other two, its halves of the segments to 100 and to 102.
    const auto dashed = std::count_if(notes.lines.begin(), notes.lines.end(), [](const NoteLine& l) { return l.dashed; });
    EXPECT_EQ(dashed, 4) << "two halves at 001, two at 101";

    // No 300 here: that hundred has a single point, so it has no line to shade.
    std::set<int> hundreds;
    for (const NoteLine& line : notes.lines)
        hundreds.insert(line.ink.hundred);
    EXPECT_EQ(hundreds, (std::set<int>{0, 100, 200}));

    ASSERT_EQ(notes.rings.size(), 1U);
    const TwipPoint p3 = PlotPosition(draw.picture.view, draw.points[3].azimuth, draw.points[3].apparentHeight);
    EXPECT_EQ(notes.rings[0].centre.x_twips, p3.x_twips);
    EXPECT_EQ(notes.rings[0].centre.y_twips, p3.y_twips);

    // One legend entry per hundred drawn, in a row above the picture's legend, inside the picture.
    ASSERT_EQ(notes.legend.size(), 2U);
    // The targets' hundred, 0, has lines but gets no entry; only the obstacle hundreds are listed,
    // in rising order.
    EXPECT_EQ(notes.legend[0].text, QStringLiteral("100"));
    EXPECT_EQ(notes.legend[1].text, QStringLiteral("200"));
    EXPECT_EQ(notes.legend[1].swatch.ink.hundred, 200);
    // The second swatch starts to the right of where the first entry's text begins, so the entries
    // follow one another along the row.
    EXPECT_GT(notes.legend[1].swatch.from.x_twips, notes.legend[0].textAt.x_twips);
    for (const LegendEntry& entry : notes.legend) {
        EXPECT_TRUE(Inside(entry.swatch.to));
        EXPECT_LT(entry.textAt.y_twips + Measure(entry.text).height() * twipsPerPixel, 4700);
    }
}

}  // namespace
