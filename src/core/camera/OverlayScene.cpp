/*
 * Projects a draw's points, segments and ridge lines through a solved camera into photo pixels.
 * Points are projected singly, while segments are first cut at the image plane in the camera's
 * frame and then clipped in pixels; ridge lines are only clipped in pixels, between projected
 * vertices. Both kinds of line are gathered into polylines that end wherever a stretch drops out,
 * so one input line can give several polylines or none. ComputeOverlayScene leaves the scene's
 * ridges empty, as they come from ProjectRidgeLines.
 */
#include "camera/OverlayScene.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Where a line is cut short at the image plane: just in front of it.
constexpr double nearestDepth = 1e-6;
// A distorted line is bent: drawn in this many pieces.
constexpr int distortedLinePieces = 16;

Vector3 Between(const Vector3& a, const Vector3& b, double t)
{
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

/// The part of the piece p–q within `low`…`high` on both axes (Liang–Barsky); none outside.
std::optional<std::pair<PixelPoint, PixelPoint>> Clipped(PixelPoint p, PixelPoint q, const PixelPoint& low,
                                                         const PixelPoint& high)
{
    // The kept stretch runs from t0 to t1 along p–q and shrinks edge by edge. From (-10, 5) to
    // (10, 5) in a box of 0 to 100, the left edge gives t0 = -10 / -20 = 0.5 and the right edge
    // 110 / 20 = 5.5, which leaves t1 at 1: the result is (0, 5) to (10, 5).
    double t0 = 0, t1 = 1;
    const double dx = q.x_px - p.x_px, dy = q.y_px - p.y_px;
    const std::pair<double, double> edges[]
        = {{-dx, p.x_px - low.x_px}, {dx, high.x_px - p.x_px}, {-dy, p.y_px - low.y_px}, {dy, high.y_px - p.y_px}};
    for (const auto& [towards, room] : edges) {
        // Parallel to this edge: the piece is wholly outside it or not limited by it, and dividing
        // by zero is avoided. A piece of zero length takes this branch for all four edges.
        if (towards == 0) {
            if (room < 0)
                return std::nullopt;
            continue;
        }
        const double t = room / towards;
        if (towards < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return std::nullopt;
    }
    return std::pair{PixelPoint{p.x_px + t0 * dx, p.y_px + t0 * dy}, PixelPoint{p.x_px + t1 * dx, p.y_px + t1 * dy}};
}

// An end just in front of the image plane lands almost without end away: lines are kept
// within this margin of the image, so that painting never meets such numbers.
std::pair<PixelPoint, PixelPoint> PaintableBox(const ImageSize& image)
{
    // One image diagonal on each side: a 4000 × 3000 photo keeps lines between (-5000, -5000) and
    // (9000, 8000).
    const double margin = std::hypot(image.width_px, image.height_px);
    return {PixelPoint{-margin, -margin}, PixelPoint{image.width_px + margin, image.height_px + margin}};
}

}  // namespace

Direction PointDirection(const PointTable& table, int number, const HeightParameters& heights)
{
    const PointRecord& point = table[number];
    return {point.azimuth, ElevationAngle_deg(SightSlope(point, number, heights))};
}

bool IsDrawnPoint(const PointTable& table, int number)
{
    // The range is tested before the table is indexed; the order matters for numbers typed by a
    // user.
    return number >= 0 && number <= highestFilePointNumber && !table[number].isEmpty();
}

OverlayScene ComputeOverlayScene(const PointTable& table, const std::vector<PlotSegment>& segments,
                                 const HeightParameters& heights, const CameraPose& camera, const ImageSize& image)
{
    OverlayScene scene;
    for (int number = 0; number <= highestFilePointNumber; ++number) {
        if (table[number].isEmpty())
            continue;
        OverlayPoint point;
        point.number = number;
        point.pixel = Project(camera, image, PointDirection(table, number, heights));
        // Stays false for a point without a pixel, so inFrame implies that the pixel is there.
        point.inFrame = point.pixel && InFrame(image, *point.pixel);
        scene.points.push_back(point);
    }
    for (const PlotSegment& segment : segments) {
        Vector3 a = CameraFrameOf(camera, UnitVectorOf(PointDirection(table, segment.fromNumber, heights)));
        Vector3 b = CameraFrameOf(camera, UnitVectorOf(PointDirection(table, segment.toNumber, heights)));
        // With both ends behind, nothing can show. Past this test at most one end is behind, so
        // the divisors below are positive: depths of -0.5 and 0.5 move the near end by t =
        // 0.500001, onto nearestDepth.
        if (a.z < nearestDepth && b.z < nearestDepth)
            continue;
        // The chord between two directions is a straight line on the image: only its end behind is moved.
        if (a.z < nearestDepth)
            a = Between(a, b, (nearestDepth - a.z) / (b.z - a.z));
        else if (b.z < nearestDepth)
            b = Between(b, a, (nearestDepth - b.z) / (a.z - b.z));
        const auto [low, high] = PaintableBox(image);
        // Without k1 the projected chord is straight and its two ends are enough.
        const int pieces = camera.k1 == 0 ? 1 : distortedLinePieces;
        OverlayLine line{segment.fromNumber, segment.toNumber, segment.ink, {}};
        std::optional<PixelPoint> previous;
        for (int i = 0; i <= pieces; ++i) {
            const std::optional<PixelPoint> pixel
                = ProjectCameraFrame(camera, image, Between(a, b, double(i) / pieces));
            if (previous && pixel) {
                const auto kept = Clipped(*previous, *pixel, low, high);
                // A piece extends the polyline only if it starts exactly at the last point stored.
                // Otherwise the polyline so far is closed, so a line that leaves the box and comes
                // back is not bridged by a false stroke.
                const bool joins = kept && !line.points.empty() && line.points.back().x_px == kept->first.x_px
                    && line.points.back().y_px == kept->first.y_px;
                if (!kept || !joins) {
                    if (line.points.size() >= 2)
                        scene.lines.push_back(line);
                    // Only the points are cleared: the next stretch of this segment carries the
                    // same numbers and ink.
                    line.points.clear();
                }
                if (kept) {
                    if (line.points.empty())
                        line.points.push_back(kept->first);
                    line.points.push_back(kept->second);
                }
            }
            // Stored even when empty, so the next sample is not connected across the gap.
            previous = pixel;
        }
        if (line.points.size() >= 2)
            scene.lines.push_back(std::move(line));
    }
    return scene;
}

std::vector<OverlayRidge> ProjectRidgeLines(const std::vector<DirectionLine>& lines, const CameraPose& camera,
                                            const ImageSize& image)
{
    const auto [low, high] = PaintableBox(image);
    std::vector<OverlayRidge> ridges;
    for (const DirectionLine& line : lines) {
        OverlayRidge ridge{line.skyline, {}};
        // Stores the current stretch if it has at least two points, and empties it in any case.
        // Calling it with nothing gathered does no harm.
        const auto endPiece = [&] {
            if (ridge.points.size() >= 2)
                ridges.push_back(ridge);
            ridge.points.clear();
        };
        std::optional<PixelPoint> previous;
        for (const Direction& direction : line.directions) {
            const std::optional<PixelPoint> pixel = Project(camera, image, direction);
            const auto kept = previous && pixel ? Clipped(*previous, *pixel, low, high) : std::nullopt;
            const bool joins = kept && !ridge.points.empty() && ridge.points.back().x_px == kept->first.x_px
                && ridge.points.back().y_px == kept->first.y_px;
            // Also reached at the first vertex and at one without a pixel, where kept is empty;
            // the stretch so far ends there.
            if (!joins)
                endPiece();
            if (kept) {
                if (ridge.points.empty())
                    ridge.points.push_back(kept->first);
                ridge.points.push_back(kept->second);
            }
            previous = pixel;
        }
        // The last stretch has no following vertex to close it.
        endPiece();
    }
    return ridges;
}
