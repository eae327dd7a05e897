/*
 * Builds the data of the camera tests: loads the sample's draw, projects its points through a
 * given camera and turns the visible ones into matches. SampleDraw feeds both SeenPoints and
 * CameraOnFuji, so the aim and the directions come from the same points and heights.
 */
#include "camera/CameraTestScene.h"

#include <gtest/gtest.h>

#include <cmath>

namespace camera_test {

const Draw& SampleDraw()
{
    // Loaded on the first call and shared after that. If loading fails, the message is recorded
    // first, because std::get then throws.
    static const Draw draw = [] {
        auto loaded = LoadDrawOnBuffers(QStringLiteral(KZPANO_SAMPLES_DIR "/takao-fuji.kzd"));
        if (auto* failure = std::get_if<Command::Failure>(&loaded))
            ADD_FAILURE() << failure->message.toStdString();
        return std::move(std::get<Draw>(loaded));
    }();
    return draw;
}

std::vector<Seen> SeenPoints(const CameraPose& camera, const ImageSize& image)
{
    const Draw& draw = SampleDraw();
    std::vector<Seen> seen;
    for (int number = 0; number <= highestFilePointNumber; ++number) {
        if (!IsDrawnPoint(draw.points, number))
            continue;
        const Direction direction = PointDirection(draw.points, number, draw.heights);
        // A direction behind the camera has no pixel, so that is tested before InFrame reads it.
        if (const auto pixel = Project(camera, image, direction); pixel && InFrame(image, *pixel))
            seen.push_back({number, direction, *pixel});
    }
    return seen;
}

CameraMatch MatchOf(const Seen& seen, double dx_px, double dy_px)
{
    return {seen.number, seen.direction, {seen.pixel.x_px + dx_px, seen.pixel.y_px + dy_px}};
}

std::pair<Seen, Seen> FarthestPair(const std::vector<Seen>& seen)
{
    std::pair<Seen, Seen> farthest;
    // Below any distance, so that even two points on one pixel replace the default pair. With
    // fewer than two points the default pair is returned.
    double widest = -1;
    for (size_t i = 0; i < seen.size(); ++i)
        for (size_t j = i + 1; j < seen.size(); ++j) {
            const double d
                = std::hypot(seen[i].pixel.x_px - seen[j].pixel.x_px, seen[i].pixel.y_px - seen[j].pixel.y_px);
            if (d > widest) {
                widest = d;
                farthest = {seen[i], seen[j]};
            }
        }
    return farthest;
}

CameraPose CameraOnFuji(double yawOffset_deg, double pitchOffset_deg, double roll_deg, double focal_px)
{
    // 剣ヶ峰, point 6 of the sample.
    const Draw& draw = SampleDraw();
    const Direction summit = PointDirection(draw.points, 6, draw.heights);
    return {summit.azimuth_deg + yawOffset_deg, summit.elevation_deg + pitchOffset_deg, roll_deg, focal_px, 0};
}

}  // namespace camera_test
