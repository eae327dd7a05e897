// Kept apart from the tags' reading, which needs Exiv2: the window computes this without loading it.

#include "camera/PhotoTags.h"

#include <cmath>

std::optional<double> FocalLengthInPixels(const PhotoTags& tags, const ImageSize& uprightImage)
{
    if (tags.focalLengthIn35mm_mm)
        return *tags.focalLengthIn35mm_mm * std::hypot(uprightImage.width_px, uprightImage.height_px)
            / fullFrameDiagonal_mm;
    if (!tags.focalLength_mm || !tags.focalPlaneXResolution)
        return std::nullopt;
    double unit_mm = 25.4;  // inches unless told otherwise
    switch (tags.focalPlaneResolutionUnit.value_or(2)) {
    case 3:
        unit_mm = 10;
        break;
    case 4:
        unit_mm = 1;
        break;
    default:
        break;
    }
    return *tags.focalLength_mm * *tags.focalPlaneXResolution / unit_mm;
}
