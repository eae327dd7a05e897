#include "layout/PanoramaGeometry.h"

#include "layout/PictureLayout.h"
#include "text/NumberText.h"
#include "text/NumericText.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace {

struct FixedLine {
    TwipPoint from;
    TwipPoint to;
    Ink ink;
};

// Legend along the bottom edge: a sample of each line kind and its caption.
constexpr FixedLine targetLegendLine{{900, 4785}, {1550, 4785}, Ink::Red};
constexpr FixedLine obstacleLegendLine{{3545, 4785}, {4275, 4785}, Ink::Foreground};
constexpr TwipPoint targetLegendTextAt{1600, 4700};
constexpr TwipPoint obstacleLegendTextAt{4325, 4700};
constexpr char16_t targetLegendText[] = u"眺望対象となる山";
constexpr char16_t obstacleLegendText[] = u"障害となる山、稜線";

// Ticks at the label values: three along the top edge, two along the left.
constexpr double leftTickX_twips = centreX_twips - azimuthTickOffset_twips;
constexpr double rightTickX_twips = centreX_twips + azimuthTickOffset_twips;
constexpr double upperTickY_twips = centreY_twips - heightTickOffset_twips;
constexpr double lowerTickY_twips = centreY_twips + heightTickOffset_twips;
constexpr FixedLine ticks[] = {
    {{leftTickX_twips, 0}, {leftTickX_twips, tickLength_twips}, Ink::Foreground},
    {{centreX_twips, 0}, {centreX_twips, tickLength_twips}, Ink::Foreground},
    {{rightTickX_twips, 0}, {rightTickX_twips, tickLength_twips}, Ink::Foreground},
    {{0, upperTickY_twips}, {tickLength_twips, upperTickY_twips}, Ink::Foreground},
    {{0, lowerTickY_twips}, {tickLength_twips, lowerTickY_twips}, Ink::Foreground},
};

constexpr TwipPoint upperHeightLabelAt{50, 1420};
constexpr TwipPoint lowerHeightLabelAt{50, 3410};
constexpr TwipPoint leftAzimuthLabelAt{1250, 110};
constexpr TwipPoint centreAzimuthLabelAt{3250, 110};
constexpr TwipPoint rightAzimuthLabelAt{5250, 110};

// A height label stands across its tick, which runs through the blank that
// the printed form puts before a number that is not negative. A minus sign
// would lie on the tick and vanish into it: such a label starts where the
// tick ends.
PictureText HeightLabel(TwipPoint at, double value_m)
{
    QString text = PrintedForm(value_m);
    if (text.startsWith(u'-'))
        at.x_twips += tickLength_twips;
    return {at, std::move(text)};
}

constexpr int lastTargetNumber = firstObstacleNumber - 1;
constexpr int lastObstacleGroupStart = highestFilePointNumber + 1 - obstacleGroupSize;

// The middle azimuth cut (not rounded) one digit after the point of its
// general form; a text without a point, or in exponent form, is taken whole.
double CutToOneDecimal(double value)
{
    const QString text = GeneralForm(value);
    const qsizetype point = text.indexOf(u'.');
    if (point < 0 || text.contains(u'E'))
        return LeadingNumber(text);
    return LeadingNumber(QStringView(text).left(point + 2));
}

// Liang-Barsky clipping of a segment to a rectangle; nothing when it misses.
std::optional<PictureLine> Clipped(const PictureLine& line, double left, double top, double right, double bottom)
{
    const double x0 = line.from.x_twips, y0 = line.from.y_twips;
    const double dx = line.to.x_twips - x0, dy = line.to.y_twips - y0;
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(dx) || !std::isfinite(dy))
        return std::nullopt;
    double t0 = 0, t1 = 1;
    const double p[] = {-dx, dx, -dy, dy};
    const double q[] = {x0 - left, right - x0, y0 - top, bottom - y0};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0)
                return std::nullopt;
            continue;
        }
        // An end within this edge cannot move its bound (the quotient would be ≤ 0 or ≥ 1): most lines lie
        // wholly inside, and these four divisions were a good part of laying them out.
        if (p[i] < 0 ? q[i] >= 0 : q[i] >= p[i])
            continue;
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return std::nullopt;
    }
    PictureLine clipped = line;
    clipped.from = {x0 + t0 * dx, y0 + t0 * dy};
    clipped.to = {x0 + t1 * dx, y0 + t1 * dy};
    return clipped;
}

void AddLine(std::vector<PictureElement>& elements, const PictureLine& line)
{
    if (auto visible = Clipped(line, -clipMargin_twips, -clipMargin_twips, drawingAreaWidth_twips + clipMargin_twips,
                               drawingAreaHeight_twips + clipMargin_twips))
        elements.emplace_back(*visible);
}

// Joins i to i + 1 for every i in [first, last] where both exist, storing
// the plot positions of both ends.
void AddPolyline(PanoramaPicture& picture, PointTable& table, int first, int last, Ink ink)
{
    auto plot = [&](int number) {
        const TwipPoint at = PlotPosition(picture.view, table[number].azimuth, table[number].apparentHeight);
        table[number].plotX = StoredTwips(at.x_twips);
        table[number].plotY = StoredTwips(at.y_twips);
        return at;
    };
    // The position of i when it ended the last segment. A flag rather than an
    // optional: g++ 12 takes the optional's payload for uninitialised.
    TwipPoint previous;
    bool joined = false;
    for (int i = first; i <= last; ++i) {
        if (table[i].isEmpty() || table[i + 1].isEmpty()) {
            joined = false;
            continue;
        }
        const TwipPoint from = joined ? previous : plot(i);
        const TwipPoint to = plot(i + 1);
        picture.segments.push_back({i, i + 1, ink});
        AddLine(picture.elements, {from, to, ink, int(picture.segments.size()) - 1});
        previous = to;
        joined = true;
    }
}

}  // namespace

PanoramaView ComputeView(const PointTable& table, double zoomFactor)
{
    PanoramaView v;
    v.zoomFactor = zoomFactor;

    v.heightMinimum_m = heightMinimumStart_m;
    v.heightMaximum_m = heightMaximumStart_m;
    v.azimuthMinimum_deg = azimuthMinimumStart_deg;
    v.azimuthMaximum_deg = azimuthMaximumStart_deg;
    for (int number = 0; number <= highestFilePointNumber; ++number) {
        const PointRecord& point = table[number];
        if (point.apparentHeight != 0) {
            v.heightMinimum_m = std::min(v.heightMinimum_m, point.apparentHeight);
            v.heightMaximum_m = std::max(v.heightMaximum_m, point.apparentHeight);
        }
        if (point.azimuth != 0) {
            v.azimuthMinimum_deg = std::min(v.azimuthMinimum_deg, point.azimuth);
            v.azimuthMaximum_deg = std::max(v.azimuthMaximum_deg, point.azimuth);
        }
    }

    v.heightRange_m = v.heightMaximum_m - v.heightMinimum_m;
    v.centreHeight_m
        = std::floor((v.heightMaximum_m + v.heightMinimum_m) / 2 / centreHeightStep_m) * centreHeightStep_m;
    v.fineHeightScale = v.heightRange_m < coarseHeightRange_m;
    v.twipsPerMetre = v.fineHeightScale ? fineTwipsPerMetre : coarseTwipsPerMetre;
    const double heightStep_m = (v.fineHeightScale ? fineHeightLabelStep_m : coarseHeightLabelStep_m) * zoomFactor;
    v.upperHeightLabel_m = v.centreHeight_m + heightStep_m;
    v.lowerHeightLabel_m = v.centreHeight_m - heightStep_m;

    v.azimuthRange_deg = v.azimuthMaximum_deg - v.azimuthMinimum_deg;
    v.centreAzimuth_deg = CutToOneDecimal((v.azimuthMaximum_deg + v.azimuthMinimum_deg) / 2);
    v.fineAzimuthScale = v.azimuthRange_deg < coarseAzimuthRange_deg;
    v.twipsPerDegree = v.fineAzimuthScale ? fineTwipsPerDegree : coarseTwipsPerDegree;
    const double azimuthStep_deg
        = (v.fineAzimuthScale ? fineAzimuthLabelStep_deg : coarseAzimuthLabelStep_deg) * zoomFactor;
    v.leftAzimuthLabel_deg = v.centreAzimuth_deg - azimuthStep_deg;
    v.rightAzimuthLabel_deg = v.centreAzimuth_deg + azimuthStep_deg;
    return v;
}

PanoramaPicture LayOutPanorama(PointTable& table, double zoomFactor)
{
    PanoramaPicture picture;
    picture.view = ComputeView(table, zoomFactor);
    picture.segments.reserve(pointTableSize);
    picture.elements.reserve(pointTableSize + std::size(ticks) + 8);
    const PanoramaView& v = picture.view;
    auto& elements = picture.elements;

    for (const FixedLine& line : {targetLegendLine, obstacleLegendLine})
        elements.emplace_back(PictureLine{line.from, line.to, line.ink});
    elements.emplace_back(PictureText{targetLegendTextAt, QString::fromUtf16(targetLegendText)});
    elements.emplace_back(PictureText{obstacleLegendTextAt, QString::fromUtf16(obstacleLegendText)});
    for (const FixedLine& tick : ticks)
        elements.emplace_back(PictureLine{tick.from, tick.to, tick.ink});
    elements.emplace_back(HeightLabel(upperHeightLabelAt, v.upperHeightLabel_m));
    elements.emplace_back(HeightLabel(lowerHeightLabelAt, v.lowerHeightLabel_m));
    elements.emplace_back(PictureText{leftAzimuthLabelAt, PrintedForm(v.leftAzimuthLabel_deg)});
    elements.emplace_back(PictureText{centreAzimuthLabelAt, PrintedForm(v.centreAzimuth_deg)});
    elements.emplace_back(PictureText{rightAzimuthLabelAt, PrintedForm(v.rightAzimuthLabel_deg)});

    AddPolyline(picture, table, 0, lastTargetNumber, Ink::Red);
    for (int group = firstObstacleNumber; group <= lastObstacleGroupStart; group += obstacleGroupSize)
        AddPolyline(picture, table, group, group + obstacleGroupSize - 1, Ink::Foreground);
    return picture;
}
