#include "camera/OverlayScene.h"
#include "camera/CameraTestScene.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace camera_test;

namespace {

double DepthOf(const CameraPose& camera, const Direction& direction)
{
    return CameraFrameOf(camera, UnitVectorOf(direction)).z;
}

}  // namespace

// The camera looks 89° left of Fuji with a focal length of a pixel (so that
// even points near the plane land near the image): the image plane
// runs through the points, some in front of it and some behind.
TEST(OverlayScene, LeavesPointsBehindTheCameraUnprojectedAndCutsLinesAtTheImagePlane)
{
    const Draw& draw = SampleDraw();
    const PointTable& table = draw.points;
    const HeightParameters& heights = draw.heights;
    const ImageSize image{2000, 1000};
    const CameraPose camera = CameraOnFuji(-89, 0, 0, 1);
    const double margin_px = std::hypot(image.width_px, image.height_px);
    const OverlayScene scene = ComputeOverlayScene(table, draw.picture.segments, heights, camera, image);

    int behind = 0;
    for (const OverlayPoint& point : scene.points) {
        const bool inFront = DepthOf(camera, PointDirection(table, point.number, heights)) > 0;
        behind += inFront ? 0 : 1;
        EXPECT_EQ(point.pixel.has_value(), inFront) << "point " << point.number;
        if (!inFront) {
            EXPECT_FALSE(point.inFrame) << "point " << point.number;
        }
    }
    ASSERT_GT(behind, 0);
    ASSERT_LT(behind, int(scene.points.size()));

    int cut = 0;
    for (const PlotSegment& segment : draw.picture.segments) {
        const bool fromInFront = DepthOf(camera, PointDirection(table, segment.fromNumber, heights)) > 0;
        const bool toInFront = DepthOf(camera, PointDirection(table, segment.toNumber, heights)) > 0;
        const auto line = std::find_if(scene.lines.begin(), scene.lines.end(), [&](const OverlayLine& l) {
            return l.fromNumber == segment.fromNumber && l.toNumber == segment.toNumber;
        });
        if (!fromInFront && !toInFront) {
            EXPECT_EQ(line, scene.lines.end()) << segment.fromNumber << "-" << segment.toNumber;
            continue;
        }
        // A line whose ends lie far beyond the image's margin may be left out.
        const auto from = Project(camera, image, PointDirection(table, segment.fromNumber, heights));
        const auto to = Project(camera, image, PointDirection(table, segment.toNumber, heights));
        const auto near = [&](const std::optional<PixelPoint>& p) {
            return p && std::abs(p->x_px - image.width_px / 2) < image.width_px / 2 + margin_px;
        };
        if (!near(from) && !near(to))
            continue;
        ASSERT_NE(line, scene.lines.end()) << segment.fromNumber << "-" << segment.toNumber;
        if (fromInFront != toInFront) {
            ++cut;
            // The end behind is replaced by where the line leaves the image far to the side, never mirrored.
            const PixelPoint& front = fromInFront ? line->points.front() : line->points.back();
            const PixelPoint& atPlane = fromInFront ? line->points.back() : line->points.front();
            EXPECT_TRUE(std::isfinite(atPlane.x_px) && std::isfinite(atPlane.y_px));
            EXPECT_GT(std::abs(atPlane.x_px - image.width_px / 2), std::abs(front.x_px - image.width_px / 2));
        }
        for (const PixelPoint& p : line->points)
            EXPECT_LE(std::abs(p.x_px - image.width_px / 2), image.width_px / 2 + margin_px + 1e-6);
    }
    EXPECT_GT(cut, 0);
}

// A distorted image bends a line through the corner; its ends stay where the points land.
TEST(OverlayScene, DrawsALineOfADistortedCameraInPiecesThroughItsEnds)
{
    const Draw& draw = SampleDraw();
    CameraPose camera = CameraOnFuji(0, 0, 0, 30000);
    camera.k1 = 0.5;
    const ImageSize image{6000, 4000};
    const OverlayScene scene = ComputeOverlayScene(draw.points, draw.picture.segments, draw.heights, camera, image);
    ASSERT_FALSE(scene.lines.empty());
    const OverlayLine& line = scene.lines.front();
    EXPECT_GT(line.points.size(), 2u);
    const auto from = Project(camera, image, PointDirection(draw.points, line.fromNumber, draw.heights));
    ASSERT_TRUE(from);
    EXPECT_NEAR(line.points.front().x_px, from->x_px, 1e-6);
    EXPECT_NEAR(line.points.front().y_px, from->y_px, 1e-6);
}
