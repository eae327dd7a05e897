#pragma once
// Unit conversions shared by the computation and its readers.

#include <numbers>

/// Degrees in a full and in a half turn.
constexpr double fullTurn_deg = 360;
constexpr double halfTurn_deg = 180;

/// Degrees in one radian, with the exact π (the sight formulae keep the program's rounded one).
constexpr double degreesPerRadian = 180 / std::numbers::pi;

/// Radians in one degree, with the exact π.
constexpr double radiansPerDegree = std::numbers::pi / 180;

/// Minutes of arc in one degree, seconds of arc in one degree, and seconds
/// (of arc or of time) in one minute.
constexpr double minutesPerDegree = 60;
constexpr double secondsPerDegree = 3600;
constexpr double secondsPerMinute = 60;

/// Seconds of time in one hour and in one day.
constexpr double secondsPerHour = 3600;
constexpr double secondsPerDay = 86400;

/// Metres in one kilometre: the table keeps distances in km, displays show metres.
constexpr double metresPerKilometre = 1000;

/// Twips (1/1440 inch) per pixel at 96 dots per inch, the screen the layout was made for:
/// the picture's bitmap has one pixel per 15 twips whatever the screen.
constexpr double twipsPerPixel = 15;
