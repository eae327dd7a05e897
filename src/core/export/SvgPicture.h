#pragma once
// The panorama as a vector picture with the geometry of the saved bitmap:
// one user unit is one pixel of the drawing area, every line end at its
// laid-out position in twips / 15.

#include "layout/PanoramaGeometry.h"
#include "visibility/Visibility.h"

#include <QByteArray>
#include <QString>

#include <vector>

/// Which points get a name label.
enum class LabelChoice { Targets, All, None };

/// A terrain ridge line in the picture's twips, in ascending azimuth.
struct SvgTerrainLine {
    bool skyline = false;  ///< drawn darker
    std::vector<TwipPoint> points;
};

struct SvgSource {
    const PointTable* table = nullptr;         ///< with the plot positions of the draw
    const PanoramaPicture* picture = nullptr;  ///< the laid-out picture the painter paints
    /// One per non-empty point in ascending number, or empty for no verdict attributes.
    std::vector<PointVisibility> verdicts;
    LabelChoice labels = LabelChoice::Targets;
    /// The terrain's ridge lines, drawn grey under the list's lines (class "terrain").
    std::vector<SvgTerrainLine> terrainLines;
    QString title;        ///< for `<title>`
    QString description;  ///< for `<desc>`: the viewpoint, the options and the file
};

/// The picture as an SVG document (UTF-8): a group for the frame, one for the
/// targets and one for each hundred of obstacles (a polyline per unbroken
/// run), a circle per drawn point with its data, and the name labels.
QByteArray PanoramaSvg(const SvgSource& source);
