#pragma once
// The camera that took a photo, found from points recognised in it.
//
// One match fixes the axis with a known focal length and no roll; two fix
// yaw, pitch, roll and focal length; three or more are fitted by least
// squares in pixels, starting from the two matches farthest apart, and with
// four or more may fit the radial distortion k1 as well.

#include "camera/Camera.h"

#include <QString>

#include <optional>
#include <variant>
#include <vector>

/// A point of the list recognised at a pixel of the upright photo.
struct CameraMatch {
    int number = 0;
    Direction direction;
    PixelPoint pixel;
};

struct CameraSolveRequest {
    ImageSize image;
    std::vector<CameraMatch> matches;
    std::optional<double> knownFocal_px;  ///< from the photo's tags
    bool fitDistortion = false;           ///< fit k1 (four matches at least)
};

/// The widest field of view a solution may have (degrees).
constexpr double widestFieldOfView_deg = 170;
/// The fewest matches that k1 is fitted from.
constexpr int fewestMatchesForDistortion = 4;

struct CameraSolution {
    CameraPose camera;
    std::vector<double> residuals_px;  ///< one per match, in the request's order
    double rms_px = 0;
};

struct CameraSolveFailure {
    enum class Kind {
        NoMatch,
        OutsideImage,        ///< `number`'s pixel is not on the image
        SamePixel,           ///< `number` and `otherNumber`
        SameDirection,       ///< `number` and `otherNumber`
        FocalLengthUnknown,  ///< one match and no focal length
        Ambiguous,           ///< two focal lengths fit two matches and none is known
        NoFit,               ///< no camera brings the matches where they are
        DistortionNeedsMoreMatches,
        NonPositiveFocalLength,
        FieldOfViewTooWide,
    };
    Kind kind = Kind::NoFit;
    int number = -1;
    int otherNumber = -1;
};

using CameraSolveResult = std::variant<CameraSolution, CameraSolveFailure>;

[[nodiscard]] CameraSolveResult SolveCamera(const CameraSolveRequest& request);

/// Each match's distance from where `camera` puts its point (px); a point
/// behind the camera is infinitely far.
std::vector<double> MatchResiduals(const CameraPose& camera, const ImageSize& image,
                                   const std::vector<CameraMatch>& matches);

/// The failure as the user reads it.
QString MessageOf(const CameraSolveFailure& failure);
