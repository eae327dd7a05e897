#pragma once
// Twips (1/1440 inch) to logical pixels: every position and size the windows
// are laid out with goes through here.

#include <QPoint>
#include <QRect>
#include <QSize>

#include <cmath>

/// Twips per logical pixel at 96 dots per inch.
constexpr int twipsPerLogicalPixel = 15;

/// The nearest pixel to a twip coordinate.
/// The usual width of a window frame's side, for turning an outer width into a client width.
constexpr double windowFrameSide_twips = 4 * twipsPerLogicalPixel;

/// The client width of a window whose outer rectangle is `outerWidth_twips` wide.
constexpr double ClientWidth(double outerWidth_twips) { return outerWidth_twips - 2 * windowFrameSide_twips; }

inline int TwipsToPixels(double twips) { return int(std::lround(twips / twipsPerLogicalPixel)); }

inline double PixelsToTwips(double pixels) { return pixels * twipsPerLogicalPixel; }

inline QPoint TwipPoint(double left, double top) { return {TwipsToPixels(left), TwipsToPixels(top)}; }

inline QSize TwipSize(double width, double height) { return {TwipsToPixels(width), TwipsToPixels(height)}; }

/// A rectangle given as left, top, width, height in twips.
inline QRect TwipRect(double left, double top, double width, double height)
{
    return {TwipPoint(left, top), TwipSize(width, height)};
}
