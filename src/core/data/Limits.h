#pragma once
// The values a draw accepts. Beyond them a result would not be finite, or
// would mean nothing on this earth; a point line beyond them is skipped, a
// viewpoint or parameter beyond them stops the draw.

/// Latitudes and longitudes after the packed-angle conversion (decimal degrees).
constexpr double largestLatitude_deg = 90;
constexpr double largestLongitude_deg = 180;

/// Elevations of points and of the viewpoint, and the tree height (m, either sign).
constexpr double largestElevation_m = 1e6;

/// The smallest magnitude of the refraction divisor R other than 0: with it
/// the drop d²/R stays finite for any distance on the earth.
constexpr double smallestRefractionDivisor = 1e-6;

constexpr bool IsWithin(double value, double largest) { return value >= -largest && value <= largest; }
