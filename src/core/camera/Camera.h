#pragma once
// A pinhole camera that took a photo, and how a direction lands on it.
//
// Directions are an azimuth A (degrees clockwise from north) and an elevation
// angle E (degrees above the horizontal), the unit vector
// (cos E sin A, cos E cos A, sin E) in east, north, up.
//
// Pixels are those of the upright image (its orientation tag applied): x to
// the right, y down, (0, 0) the top-left corner of the image and (W, H) its
// bottom-right corner, so the centre of the top-left pixel is (0.5, 0.5). The
// principal point is (W/2, H/2), pixels are square.
//
// yaw ψ is the azimuth of the optical axis, pitch θ its elevation angle,
// roll φ the turn of the camera about its axis: positive when the
// photographer turns the camera clockwise, so that a level horizon rises to
// the right in the photo by φ:
//
//        roll 0                 roll φ > 0
//     +------------+         +------------+
//     |            |         |        __--|
//     |------------|         |   __--     |
//     |            |         |--    φ     |
//     +------------+         +------------+
//
// f is the focal length in pixels. With a radial coefficient k1 a point at
// the ideal distance r from the principal point lands at r·(1 + k1·r²/f²).

#include <optional>

struct Direction {
    double azimuth_deg = 0;
    double elevation_deg = 0;
};

struct ImageSize {
    double width_px = 0;
    double height_px = 0;
};

struct PixelPoint {
    double x_px = 0;
    double y_px = 0;
};

struct CameraPose {
    double yaw_deg = 0;
    double pitch_deg = 0;
    double roll_deg = 0;
    double focal_px = 0;
    double k1 = 0;
};

struct Vector3 {
    double x = 0;
    double y = 0;
    double z = 0;
};

/// The unit vector of a direction in east, north, up.
Vector3 UnitVectorOf(const Direction& direction);

/// A direction in the camera's frame: right, up (in the image) and depth
/// along the optical axis, positive in front of the camera.
Vector3 CameraFrameOf(const CameraPose& camera, const Vector3& world);

/// Where a camera-frame vector lands on the image; none for one on or behind
/// the image plane (depth ≤ 0).
std::optional<PixelPoint> ProjectCameraFrame(const CameraPose& camera, const ImageSize& image, const Vector3& inCamera);

/// Where a direction lands on the image; none behind the camera.
std::optional<PixelPoint> Project(const CameraPose& camera, const ImageSize& image, const Direction& direction);

/// The fields of view across and down the image (degrees), without distortion.
double HorizontalFieldOfView_deg(const CameraPose& camera, const ImageSize& image);
double VerticalFieldOfView_deg(const CameraPose& camera, const ImageSize& image);

/// Whether a pixel lies on the image, its edges included.
bool InFrame(const ImageSize& image, const PixelPoint& pixel);
