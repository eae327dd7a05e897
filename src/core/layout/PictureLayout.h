#pragma once
// Fixed places in the picture box, in twips.

#include "text/Units.h"

/// The picture box and its drawing area (inside a one-pixel border).
constexpr double pictureWidth_twips = 7020;
constexpr double pictureHeight_twips = 5025;
constexpr double drawingAreaWidth_twips = pictureWidth_twips - 2 * twipsPerPixel;
constexpr double drawingAreaHeight_twips = pictureHeight_twips - 2 * twipsPerPixel;

/// The axis captions of the main window, above and left of the picture box,
/// and where the window has them and the box (twips in its client area).
inline constexpr char16_t azimuthCaption[] = u"方　位（度）";
inline constexpr char16_t apparentHeightCaption[] = u"見掛けの高さ ｍ";
constexpr double azimuthCaptionLeft_twips = 3480;
constexpr double azimuthCaptionTop_twips = 255;
constexpr double heightCaptionLeft_twips = 195;
constexpr double heightCaptionTop_twips = 2190;
constexpr double heightCaptionWidth_twips = 255;
constexpr double pictureLeft_twips = 495;
constexpr double pictureTop_twips = 570;

/// Where the view's centre is drawn.
constexpr double centreX_twips = 3500;
constexpr double centreY_twips = 2500;

/// Scales at zoom factor 1.
constexpr double fineTwipsPerDegree = 4000;
constexpr double coarseTwipsPerDegree = 2000;
constexpr double fineTwipsPerMetre = 10;
constexpr double coarseTwipsPerMetre = 5;

/// Half the distance between the outer tick labels at zoom factor 1.
constexpr double fineHeightLabelStep_m = 100;
constexpr double coarseHeightLabelStep_m = 200;
constexpr double fineAzimuthLabelStep_deg = 0.5;
constexpr double coarseAzimuthLabelStep_deg = 1;

/// Ranges from which the coarse scales are chosen.
constexpr double coarseHeightRange_m = 200;
constexpr double coarseAzimuthRange_deg = 1;

/// Start values of the spans: every point takes part against them.
constexpr double heightMinimumStart_m = 5000;
constexpr double heightMaximumStart_m = 10;
constexpr double azimuthMinimumStart_deg = 370;
constexpr double azimuthMaximumStart_deg = 0;

/// Tick marks are this long, and stand this far from the centre: exactly at
/// the outer labels' values on either scale.
constexpr double tickLength_twips = 100;
constexpr double azimuthTickOffset_twips = 2000;
constexpr double heightTickOffset_twips = 1000;

/// `centreHeight` is the middle of the span rounded down to a multiple of this.
constexpr double centreHeightStep_m = 10;

/// Lines are clipped to the drawing area grown by this much, so that the
/// painter never sees coordinates far away from it.
constexpr double clipMargin_twips = 1000;
