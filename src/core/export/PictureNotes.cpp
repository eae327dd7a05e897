/*
 * Works out what the names and verdicts switches add to a drawn panorama, as plain data in twips
 * that a painter can draw later. The constructor indexes the draw by point number: which points a
 * segment ends at and, when verdicts are shown, each point's verdict. From these, annotate()
 * builds the styled lines and the legend, then the names with their marks and leaders, then the
 * rings. The legend has to come before the names, because its boxes are among those the names must
 * avoid. Label placement works in pixels, so positions are divided by twipsPerPixel on the way in
 * and multiplied on the way out.
 */
#include "export/PictureNotes.h"

#include "data/PointNames.h"
#include "draw/Draw.h"
#include "export/LabelPlacement.h"
#include "layout/PictureLayout.h"

#include <array>
#include <cmath>

namespace {

// Targets fill the table from number 0 up to the first obstacle, so this bound also keeps a run of
// same-named targets from reaching into the obstacles.
constexpr int lastTargetNumber = firstObstacleNumber - 1;

// The area in pixels, the unit of TextMeasure and PlaceLabels.
constexpr double areaWidth_px = drawingAreaWidth_twips / twipsPerPixel;
constexpr double areaHeight_px = drawingAreaHeight_twips / twipsPerPixel;

// A leader shorter than this (px) would only thicken the point.
constexpr double shortestLeader_px = 2.5;

// The hundreds' legend: one row above the picture's own, which leaves no
// room below it, its swatches as long as the text is high and level with
// the middle of their texts as the picture's legend lines are.
constexpr double legendRowTop_twips = 4475;
constexpr double legendLeft_twips = 900;
constexpr double swatchLength_twips = 300;
constexpr double swatchDrop_twips = 85;
constexpr double swatchTextGap_twips = 45;
constexpr double legendEntryGap_twips = 150;

// The border itself counts as inside.
bool InsideArea(const TwipPoint& p)
{
    return p.x_twips >= 0 && p.x_twips <= drawingAreaWidth_twips && p.y_twips >= 0
        && p.y_twips <= drawingAreaHeight_twips;
}

// t = 0 gives a and t = 1 gives b; 0.5 is the middle where a half-hidden line changes style.
TwipPoint Between(const TwipPoint& a, const TwipPoint& b, double t)
{
    return {a.x_twips + t * (b.x_twips - a.x_twips), a.y_twips + t * (b.y_twips - a.y_twips)};
}

// The lower end of the hundred comes from integer division: with groups of 100, a segment from
// point 345 gives 345 / 100 * 100 = 300. Only the from point decides, so a segment has one shade
// along its whole length.
NoteInk InkOf(const PlotSegment& segment)
{
    if (segment.ink == Ink::Red)
        return {Ink::Red, 0};
    return {Ink::Foreground, segment.fromNumber / obstacleGroupSize * obstacleGroupSize};
}

// Good for one annotate() call, which moves the result out. It keeps references to the draw and
// the measure, so both must outlive it.
class Annotator {
public:
    Annotator(const Draw& draw, const std::vector<PointVisibility>& verdicts, NoteChoice choice,
              const TextMeasure& measure)
        : draw_(draw)
        , measure_(measure)
        , choice_(choice)
    {
        // Point numbers index the arrays directly, so both ends of each segment must lie below
        // pointTableSize.
        for (const PlotSegment& segment : draw.picture.segments)
            lined_[size_t(segment.fromNumber)] = lined_[size_t(segment.toNumber)] = true;
        // Without the verdicts switch the table stays empty, whatever the caller passed.
        if (choice.verdicts)
            for (const PointVisibility& v : verdicts)
                verdictOf_[size_t(v.number)] = v.verdict;
    }

    PictureNotes annotate()
    {
        // writeLegend() goes before placeNames(): keepClear() reads the finished legend, and names
        // could cover the row if it were still empty.
        if (choice_.verdicts) {
            styleLines();
            writeLegend();
        }
        if (choice_.names)
            placeNames();
        if (choice_.verdicts)
            ringMarginal();
        return std::move(notes_);
    }

private:
    // The unclipped position, which may lie outside the drawing area; code that puts a circle or a
    // name there tests InsideArea first.
    TwipPoint at(int number) const
    {
        const PointRecord& p = draw_.points[number];
        return PlotPosition(draw_.picture.view, p.azimuth, p.apparentHeight);
    }

    // A point without a verdict counts as in sight, so its lines stay solid.
    bool outOfSight(int number) const
    {
        const std::optional<Verdict>& v = verdictOf_[size_t(number)];
        return v && IsOutOfSight(*v);
    }

    // Each point owns the half of its segments next to it: a clipped line is
    // cut where it passes the segment's middle.
    void styleLines()
    {
        const PanoramaPicture& picture = draw_.picture;
        for (const PictureElement& element : picture.elements) {
            const auto* line = std::get_if<PictureLine>(&element);
            // A negative segment marks a line that belongs to no segment, such as the frame; it
            // keeps the picture's own style.
            if (!line || line->segment < 0)
                continue;
            const PlotSegment& segment = picture.segments[size_t(line->segment)];
            const NoteInk ink = InkOf(segment);
            // These are the segment's full ends, while line->from and line->to may already be
            // clipped. Halving the clipped line instead would shift the change of style away from
            // the segment's middle.
            const TwipPoint a = at(segment.fromNumber), b = at(segment.toNumber);
            const double dx = b.x_twips - a.x_twips, dy = b.y_twips - a.y_twips;
            const double length2 = dx * dx + dy * dy;
            // Projects p onto the segment: 0 at a, 1 at b. For a segment of no length it gives 0,
            // which leaves the line to the from point.
            auto along = [&](const TwipPoint& p) {
                return length2 > 0 ? ((p.x_twips - a.x_twips) * dx + (p.y_twips - a.y_twips) * dy) / length2 : 0.0;
            };
            const double t0 = along(line->from), t1 = along(line->to);
            const bool fromHidden = outOfSight(segment.fromNumber), toHidden = outOfSight(segment.toNumber);
            // Split only if the line crosses the middle and its ends differ. With a at x = 0 and b
            // at x = 1000, a line clipped to 200…1000 has t0 = 0.2 and t1 = 1, and is cut at x =
            // 500. Clipped to 600…1000 it averages 0.8, lies wholly in b's half and takes b's
            // style undivided.
            if (t0 < 0.5 && t1 > 0.5 && fromHidden != toHidden) {
                const TwipPoint middle = Between(a, b, 0.5);
                notes_.lines.push_back({line->from, middle, ink, fromHidden});
                notes_.lines.push_back({middle, line->to, ink, toHidden});
            } else {
                notes_.lines.push_back({line->from, line->to, ink, (t0 + t1) / 2 < 0.5 ? fromHidden : toHidden});
            }
        }
    }

    void writeLegend()
    {
        // One flag per group of obstacles, so a hundred gets a single entry however many segments
        // it has, and the entries come out in ascending order.
        std::array<bool, pointTableSize / obstacleGroupSize> drawn{};
        for (const PlotSegment& segment : draw_.picture.segments)
            if (segment.ink != Ink::Red)
                drawn[size_t(segment.fromNumber / obstacleGroupSize)] = true;
        // Runs along the row: the first swatch spans 900 to 1200, its text starts at 1245, and the
        // next swatch starts 150 twips after the measured end of that text.
        double left = legendLeft_twips;
        for (size_t group = 1; group < drawn.size(); ++group) {
            if (!drawn[group])
                continue;
            const int hundred = int(group) * obstacleGroupSize;
            const QString text = QString::number(hundred);
            const double y = legendRowTop_twips + swatchDrop_twips;
            LegendEntry entry{{{left, y}, {left + swatchLength_twips, y}, {Ink::Foreground, hundred}, false},
                              {left + swatchLength_twips + swatchTextGap_twips, legendRowTop_twips},
                              text};
            left = entry.textAt.x_twips + measure_(text).width() * twipsPerPixel + legendEntryGap_twips;
            notes_.legend.push_back(entry);
        }
    }

    // The picture's texts and lines of the frame, and the legend row, stay readable under the names.
    std::vector<LabelBox> keepClear() const
    {
        // Call it after writeLegend(). The boxes are in pixels, as PlaceLabels wants them.
        std::vector<LabelBox> boxes;
        auto text = [&](const TwipPoint& topLeft, const QString& s) {
            const QSizeF size = measure_(s);
            boxes.push_back({topLeft.x_twips / twipsPerPixel, topLeft.y_twips / twipsPerPixel, size.width(),
                             size.height()});
        };
        auto line = [&](const TwipPoint& from, const TwipPoint& to) {
            const double left = std::min(from.x_twips, to.x_twips) / twipsPerPixel;
            const double top = std::min(from.y_twips, to.y_twips) / twipsPerPixel;
            // The extra pixel gives a level or upright line some area; with no height or no width
            // it could not overlap a label.
            boxes.push_back({left, top, std::abs(to.x_twips - from.x_twips) / twipsPerPixel + 1,
                             std::abs(to.y_twips - from.y_twips) / twipsPerPixel + 1});
        };
        for (const PictureElement& element : draw_.picture.elements) {
            // The lines of the segments are not kept clear, so a name may cross the skyline.
            if (const auto* t = std::get_if<PictureText>(&element))
                text(t->topLeft, t->text);
            else if (const auto* l = std::get_if<PictureLine>(&element); l && l->segment < 0)
                line(l->from, l->to);
        }
        for (const LegendEntry& entry : notes_.legend) {
            text(entry.textAt, entry.text);
            line(entry.swatch.from, entry.swatch.to);
        }
        return boxes;
    }

    // The points that get a name, targets first: the highest of each run of
    // joined targets that share a name, then every named point with no line.
    std::vector<int> namedPoints() const
    {
        const PointTable& table = draw_.points;
        std::vector<int> numbers;
        // A run is made of consecutive numbers that are on a line and share a name. The inner loop
        // moves number along, so the outer one resumes after the run. If targets 10, 11 and 12
        // share a name with heights 3, 5 and 4, only 11 is kept; at equal heights the lowest
        // number wins.
        for (int number = 0; number <= lastTargetNumber; ++number) {
            if (!lined_[size_t(number)] || DisplayName(table[number]).isEmpty())
                continue;
            int highest = number;
            for (int next = number + 1; next <= lastTargetNumber && lined_[size_t(next)]
                 && DisplayName(table[next]) == DisplayName(table[number]);
                 ++next) {
                number = next;
                if (table[number].apparentHeight > table[highest].apparentHeight)
                    highest = number;
            }
            numbers.push_back(highest);
        }
        // Takes in targets and obstacles alike. No point is listed twice, since the first loop
        // took only points on a line.
        for (int number = 0; number <= highestFilePointNumber; ++number)
            if (!table[number].isEmpty() && !lined_[size_t(number)] && !DisplayName(table[number]).isEmpty())
                numbers.push_back(number);
        return numbers;
    }

    void placeNames()
    {
        std::vector<int> numbers;
        std::vector<LabelRequest> requests;
        std::vector<QSizeF> sizes;
        // numbers and requests grow together, so boxes[i] answers requests[i]. Points outside the
        // area are dropped before either grows.
        for (int number : namedPoints()) {
            const TwipPoint p = at(number);
            if (!InsideArea(p))
                continue;
            const QString text = DisplayName(draw_.points[number]);
            const QSizeF size = measure_(text);
            numbers.push_back(number);
            sizes.push_back(size);
            requests.push_back({p.x_twips / twipsPerPixel, p.y_twips / twipsPerPixel, size.width(), size.height()});
            // The mark is set before placement, so the point keeps it even when its name finds no
            // room.
            if (!lined_[size_t(number)])
                notes_.marks.push_back({p, {IsTargetNumber(number) ? Ink::Red : Ink::Foreground, 0}});
        }
        const std::vector<std::optional<LabelBox>> boxes
            = PlaceLabels(requests, areaWidth_px, areaHeight_px, keepClear());
        for (size_t i = 0; i < boxes.size(); ++i) {
            if (!boxes[i])
                continue;
            const LabelBox& box = *boxes[i];
            const LabelRequest& r = requests[i];
            NameLabel label{numbers[i],
                            DisplayName(draw_.points[numbers[i]]),
                            {box.left * twipsPerPixel, box.top * twipsPerPixel},
                            box.width * twipsPerPixel,
                            box.height * twipsPerPixel,
                            std::nullopt};
            const LeaderEnd end = NearestPointOf(box, r.anchorX, r.anchorY);
            // With the point 4 px from the box a leader is drawn; at 2.5 px or less the label
            // stands without one.
            if (std::hypot(end.x - r.anchorX, end.y - r.anchorY) > shortestLeader_px)
                label.leader = NoteLine{{r.anchorX * twipsPerPixel, r.anchorY * twipsPerPixel},
                                        {end.x * twipsPerPixel, end.y * twipsPerPixel},
                                        {},
                                        false};
            notes_.names.push_back(std::move(label));
        }
    }

    // Around the points the picture shows: those on a line, and the marked ones.
    void ringMarginal()
    {
        for (int number = 0; number <= highestFilePointNumber; ++number) {
            const std::optional<Verdict>& v = verdictOf_[size_t(number)];
            if (!v || *v != Verdict::Marginal)
                continue;
            // The same conditions under which placeNames() sets a mark; change the two together,
            // or rings will appear around points that show nothing.
            const bool marked = choice_.names && !lined_[size_t(number)] && !draw_.points[number].isEmpty()
                && !DisplayName(draw_.points[number]).isEmpty();
            const TwipPoint p = at(number);
            if ((lined_[size_t(number)] || marked) && InsideArea(p))
                notes_.rings.push_back({p, {IsTargetNumber(number) ? Ink::Red : Ink::Foreground, 0}});
        }
    }

    const Draw& draw_;
    const TextMeasure& measure_;
    NoteChoice choice_;
    // Whether a point is an end of some segment, by point number.
    std::array<bool, pointTableSize> lined_{};
    std::array<std::optional<Verdict>, pointTableSize> verdictOf_{};
    PictureNotes notes_;
};

}  // namespace

PictureNotes AnnotatePicture(const Draw& draw, const std::vector<PointVisibility>& verdicts, NoteChoice choice,
                             const TextMeasure& measure)
{
    return Annotator(draw, verdicts, choice, measure).annotate();
}
