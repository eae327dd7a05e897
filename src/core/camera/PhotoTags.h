#pragma once
// What a photo's EXIF tags say about the camera and where it stood, read
// through Exiv2.

#include "camera/Camera.h"

#include <QByteArray>
#include <QString>

#include <optional>

struct PhotoTags {
    std::optional<int> orientation;              ///< 1 upright, 6 turned a quarter clockwise, …
    std::optional<double> focalLengthIn35mm_mm;  ///< the equivalent on a 36 × 24 mm frame
    std::optional<double> focalLength_mm;
    std::optional<double> focalPlaneXResolution;  ///< pixels per unit, across the stored image
    std::optional<int> focalPlaneResolutionUnit;  ///< 2 inch, 3 centimetre, 4 millimetre
    std::optional<double> latitude_deg;           ///< north positive
    std::optional<double> longitude_deg;          ///< east positive
    std::optional<double> altitude_m;             ///< above the sea
};

/// The tags of a photo's bytes; nothing is set for tags missing or unreadable.
PhotoTags ReadPhotoTags(const QByteArray& photo);

/// The diagonal of the 35 mm frame the equivalent focal length is measured on (mm).
constexpr double fullFrameDiagonal_mm = 43.27;

/// The focal length in pixels of the upright image: from the 35 mm
/// equivalent over the diagonal, else from the focal length and the focal
/// plane's resolution (square pixels: the turn of the image changes nothing).
std::optional<double> FocalLengthInPixels(const PhotoTags& tags, const ImageSize& uprightImage);

/// The photo's bytes with `tags`' camera and position set, and the
/// orientation `tags` gives (upright, 1, without one); nothing when Exiv2
/// cannot write them.
[[nodiscard]] std::optional<QByteArray> WithPhotoTags(const QByteArray& photo, const PhotoTags& tags);

/// A JPEG `composite` of `photo` with the photo's EXIF tags, its orientation
/// set upright (1) since the composite's pixels already stand upright;
/// nothing when Exiv2 cannot write them.
[[nodiscard]] std::optional<QByteArray> WithTagsOf(const QByteArray& composite, const QByteArray& photo);
