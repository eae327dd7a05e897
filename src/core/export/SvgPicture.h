#pragma once
// The panorama as a vector picture with the geometry of the saved bitmap:
// one user unit is one pixel of the drawing area, every line end at its
// laid-out position in twips / 15. Around it, as a figure, the window's axis
// captions where the window has them.

#include "layout/PanoramaGeometry.h"
#include "layout/PictureLayout.h"
#include "visibility/Visibility.h"

#include <QByteArray>
#include <QString>

#include <vector>

/// Where the drawing area lies in the figure (its pixels), as the window has it beside its captions.
constexpr int svgPictureLeft_px = int((pictureLeft_twips + twipsPerPixel - heightCaptionLeft_twips) / twipsPerPixel);
constexpr int svgPictureTop_px = int((pictureTop_twips + twipsPerPixel - azimuthCaptionTop_twips) / twipsPerPixel);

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
/// run), a circle per drawn point with its data and a title a browser shows on
/// hover (name, elevation, distance, verdict), and the name labels.
QByteArray PanoramaSvg(const SvgSource& source);
