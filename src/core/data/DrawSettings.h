#pragma once
// The zoom codes and the options' built-in texts, as the window and the commands take them.

#include <QString>

#include <cstdint>

/// Zoom codes of the four zoom buttons; `zoomFactor` = code / 10.
constexpr int16_t zoomCodeFull = 10;  ///< "&R": 1×
constexpr int16_t zoomCodeOne = 8;    ///< "1": 1.25×
constexpr int16_t zoomCodeTwo = 6;    ///< "2": about 1.67×
constexpr int16_t zoomCodeThree = 5;  ///< "3": 2×

constexpr double ZoomFactor(int16_t zoomCode) { return zoomCode / 10.0; }

/// The options' built-in texts: what a new options window holds, what the open
/// dialog's OK restores, and what the commands use without an option.
inline QString DefaultTreeHeightText() { return QStringLiteral("0"); }
inline QString DefaultRefractionDivisorText() { return QStringLiteral("14.7"); }
