#pragma once
// The panorama as plain data: view spans and scales, tick labels, plot
// positions and the ordered list of lines and texts to paint.
//
// Notation: x grows to the right, y downwards, both in twips from the
// drawing area's top-left corner. Azimuths in degrees, heights in metres.
// The zoom factor (1, 0.8, 0.6, 0.5) divides both scales: smaller enlarges.

#include "data/PointTable.h"
#include "layout/PictureLayout.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <variant>
#include <vector>

/// Where the view is centred and how it is scaled.
struct PanoramaView {
    double heightMinimum_m = 0;    ///< smallest non-zero apparent height, 5000 at most
    double heightMaximum_m = 0;    ///< largest non-zero apparent height, 10 at least
    double heightRange_m = 0;      ///< `heightRange`
    double centreHeight_m = 0;     ///< `centreHeight`: the middle rounded down to tens
    bool fineHeightScale = false;  ///< range below 200 m
    double twipsPerMetre = 0;      ///< at zoom factor 1: 10 (fine) or 5 (coarse)

    double azimuthMinimum_deg = 0;  ///< smallest non-zero azimuth, 370 at most
    double azimuthMaximum_deg = 0;  ///< largest non-zero azimuth, 0 at least
    double azimuthRange_deg = 0;    ///< `azimuthRange`
    double centreAzimuth_deg = 0;   ///< `centreAzimuth`: the middle cut to one decimal
    bool fineAzimuthScale = false;  ///< range below 1 degree
    double twipsPerDegree = 0;      ///< at zoom factor 1: 4000 (fine) or 2000 (coarse)

    double zoomFactor = 1;
    double upperHeightLabel_m = 0;
    double lowerHeightLabel_m = 0;
    double leftAzimuthLabel_deg = 0;
    double rightAzimuthLabel_deg = 0;
};

/// Spans, scales and labels of the non-empty points 0 to 999.
PanoramaView ComputeView(const PointTable& table, double zoomFactor);

/// A position in twips; may lie far outside the drawing area.
struct TwipPoint {
    double x_twips = 0;
    double y_twips = 0;
};

/// The plot position of a point: whole twips, not yet limited to 16 bits.
/// Inline: laying out a draw plots every point, and a call handed the two halves back through memory.
inline TwipPoint PlotPosition(const PanoramaView& view, double azimuth_deg, double apparentHeight_m)
{
    return {centreX_twips + std::floor((azimuth_deg - view.centreAzimuth_deg) * view.twipsPerDegree / view.zoomFactor),
            centreY_twips
                + std::floor((view.centreHeight_m - apparentHeight_m) * view.twipsPerMetre / view.zoomFactor)};
}

/// A twip coordinate as the table stores it: clamped to the 16-bit range,
/// NaN to the far negative end, so that it lies outside the picture.
inline int16_t StoredTwips(double twips)
{
    constexpr double lowest = std::numeric_limits<int16_t>::min();
    constexpr double highest = std::numeric_limits<int16_t>::max();
    if (std::isnan(twips))
        return std::numeric_limits<int16_t>::min();
    return int16_t(std::clamp(twips, lowest, highest));
}

enum class Ink { Red, Foreground };

struct PictureLine {
    TwipPoint from;
    TwipPoint to;
    Ink ink = Ink::Foreground;
    /// The index in `PanoramaPicture::segments` of the segment this line draws; -1 for the frame.
    int segment = -1;
};

struct PictureText {
    TwipPoint topLeft;
    QString text;
};

using PictureElement = std::variant<PictureLine, PictureText>;

/// Two consecutive points joined by a line.
struct PlotSegment {
    int fromNumber = 0;
    int toNumber = 0;
    Ink ink = Ink::Foreground;
};

struct PanoramaPicture {
    PanoramaView view;
    std::vector<PlotSegment> segments;     ///< every joined pair, targets first
    std::vector<PictureElement> elements;  ///< in painting order, lines clipped near the area
};

/// Lays out the whole picture and stores `plotX`/`plotY` of every point that
/// ends a segment; other points keep their positions.
PanoramaPicture LayOutPanorama(PointTable& table, double zoomFactor);
