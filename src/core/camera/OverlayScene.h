#pragma once
// A draw's points and lines as a solved camera sees them on the photo.

#include "camera/Camera.h"
#include "layout/PanoramaGeometry.h"
#include "sight/Sight.h"

#include <optional>
#include <vector>

/// Where the draw sees a point: its azimuth and the elevation angle atan(g)
/// of its sight slope, as the visibility table gives it. Only for a drawn
/// (non-empty) point.
Direction PointDirection(const PointTable& table, int number, const HeightParameters& heights);

/// Whether `number` is a point the draw has (0 to 999, not empty).
bool IsDrawnPoint(const PointTable& table, int number);

struct OverlayPoint {
    int number = 0;
    std::optional<PixelPoint> pixel;  ///< none behind the camera
    bool inFrame = false;
};

/// A drawn line as it crosses the photo: the part in front of the camera,
/// as a polyline (bent by the distortion when there is one).
struct OverlayLine {
    int fromNumber = 0;
    int toNumber = 0;
    Ink ink = Ink::Foreground;
    std::vector<PixelPoint> points;
};

/// A line of directions from the viewpoint: one of the terrain's ridge lines.
struct DirectionLine {
    bool skyline = false;  ///< the skyline itself, not a nearer crest
    std::vector<Direction> directions;
};

/// A ridge line as it crosses the photo, broken where it passes behind the camera.
struct OverlayRidge {
    bool skyline = false;
    std::vector<PixelPoint> points;
};

struct OverlayScene {
    std::vector<OverlayPoint> points;  ///< every drawn point, in ascending number
    std::vector<OverlayLine> lines;    ///< in the order of the draw's segments, none wholly behind
    std::vector<OverlayRidge> ridges;  ///< the terrain's, when a model is given
};

/// The ridge lines as the camera sees them: each vertex projected (a ridge's
/// vertices lie a sampling step apart, so the pieces between stay straight).
std::vector<OverlayRidge> ProjectRidgeLines(const std::vector<DirectionLine>& lines, const CameraPose& camera,
                                            const ImageSize& image);

OverlayScene ComputeOverlayScene(const PointTable& table, const std::vector<PlotSegment>& segments,
                                 const HeightParameters& heights, const CameraPose& camera, const ImageSize& image);
