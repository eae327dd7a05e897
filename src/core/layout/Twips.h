#pragma once
// Twips to logical pixels: every position and size the windows are laid out
// with goes through here. A logical pixel is 15 twips; on a scaled screen Qt
// maps it onto device pixels.

#include "text/Units.h"

#include <QPoint>
#include <QRect>
#include <QSize>

#include <cmath>

/// The nearest logical pixel to a twip coordinate.
inline int TwipsToPixels(double twips) { return int(std::lround(twips / twipsPerPixel)); }

inline double PixelsToTwips(double pixels) { return pixels * twipsPerPixel; }

/// A position given as left, top in twips.
inline QPoint TwipPosition(double left, double top) { return {TwipsToPixels(left), TwipsToPixels(top)}; }

inline QSize TwipSize(double width, double height) { return {TwipsToPixels(width), TwipsToPixels(height)}; }

/// A rectangle given as left, top, width, height in twips.
inline QRect TwipRect(double left, double top, double width, double height)
{
    return {TwipPosition(left, top), TwipSize(width, height)};
}
