/*
 * Turns a laid-out picture and its point table into one SVG document held in memory. A Writer
 * first files the verdicts and the drawn points under their numbers, then streams the document
 * from front to back. What comes later in an SVG paints over what came before, so the order of the
 * steps is the stacking: background, frame, terrain, lines, circles, labels. The frame step also
 * notes the boxes of its texts, which the label step hands to the label placement, so the frame
 * has to come first. Layout positions are twips and become pixels as they are written.
 */
#include "export/SvgPicture.h"

#include "data/PointNames.h"
#include "export/LabelPlacement.h"
#include "layout/PictureLayout.h"
#include "text/NumberText.h"
#include "text/OutputText.h"
#include "text/Units.h"

#include <QXmlStreamWriter>

#include <array>
#include <cmath>
#include <optional>

namespace {

constexpr double pictureWidth_px = drawingAreaWidth_twips / twipsPerPixel;
constexpr double pictureHeight_px = drawingAreaHeight_twips / twipsPerPixel;
// The figure: from the height caption's left and the azimuth caption's top to the drawing area's far corner.
constexpr double figureWidth_px = svgPictureLeft_px + pictureWidth_px;
constexpr double figureHeight_px = svgPictureTop_px + pictureHeight_px;

// The picture's font: "ＭＳ ゴシック" 9.75 point at 96 dots per inch, and the
// ascent of the gothic that stands in for it (the text is placed by its top).
constexpr double pictureFontSize_px = 13;
constexpr double nameFontSize_px = 11;
constexpr double gothicAscent_em = 0.88;
constexpr double gothicHeight_em = 1.08;

constexpr double pointRadius_px = 1.5;
constexpr double leaderWidth_px = 0.5;

// The picture box's background, RGB(255, 255, 224), and its two inks.
constexpr char16_t background[] = u"#ffffe0";
constexpr char16_t red[] = u"#ff0000";
constexpr char16_t black[] = u"#000000";
// The terrain's lines, which the bitmap does not have: grey under the inks, the skyline darker.
constexpr char16_t ridgeGrey[] = u"#a8a8a8";
constexpr char16_t skylineGrey[] = u"#606060";
constexpr char16_t leaderGrey[] = u"#808080";

// The font the windows ask for first, then the Japanese gothics that stand in for it.
constexpr char16_t fontFamilies[]
    = u"'ＭＳ ゴシック', 'MS Gothic', 'IPAGothic', 'IPAゴシック', 'Noto Sans Mono CJK JP', 'Noto Sans CJK JP', "
      u"'VL Gothic', monospace";

// Twips to pixels with ten significant digits: 100 twips become 6.666666667. QString::number
// ignores the user's locale, so the decimal mark is the point that SVG needs.
QString Px(double twips) { return QString::number(twips / twipsPerPixel, 'g', 10); }
QString Number(double value) { return QString::number(value, 'g', 10); }
// An ink other than red comes out black, the foreground included.
QString ColourOf(Ink ink) { return QString::fromUtf16(ink == Ink::Red ? red : black); }

// Titles, attributes and labels take the name from here, so the width estimated for a label
// belongs to the very text that is written.
QString NameOf(const PointRecord& p) { return DataFileText(DisplayName(p)); }

// Good for one document: the collected texts and points are not reset between runs. It keeps
// references into the source, which must outlive it, and the source's table and picture must not
// be null.
class Writer {
public:
    Writer(const SvgSource& source, QByteArray& bytes)
        : s_(source)
        , table_(*source.table)
        , picture_(*source.picture)
        , w_(&bytes)
    {
        // The point number is the index, without a range check, so it must lie from 0 to below
        // pointTableSize. Points without a verdict keep an empty entry.
        for (const PointVisibility& v : source.verdicts)
            verdictOf_[size_t(v.number)] = v;
        // A point counts as drawn once a segment starts or ends at it. A table entry that no
        // segment touches gets neither a circle nor a label.
        for (const PlotSegment& segment : picture_.segments)
            drawn_[size_t(segment.fromNumber)] = drawn_[size_t(segment.toNumber)] = true;
    }

    void write()
    {
        w_.setAutoFormatting(true);
        w_.writeStartDocument();
        w_.writeStartElement(QStringLiteral("svg"));
        w_.writeDefaultNamespace(QStringLiteral("http://www.w3.org/2000/svg"));
        w_.writeAttribute(QStringLiteral("version"), QStringLiteral("1.1"));
        w_.writeAttribute(QStringLiteral("xml:lang"), QStringLiteral("ja"));
        w_.writeAttribute(QStringLiteral("width"), Number(figureWidth_px));
        w_.writeAttribute(QStringLiteral("height"), Number(figureHeight_px));
        // The view box has the same size as the figure, which makes one user unit one pixel until
        // a viewer scales the picture.
        w_.writeAttribute(QStringLiteral("viewBox"),
                          QStringLiteral("0 0 %1 %2").arg(Number(figureWidth_px), Number(figureHeight_px)));
        w_.writeAttribute(QStringLiteral("font-family"), QString::fromUtf16(fontFamilies));
        w_.writeAttribute(QStringLiteral("font-size"), Number(pictureFontSize_px));
        w_.writeTextElement(QStringLiteral("title"), s_.title);
        w_.writeTextElement(QStringLiteral("desc"), s_.description);
        // The captions use the figure's own coordinates, so they are written before the group that
        // moves the origin to the drawing area.
        writeCaptions();

        w_.writeStartElement(QStringLiteral("g"));
        w_.writeAttribute(QStringLiteral("id"), QStringLiteral("picture"));
        w_.writeAttribute(QStringLiteral("transform"),
                          QStringLiteral("translate(%1 %2)").arg(svgPictureLeft_px).arg(svgPictureTop_px));
        // Without x and y the rectangle starts at the group's origin, the drawing area's top left
        // corner.
        w_.writeEmptyElement(QStringLiteral("rect"));
        w_.writeAttribute(QStringLiteral("width"), Number(pictureWidth_px));
        w_.writeAttribute(QStringLiteral("height"), Number(pictureHeight_px));
        w_.writeAttribute(QStringLiteral("fill"), QString::fromUtf16(background));

        // A one-pixel line of the bitmap fills the pixels whose centres it passes.
        w_.writeStartElement(QStringLiteral("g"));
        // A vertical line at x = 10 then has its stroke from 10 to 11, one whole pixel column;
        // without the shift it would run from 9.5 to 10.5 over two. Texts, circles and labels move
        // along, so they keep their place against the lines.
        w_.writeAttribute(QStringLiteral("transform"), QStringLiteral("translate(0.5 0.5)"));
        writeFrame();
        writeTerrain();
        writeLines();
        writePoints();
        writeLabels();
        w_.writeEndElement();
        w_.writeEndElement();

        w_.writeEndElement();
        w_.writeEndDocument();
    }

private:
    // Leaves the group open: the caller has to close it, and may add attributes until it writes
    // the next element. The fill must be none, because SVG would otherwise fill the area a
    // polyline spans with black.
    void startGroup(const QString& id, const QString& stroke)
    {
        w_.writeStartElement(QStringLiteral("g"));
        w_.writeAttribute(QStringLiteral("id"), id);
        w_.writeAttribute(QStringLiteral("fill"), QStringLiteral("none"));
        w_.writeAttribute(QStringLiteral("stroke"), stroke);
        w_.writeAttribute(QStringLiteral("stroke-width"), QStringLiteral("1"));
        w_.writeAttribute(QStringLiteral("shape-rendering"), QStringLiteral("crispEdges"));
    }

    // Takes the top of the text, as the layout gives it, while SVG wants the baseline. The ascent
    // makes up the difference: a 13 px text with its top at 100 gets y = 100 + 0.88 × 13 = 111.44.
    void writeText(double x_px, double top_px, double size_px, const QString& text)
    {
        w_.writeStartElement(QStringLiteral("text"));
        w_.writeAttribute(QStringLiteral("x"), Number(x_px));
        w_.writeAttribute(QStringLiteral("y"), Number(top_px + gothicAscent_em * size_px));
        // The root element already sets the picture's font size, which texts inherit; only another
        // size has to be named.
        if (size_px != pictureFontSize_px)
            w_.writeAttribute(QStringLiteral("font-size"), Number(size_px));
        // The tick labels keep their blanks, which place them as on screen.
        w_.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
        w_.writeCharacters(text);
        w_.writeEndElement();
    }

    // The window's captions, as it places them: the azimuth's on one line, the height's a character a line.
    void writeCaptions()
    {
        w_.writeStartElement(QStringLiteral("g"));
        w_.writeAttribute(QStringLiteral("id"), QStringLiteral("captions"));
        w_.writeAttribute(QStringLiteral("fill"), QString::fromUtf16(black));
        w_.writeStartElement(QStringLiteral("text"));
        w_.writeAttribute(QStringLiteral("id"), QStringLiteral("azimuth-caption"));
        // The figure's left edge is the height caption's left, so the azimuth caption's x is its
        // distance from there.
        w_.writeAttribute(QStringLiteral("x"), Px(azimuthCaptionLeft_twips - heightCaptionLeft_twips));
        // The azimuth caption's top is the figure's upper edge, y = 0, which leaves only the
        // ascent: 11.44 px.
        w_.writeAttribute(QStringLiteral("y"), Number(gothicAscent_em * pictureFontSize_px));
        w_.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
        w_.writeCharacters(QString::fromUtf16(azimuthCaption));
        w_.writeEndElement();

        // Every character is full width: each line's left puts it in the middle of the caption's width.
        const double left_px = (heightCaptionWidth_twips / twipsPerPixel - pictureFontSize_px) / 2;
        // Measured from the azimuth caption's top, the zero of the figure's y.
        const double top_px = (heightCaptionTop_twips - azimuthCaptionTop_twips) / twipsPerPixel;
        w_.writeStartElement(QStringLiteral("text"));
        w_.writeAttribute(QStringLiteral("id"), QStringLiteral("height-caption"));
        w_.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
        // Indentation between the lines would be text of the caption.
        w_.setAutoFormatting(false);
        // Counts written characters only. A blank takes no line, so the characters around it stay
        // one line pitch apart.
        int line = 0;
        for (const QChar c : QString::fromUtf16(apparentHeightCaption)) {
            // A blank stays in the text, where it moves nothing: the window drops it at its line break.
            if (c.isSpace()) {
                w_.writeCharacters(QString(c));
                continue;
            }
            w_.writeStartElement(QStringLiteral("tspan"));
            w_.writeAttribute(QStringLiteral("x"), Number(left_px));
            // The ascent is counted here as a part of the line pitch of 14.04 px: the first
            // baseline lies 12.36 px below the caption's top, the second 26.40 px.
            w_.writeAttribute(QStringLiteral("y"),
                              Number(top_px + (line++ + gothicAscent_em) * gothicHeight_em * pictureFontSize_px));
            w_.writeCharacters(QString(c));
            w_.writeEndElement();
        }
        w_.writeEndElement();
        // Switched back only after the text element is closed, since a line break before its end
        // tag would be caption text too.
        w_.setAutoFormatting(true);
        w_.writeEndElement();
    }

    // What a browser shows over a point: its name, elevation, distance and, when judged, its verdict.
    QString PointTitle(int number) const
    {
        const PointRecord& p = table_[number];
        const QString name = NameOf(p);
        QStringList parts = {name.isEmpty() ? QStringLiteral("点 %1").arg(number) : name,
                             QStringLiteral("標高 ") + ShortestForm(p.elevation) + QStringLiteral(" m"),
                             QStringLiteral("距離 ") + QString::number(p.distanceKm, 'f', 1) + QStringLiteral(" km")};
        if (const std::optional<PointVisibility>& v = verdictOf_[size_t(number)])
            parts << VerdictWord(v->verdict);
        return parts.join(u'　');
    }

    // Ticks, their labels and the legend, as on screen.
    void writeFrame()
    {
        startGroup(QStringLiteral("frame"), QString::fromUtf16(black));
        for (const PictureElement& e : picture_.elements) {
            const auto* line = std::get_if<PictureLine>(&e);
            // A negative segment index marks a line of the frame. Lines with an index of 0 or more
            // belong to the point list and are left to writeLines.
            if (!line || line->segment >= 0)
                continue;
            w_.writeEmptyElement(QStringLiteral("line"));
            w_.writeAttribute(QStringLiteral("x1"), Px(line->from.x_twips));
            w_.writeAttribute(QStringLiteral("y1"), Px(line->from.y_twips));
            w_.writeAttribute(QStringLiteral("x2"), Px(line->to.x_twips));
            w_.writeAttribute(QStringLiteral("y2"), Px(line->to.y_twips));
            // The group's stroke is already the foreground black, so only a line in another ink
            // names its colour.
            if (line->ink != Ink::Foreground)
                w_.writeAttribute(QStringLiteral("stroke"), ColourOf(line->ink));
        }
        // The outer group has a stroke and no fill, which would show letters as outlines. This one
        // turns both round.
        w_.writeStartElement(QStringLiteral("g"));
        w_.writeAttribute(QStringLiteral("fill"), QString::fromUtf16(black));
        w_.writeAttribute(QStringLiteral("stroke"), QStringLiteral("none"));
        for (const PictureElement& e : picture_.elements) {
            if (const auto* text = std::get_if<PictureText>(&e)) {
                writeText(text->topLeft.x_twips / twipsPerPixel, text->topLeft.y_twips / twipsPerPixel,
                          pictureFontSize_px, text->text);
                // Kept for writeLabels in pixels of the drawing area, the unit of the label
                // requests. The width is an estimate, as the viewer's font is not known here.
                frameTexts_.push_back({text->topLeft.x_twips / twipsPerPixel, text->topLeft.y_twips / twipsPerPixel,
                                       EstimatedTextWidth(text->text, pictureFontSize_px),
                                       gothicHeight_em * pictureFontSize_px});
            }
        }
        w_.writeEndElement();
        w_.writeEndElement();
    }

    // The terrain's ridge lines, each run inside the drawing area one polyline.
    void writeTerrain()
    {
        if (s_.terrainLines.empty())
            return;
        startGroup(QStringLiteral("terrain"), QString::fromUtf16(ridgeGrey));
        w_.writeAttribute(QStringLiteral("class"), QStringLiteral("terrain"));
        for (const SvgTerrainLine& line : s_.terrainLines) {
            QStringList run;
            // Writes the collected vertices as one polyline and starts afresh. A run of a single
            // vertex has no length to draw and is dropped.
            auto endRun = [&] {
                if (run.size() >= 2) {
                    w_.writeEmptyElement(QStringLiteral("polyline"));
                    if (line.skyline) {
                        w_.writeAttribute(QStringLiteral("class"), QStringLiteral("terrain skyline"));
                        w_.writeAttribute(QStringLiteral("stroke"), QString::fromUtf16(skylineGrey));
                    }
                    w_.writeAttribute(QStringLiteral("points"), run.join(u' '));
                }
                run.clear();
            };
            for (const TwipPoint& p : line.points) {
                // Asked as "not inside", so that a coordinate that is not a number also counts as
                // outside; comparisons with it are false. A line is not cut at the border: it
                // stops at its last vertex inside and starts again at the next one inside.
                if (!(p.x_twips >= 0 && p.x_twips <= drawingAreaWidth_twips && p.y_twips >= 0
                      && p.y_twips <= drawingAreaHeight_twips)) {
                    endRun();
                    continue;
                }
                run << Px(p.x_twips) + u',' + Px(p.y_twips);
            }
            // The last run has no vertex outside behind it to end it.
            endRun();
        }
        w_.writeEndElement();
    }

    // The group a segment's line belongs to: the targets, or its hundred of obstacles.
    QString GroupOf(const PlotSegment& segment) const
    {
        if (segment.ink == Ink::Red)
            return QStringLiteral("targets");
        return QStringLiteral("obstacles-%1").arg(segment.fromNumber / obstacleGroupSize * obstacleGroupSize);
    }

    // One polyline per unbroken run of the painted lines: consecutive segments
    // of one group whose lines meet (a clipped line ends a run).
    void writeLines()
    {
        QString group;
        // The line painted last; null as long as no polyline has been started.
        const PictureLine* previous = nullptr;
        // The start tag of the polyline is still open while its vertices are collected, and its
        // points attribute is added here at the end. Nothing else may be written to the document
        // between the two.
        auto endRun = [&] {
            if (previous) {
                w_.writeAttribute(QStringLiteral("points"), points_.join(u' '));
                points_.clear();
            }
        };
        for (const PictureElement& e : picture_.elements) {
            const auto* line = std::get_if<PictureLine>(&e);
            if (!line || line->segment < 0)
                continue;
            const PlotSegment& segment = picture_.segments[size_t(line->segment)];
            const QString lineGroup = GroupOf(segment);
            // A line goes on only if it has the same group, the next segment index, the point
            // where the last one ended, and exactly the same position there. If segment 7 ends at
            // point 12 and segment 8 starts at it, a clipped end still breaks the run, because the
            // positions differ.
            const bool continues = previous && lineGroup == group && previous->segment + 1 == line->segment
                && picture_.segments[size_t(previous->segment)].toNumber == segment.fromNumber
                && previous->to.x_twips == line->from.x_twips && previous->to.y_twips == line->from.y_twips;
            if (!continues) {
                // Must come before the group is closed or changed, while the attribute still lands
                // on the old polyline.
                endRun();
                if (lineGroup != group) {
                    if (!group.isEmpty())
                        w_.writeEndElement();
                    group = lineGroup;
                    startGroup(group, ColourOf(segment.ink));
                }
                w_.writeEmptyElement(QStringLiteral("polyline"));
                // Only the first line of a run gives its start; those that follow add their far
                // end. Three lines that meet make four vertices.
                points_ << Px(line->from.x_twips) + u',' + Px(line->from.y_twips);
            }
            points_ << Px(line->to.x_twips) + u',' + Px(line->to.y_twips);
            previous = line;
        }
        // The last run and the last group are still open after the loop. If nothing was painted,
        // neither exists and nothing is closed.
        endRun();
        if (!group.isEmpty())
            w_.writeEndElement();
    }

    // A circle for every drawn point, carrying what the table knows of it.
    void writePoints()
    {
        w_.writeStartElement(QStringLiteral("g"));
        w_.writeAttribute(QStringLiteral("id"), QStringLiteral("points"));
        w_.writeAttribute(QStringLiteral("stroke"), QStringLiteral("none"));
        // Circles come in ascending number, whatever the order of the segments.
        for (int number = 0; number < pointTableSize; ++number) {
            if (!drawn_[size_t(number)])
                continue;
            const PointRecord& p = table_[number];
            w_.writeStartElement(QStringLiteral("circle"));
            w_.writeAttribute(QStringLiteral("cx"), Px(p.plotX));
            w_.writeAttribute(QStringLiteral("cy"), Px(p.plotY));
            w_.writeAttribute(QStringLiteral("r"), Number(pointRadius_px));
            // The colour goes by the point's number, not by the ink of the segments that meet
            // there.
            w_.writeAttribute(QStringLiteral("fill"), ColourOf(IsTargetNumber(number) ? Ink::Red : Ink::Foreground));
            w_.writeAttribute(QStringLiteral("data-number"), QString::number(number));
            w_.writeAttribute(QStringLiteral("data-name"), NameOf(p));
            w_.writeAttribute(QStringLiteral("data-elevation-m"), ShortestForm(p.elevation));
            w_.writeAttribute(QStringLiteral("data-azimuth-deg"), ShortestForm(p.azimuth));
            // The table keeps kilometres; the attribute is in metres like the other lengths here,
            // so 35.2 km is written as 35200.
            w_.writeAttribute(QStringLiteral("data-distance-m"), ShortestForm(p.distanceKm * metresPerKilometre));
            w_.writeAttribute(QStringLiteral("data-apparent-height-m"), ShortestForm(p.apparentHeight));
            if (const std::optional<PointVisibility>& v = verdictOf_[size_t(number)]) {
                w_.writeAttribute(QStringLiteral("data-verdict"), VerdictCode(v->verdict));
                // A point can be judged without an occluder, and then has a verdict but no
                // clearance.
                if (v->occluder)
                    w_.writeAttribute(QStringLiteral("data-clearance-m"), ShortestForm(v->occluder->clearance_m));
            }
            w_.writeTextElement(QStringLiteral("title"), PointTitle(number));
            w_.writeEndElement();
        }
        w_.writeEndElement();
    }

    // First gathers a request for each label wanted, then has them placed together, then writes
    // those that found a place. With LabelChoice::None the requests stay empty and the group is
    // written without content.
    void writeLabels()
    {
        // Runs parallel to the requests: entry i is the point number that request i belongs to.
        std::vector<int> numbers;
        std::vector<LabelRequest> requests;
        // Targets first: they are what the picture is about.
        for (bool targets : {true, false}) {
            for (int number = 0; number < pointTableSize; ++number) {
                const bool wanted
                    = s_.labels == LabelChoice::All || (s_.labels == LabelChoice::Targets && IsTargetNumber(number));
                // Each pass takes only its own kind, so a point is requested once and targets
                // stand ahead of obstacles in the list.
                if (!wanted || !drawn_[size_t(number)] || IsTargetNumber(number) != targets)
                    continue;
                const PointRecord& p = table_[number];
                const double x = p.plotX / twipsPerPixel, y = p.plotY / twipsPerPixel;
                // A point without a name has nothing to write, and one outside the drawing area
                // gets no label even though its circle is written.
                if (NameOf(p).isEmpty() || x < 0 || x > pictureWidth_px || y < 0 || y > pictureHeight_px)
                    continue;
                numbers.push_back(number);
                requests.push_back(
                    {x, y, EstimatedTextWidth(NameOf(p), nameFontSize_px), gothicHeight_em * nameFontSize_px});
            }
        }
        // Box i answers request i. An empty one means no label for that point.
        const std::vector<std::optional<LabelBox>> boxes
            = PlaceLabels(requests, pictureWidth_px, pictureHeight_px, frameTexts_);

        w_.writeStartElement(QStringLiteral("g"));
        w_.writeAttribute(QStringLiteral("id"), QStringLiteral("labels"));
        w_.writeAttribute(QStringLiteral("font-size"), Number(nameFontSize_px));
        for (size_t i = 0; i < boxes.size(); ++i) {
            if (!boxes[i])
                continue;
            const LabelRequest& r = requests[i];
            const LeaderEnd end = NearestPointOf(*boxes[i], r.anchorX, r.anchorY);
            // A leader is drawn only when the nearest spot of the box is more than 1.5 + 1 = 2.5
            // px from the point's centre. A label 2 px away has none, one 6 px away does.
            if (std::hypot(end.x - r.anchorX, end.y - r.anchorY) > pointRadius_px + 1) {
                w_.writeEmptyElement(QStringLiteral("line"));
                w_.writeAttribute(QStringLiteral("x1"), Number(r.anchorX));
                w_.writeAttribute(QStringLiteral("y1"), Number(r.anchorY));
                w_.writeAttribute(QStringLiteral("x2"), Number(end.x));
                w_.writeAttribute(QStringLiteral("y2"), Number(end.y));
                w_.writeAttribute(QStringLiteral("stroke"), QString::fromUtf16(leaderGrey));
                w_.writeAttribute(QStringLiteral("stroke-width"), Number(leaderWidth_px));
            }
            w_.writeStartElement(QStringLiteral("text"));
            w_.writeAttribute(QStringLiteral("x"), Number(boxes[i]->left));
            w_.writeAttribute(QStringLiteral("y"), Number(boxes[i]->top + gothicAscent_em * nameFontSize_px));
            w_.writeAttribute(QStringLiteral("fill"), QString::fromUtf16(black));
            w_.writeAttribute(QStringLiteral("data-number"), QString::number(numbers[i]));
            w_.writeCharacters(NameOf(table_[numbers[i]]));
            w_.writeEndElement();
        }
        w_.writeEndElement();
    }

    const SvgSource& s_;
    const PointTable& table_;
    const PanoramaPicture& picture_;
    // Writes into the caller's byte array, which has to outlive the writer.
    QXmlStreamWriter w_;
    // By point number, as is drawn_; empty for points that were not judged.
    std::array<std::optional<PointVisibility>, pointTableSize> verdictOf_{};
    std::array<bool, pointTableSize> drawn_{};
    // Filled by writeFrame and read by writeLabels.
    std::vector<LabelBox> frameTexts_;
    // The vertices of the polyline that writeLines has open; emptied whenever a run ends.
    QStringList points_;
};

}  // namespace

// The writer lives only for this one statement, so the document is complete before the bytes are
// returned. The table and the picture of the source must be set.
QByteArray PanoramaSvg(const SvgSource& source)
{
    QByteArray bytes;
    Writer(source, bytes).write();
    return bytes;
}
