/*
 * Carries world directions to pixels through a pinhole camera with one radial distortion term.
 * Project chains the steps: an east, north, up unit vector is resolved along the camera's own
 * axes, divided by its depth, stretched by the distortion and shifted to the image centre. The
 * functions keep no state, so the solver can call them with trial poses, and its closed-form steps
 * rely on the same axis and roll conventions.
 */
#include "camera/Camera.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double radiansPerDegree = std::numbers::pi / 180;

double Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

}  // namespace

Vector3 UnitVectorOf(const Direction& direction)
{
    const double a = direction.azimuth_deg * radiansPerDegree;
    const double e = direction.elevation_deg * radiansPerDegree;
    return {std::cos(e) * std::sin(a), std::cos(e) * std::cos(a), std::sin(e)};
}

Vector3 CameraFrameOf(const CameraPose& camera, const Vector3& world)
{
    const double psi = camera.yaw_deg * radiansPerDegree;
    const double theta = camera.pitch_deg * radiansPerDegree;
    const double phi = camera.roll_deg * radiansPerDegree;
    const Vector3 forward{std::cos(theta) * std::sin(psi), std::cos(theta) * std::cos(psi), std::sin(theta)};
    // Horizontal at every pitch, while levelUp is the forward axis differentiated by θ; the three
    // stay perpendicular unit vectors.
    const Vector3 levelRight{std::cos(psi), -std::sin(psi), 0};
    const Vector3 levelUp{-std::sin(theta) * std::sin(psi), -std::sin(theta) * std::cos(psi), std::cos(theta)};
    // The camera turned clockwise by φ: its right side dips below the level right.
    const double c = std::cos(phi);
    const double s = std::sin(phi);
    const Vector3 right{c * levelRight.x - s * levelUp.x, c * levelRight.y - s * levelUp.y,
                        c * levelRight.z - s * levelUp.z};
    const Vector3 up{s * levelRight.x + c * levelUp.x, s * levelRight.y + c * levelUp.y,
                     s * levelRight.z + c * levelUp.z};
    return {Dot(world, right), Dot(world, up), Dot(world, forward)};
}

std::optional<PixelPoint> ProjectCameraFrame(const CameraPose& camera, const ImageSize& image, const Vector3& inCamera)
{
    // Written as a negation so that a NaN depth is refused along with zero and negative ones,
    // before the divisions.
    if (!(inCamera.z > 0))
        return std::nullopt;
    const double xn = inCamera.x / inCamera.z;
    const double yn = inCamera.y / inCamera.z;
    // With f = 3000, k1 = −0.1, xn = 0.5 and yn = 0 the factor is 0.975, so the point lands 1462.5
    // px right of the centre, not 1500.
    const double scale = camera.focal_px * (1 + camera.k1 * (xn * xn + yn * yn));
    return PixelPoint{image.width_px / 2 + xn * scale, image.height_px / 2 - yn * scale};
}

std::optional<PixelPoint> Project(const CameraPose& camera, const ImageSize& image, const Direction& direction)
{
    return ProjectCameraFrame(camera, image, CameraFrameOf(camera, UnitVectorOf(direction)));
}

double HorizontalFieldOfView_deg(const CameraPose& camera, const ImageSize& image)
{
    return 2 * std::atan(image.width_px / 2 / camera.focal_px) / radiansPerDegree;
}

double VerticalFieldOfView_deg(const CameraPose& camera, const ImageSize& image)
{
    return 2 * std::atan(image.height_px / 2 / camera.focal_px) / radiansPerDegree;
}

bool InFrame(const ImageSize& image, const PixelPoint& pixel)
{
    return pixel.x_px >= 0 && pixel.x_px <= image.width_px && pixel.y_px >= 0 && pixel.y_px <= image.height_px;
}
