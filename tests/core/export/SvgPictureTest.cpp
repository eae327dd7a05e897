/*
 * Exports a small panorama as SVG and reads the document back as XML to compare it with the
 * laid-out picture and the point table. The fixture writes a data file, loads it and keeps the
 * resulting draw; Source wraps that draw for PanoramaSvg, and Parse flattens the document into
 * elements with their group. A test that redraws or replaces the draw does so before it calls
 * Source. Coordinates and numbers are compared as text, so their formatting is under test too.
 */
#include "export/SvgPicture.h"

#include "layout/PictureLayout.h"

#include "PanoramaFixture.h"
#include "QStringPrinter.h"
#include "TestFiles.h"
#include "command/CommandTesting.h"

#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <tuple>

namespace {

// What the test reads back from the SVG.
struct Element {
    QString name;
    QString group;  // id of the nearest enclosing group
    QXmlStreamAttributes attributes;
};

std::vector<Element> Parse(const QByteArray& svg)
{
    std::vector<Element> elements;
    // One entry per open g element. A group without an id repeats the enclosing id, so that each
    // end tag pops exactly one entry.
    std::vector<QString> groups;
    QXmlStreamReader reader(svg);
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            const QString id = reader.attributes().value(QStringLiteral("id")).toString();
            if (reader.name() == u"g")
                groups.push_back(id.isEmpty() && !groups.empty() ? groups.back() : id);
            // A g element is pushed before it is recorded, so it counts as a member of its own
            // group.
            elements.push_back(
                {reader.name().toString(), groups.empty() ? QString() : groups.back(), reader.attributes()});
        } else if (reader.isEndElement() && reader.name() == u"g") {
            groups.pop_back();
        }
    }
    // atEnd also turns true on an error, so a malformed document ends the loop early and is
    // noticed only here.
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    return elements;
}

class SvgPictureTest : public ::testing::Test {
protected:
    void SetUp() override { DrawAt(zoomCodeFull); }

    // Replaces the fixture's draw by one at the given zoom. A failed ASSERT leaves only this
    // function: from SetUp, googletest then skips the test body, but a test that calls DrawAt
    // itself goes on with the previous draw.
    void DrawAt(int16_t zoomCode)
    {
        const QString path = files.writeKzd(QStringLiteral("f.kzd"), fixture::lines);
        Command::DrawOptions options;
        options.zoomCode = zoomCode;
        auto loaded = LoadDrawOnBuffers(path, options);
        ASSERT_TRUE(std::holds_alternative<::Draw>(loaded));
        draw = std::move(std::get<::Draw>(loaded));
    }

    // The source points into the fixture's draw and owns neither table nor picture, so it must not
    // outlive the draw. Verdicts and labels keep their defaults until a test sets them.
    SvgSource Source() const
    {
        SvgSource s;
        s.table = &draw.points;
        s.picture = &draw.picture;
        s.title = QStringLiteral("題");
        s.description = QStringLiteral("説明");
        return s;
    }

    // The pair types are spelled out because the alias Pieces is declared only after the class;
    // the definition below uses the alias for the same type.
    std::tuple<std::vector<std::pair<QString, QString>>, std::vector<std::pair<QString, QString>>, int>
    PaintedAndDrawn() const;

    TestFiles files;
    ::Draw draw;
};

// Up to ten significant digits. The tests compare strings, so the exporter has to write a
// coordinate in the same form to match.
QString Px(double twips) { return QString::number(twips / twipsPerPixel, 'g', 10); }

// The painted segment lines and the polylines' pieces, in order, as "x,y x,y" with their group.
using Pieces = std::vector<std::pair<QString, QString>>;

TEST_F(SvgPictureTest, PolylinesRetraceThePaintedLinesGroupByGroup)
{
    // At 2× the outer ends leave the picture and their lines are clipped: a run still goes on.
    for (int16_t zoomCode : {zoomCodeFull, zoomCodeThree}) {
        DrawAt(zoomCode);
        const auto [painted, drawn, polylines] = PaintedAndDrawn();
        EXPECT_EQ(drawn, painted);
        // Nothing joins 2 to 100, so three points in each of the two groups give two pieces per
        // group and one polyline per group.
        EXPECT_EQ(painted.size(), 4u) << "0-1, 1-2, 100-101, 101-102";
        EXPECT_EQ(polylines, 2);
    }
}

TEST_F(SvgPictureTest, APointFarOutsideBreaksItsRun)
{
    // Point 1 far above and point 10 far below, so that the view stays on the others.
    auto table = std::make_unique<PointTable>();
    const std::tuple<int, double, double> spots[] = {{0, 100, 1000},   {1, 100.2, 100000},  {2, 100.4, 1000},
                                                     {3, 100.6, 1000}, {10, 100.3, -98000}, {11, 100.35, 1000}};
    for (const auto& [number, azimuth, height] : spots) {
        (*table)[number].distanceKm = 10;
        (*table)[number].azimuth = azimuth;
        (*table)[number].apparentHeight = height;
    }
    draw.points = *table;
    // The picture is derived from the table, so it has to be laid out again; otherwise it would
    // still show the fixture's points.
    draw.picture = LayOutPanorama(draw.points, 1);
    const auto [painted, drawn, polylines] = PaintedAndDrawn();
    EXPECT_EQ(drawn, painted);
    EXPECT_EQ(painted.size(), 4u) << "0-1, 1-2, 2-3 and 10-11, each of the first two clipped";
    // The three polylines hold 1, 2 and 1 pieces, which adds up to the four painted lines. The run
    // breaks at point 1 because the two clipped lines meet the edge at different places.
    EXPECT_EQ(polylines, 3) << "0 up to the edge, from the edge down to 2 and on to 3, and 10-11";
}

// Brings both sides into one form: each painted segment line becomes a piece, and each polyline is
// cut back into the pieces between its neighbouring points. Equal lists then mean the same lines,
// in the same order and in the same groups.
std::tuple<Pieces, Pieces, int> SvgPictureTest::PaintedAndDrawn() const
{
    const std::vector<Element> svg = Parse(PanoramaSvg(Source()));
    // The painted segment lines, in order, as "x,y x,y" pairs with their group.
    Pieces painted;
    const PanoramaPicture& picture = draw.picture;
    for (const PictureElement& e : picture.elements) {
        const auto* line = std::get_if<PictureLine>(&e);
        // A negative index marks a line that belongs to no plotted segment; it has no counterpart
        // among the polylines and must not be used as an index below.
        if (!line || line->segment < 0)
            continue;
        const PlotSegment& s = picture.segments[size_t(line->segment)];
        // The integer division drops the last two digits: a segment that starts at 101 gives 101 /
        // 100 * 100 = 100 and so the group obstacles-100. Red segments share one group whatever
        // their number.
        painted.emplace_back(s.ink == Ink::Red ? QStringLiteral("targets")
                                               : QStringLiteral("obstacles-%1").arg(s.fromNumber / 100 * 100),
                             Px(line->from.x_twips) + u',' + Px(line->from.y_twips) + u' ' + Px(line->to.x_twips) + u','
                                 + Px(line->to.y_twips));
    }
    Pieces drawn;
    int polylines = 0;
    for (const Element& e : svg) {
        if (e.name != u"polyline")
            continue;
        ++polylines;
        const QStringList points = e.attributes.value(QStringLiteral("points")).toString().split(u' ');
        // Splitting an empty attribute still gives one empty string, so a polyline without points
        // fails here too.
        EXPECT_GE(points.size(), 2);
        for (qsizetype i = 1; i < points.size(); ++i)
            drawn.emplace_back(e.group, points[i - 1] + u' ' + points[i]);
    }
    return {painted, drawn, polylines};
}

TEST_F(SvgPictureTest, EveryDrawnPointHasACircleWithItsData)
{
    SvgSource source = Source();
    source.verdicts = ComputeVisibility(draw.points, draw.picture.segments, draw.heights);
    // The map sorts by number, so the list of numbers below does not depend on the order of the
    // circles in the document.
    std::map<int, QXmlStreamAttributes> circles;
    for (const Element& e : Parse(PanoramaSvg(source)))
        if (e.name == u"circle")
            circles[e.attributes.value(QStringLiteral("data-number")).toInt()] = e.attributes;
    std::vector<int> numbers;
    numbers.reserve(circles.size());
    for (const auto& [number, attributes] : circles)
        numbers.push_back(number);
    EXPECT_EQ(numbers, (std::vector<int>{0, 1, 2, 100, 101, 102})) << "300 is not drawn";
    const PointRecord& p = draw.points[101];
    // Lookups in a std::map leave references to other entries valid, so this one can be held while
    // the loop below looks up more circles.
    const QXmlStreamAttributes& a = circles[101];
    EXPECT_EQ(a.value(QStringLiteral("data-name")), u"尾根２");
    EXPECT_EQ(a.value(QStringLiteral("cx")), Px(p.plotX));
    EXPECT_EQ(a.value(QStringLiteral("cy")), Px(p.plotY));
    EXPECT_EQ(a.value(QStringLiteral("data-elevation-m")), u"750");
    EXPECT_EQ(a.value(QStringLiteral("data-azimuth-deg")), Command::Shortest(p.azimuth));
    EXPECT_EQ(a.value(QStringLiteral("data-distance-m")), Command::Shortest(p.distanceKm * 1000));
    EXPECT_EQ(a.value(QStringLiteral("data-apparent-height-m")), Command::Shortest(p.apparentHeight));
    for (const PointVisibility& v : source.verdicts) {
        // A verdict may belong to a point that is not drawn. The test uses count because
        // operator[] would add an empty entry for it.
        if (!circles.count(v.number))
            continue;
        const QXmlStreamAttributes& c = circles[v.number];
        EXPECT_EQ(c.value(QStringLiteral("data-verdict")), VerdictCode(v.verdict)) << v.number;
        // A missing attribute reads as empty text, which equals the QString() expected where there
        // is no occluder.
        EXPECT_EQ(c.value(QStringLiteral("data-clearance-m")),
                  v.occluder ? Command::Shortest(v.occluder->clearance_m) : QString())
            << v.number;
    }
    // Point 1 is a target and red; point 101, held in a, is an obstacle and black.
    EXPECT_EQ(circles[1].value(QStringLiteral("fill")), u"#ff0000");
    EXPECT_EQ(a.value(QStringLiteral("fill")), u"#000000");

    for (const Element& e : Parse(PanoramaSvg(Source())))
        EXPECT_FALSE(e.attributes.hasAttribute(QStringLiteral("data-verdict"))) << "no verdicts asked for";
}

TEST_F(SvgPictureTest, LabelsFollowTheChoiceAndTheDocumentSaysWhatItShows)
{
    struct Case {
        LabelChoice choice;
        std::vector<int> labelled;
    } cases[]
        = {{LabelChoice::Targets, {0, 1, 2}}, {LabelChoice::All, {0, 1, 2, 100, 101, 102}}, {LabelChoice::None, {}}};
    for (const Case& c : cases) {
        SvgSource source = Source();
        source.labels = c.choice;
        std::vector<int> labelled;
        QString title, description;
        const QByteArray svg = PanoramaSvg(source);
        for (const Element& e : Parse(svg))
            if (e.name == u"text" && e.group == u"labels")
                labelled.push_back(e.attributes.value(QStringLiteral("data-number")).toInt());
        // The order counts as well: labels have to appear in the document by ascending number.
        EXPECT_EQ(labelled, c.labelled);
        // The search runs over the raw bytes, so the Japanese text has to stand in the document as
        // UTF-8 and not as numeric character references.
        EXPECT_TRUE(svg.contains("<title>題</title>"));
        EXPECT_TRUE(svg.contains("<desc>説明</desc>"));
    }
}

// The picture as a figure for a web page: in Japanese, with the window's own captions, and each point
// saying what it is when the pointer rests on it.
TEST_F(SvgPictureTest, IsAJapaneseFigureWithTheWindowsCaptionsAndATitlePerPoint)
{
    SvgSource source = Source();
    source.verdicts = ComputeVisibility(draw.points, draw.picture.segments, draw.heights);
    const QByteArray svg = PanoramaSvg(source);
    std::map<QString, QString> captions;
    std::map<int, QString> titles;
    QString language;
    // Parse keeps only start tags and their attributes; this test needs the text inside the
    // elements, so it walks the document itself.
    QXmlStreamReader reader(svg);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (reader.name() == u"svg")
            language = reader.attributes().value(QStringLiteral("xml:lang")).toString();
        const QString id = reader.attributes().value(QStringLiteral("id")).toString();
        // A caption may contain child elements. Without IncludeChildElements the reader would
        // treat one as an error and stop.
        if (reader.name() == u"text" && id.endsWith(u"-caption"))
            captions[id] = reader.readElementText(QXmlStreamReader::IncludeChildElements);
        if (reader.name() == u"circle") {
            // The number has to be taken before the reader moves on, since attributes belong to
            // the current start tag. readNextStartElement returns false at the end of the circle,
            // so a circle without a title gets no entry and fails the count below.
            const int number = reader.attributes().value(QStringLiteral("data-number")).toInt();
            if (reader.readNextStartElement() && reader.name() == u"title")
                titles[number] = reader.readElementText();
        }
    }
    ASSERT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    EXPECT_EQ(language, u"ja");
    EXPECT_EQ(captions[QStringLiteral("azimuth-caption")].toUtf8(), QStringLiteral("方　位（度）").toUtf8());
    EXPECT_EQ(captions[QStringLiteral("height-caption")].toUtf8(), QStringLiteral("見掛けの高さ ｍ").toUtf8());
    EXPECT_EQ(titles.size(), 6u) << "one per drawn point";
    const PointRecord& p = draw.points[101];
    // Stays empty if point 101 was not judged, so the ASSERT stops the test before the verdict is
    // used.
    std::optional<Verdict> verdict;
    for (const PointVisibility& v : source.verdicts)
        if (v.number == 101)
            verdict = v.verdict;
    ASSERT_TRUE(verdict);
    EXPECT_EQ(titles[101],
              QStringLiteral("尾根２　標高 750 m　距離 %1 km　").arg(p.distanceKm, 0, 'f', 1) + VerdictWord(*verdict));

    // Without verdicts asked for, the title says none.
    const QByteArray unjudged = PanoramaSvg(Source());
    // The closing tag directly after "km" shows that neither a verdict nor its separating space
    // follows.
    EXPECT_TRUE(unjudged.contains(
        QStringLiteral("<title>尾根２　標高 750 m　距離 %1 km</title>").arg(p.distanceKm, 0, 'f', 1).toUtf8()));
}

}  // namespace
