#pragma once
// The sample's draw seen by a known camera: where every point lands, for
// the tests that solve the camera back from a few of them.

#include "camera/CameraSolve.h"
#include "camera/OverlayScene.h"
#include "command/CommandTesting.h"

#include <QString>

#include <vector>

namespace camera_test {

/// The draw of samples/takao-fuji.kzd, read once.
const Draw& SampleDraw();

struct Seen {
    int number = 0;
    Direction direction;
    PixelPoint pixel;
};

/// Every drawn point of the sample in front of `camera`, inside the image.
std::vector<Seen> SeenPoints(const CameraPose& camera, const ImageSize& image);

/// The match of a seen point, moved by a pixel offset.
CameraMatch MatchOf(const Seen& seen, double dx_px = 0, double dy_px = 0);

/// The two seen points farthest apart in the image.
std::pair<Seen, Seen> FarthestPair(const std::vector<Seen>& seen);

/// A camera looking at the sample's Fuji: its azimuth and elevation angle
/// with offsets of the axis (degrees), so that the subject is off centre.
CameraPose CameraOnFuji(double yawOffset_deg, double pitchOffset_deg, double roll_deg, double focal_px);

}  // namespace camera_test
