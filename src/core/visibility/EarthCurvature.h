#pragma once
// The earth and the bending of the sight line, in the draw's terms.
//
// Notation: k the refraction coefficient (the sight line's curvature over the
// earth's), R the refraction divisor (a sight line over d km drops d²/R m),
// R′ the earth's radius as refraction stretches it (km), hV the eye height (m).
// With the earth's radius of 6370 km: R = 2·6370/1000 / (1 − k) = 12.74 / (1 − k),
// R′ = 6370 / (1 − k); the default R of 14.7 is k ≈ 0.133.

#include <algorithm>
#include <cmath>
#include <limits>

/// The earth's mean radius (km).
constexpr double earthRadius_km = 6370;

/// R of a refraction coefficient k (below 1).
double RefractionDivisorOfCoefficient(double k);

/// k of a refraction divisor R (not 0).
double RefractionCoefficientOfDivisor(double refractionDivisor);

/// How far the sea horizon of a height lies (km): √(R·max(h, 0)); without
/// end for R ≤ 0, where the sight line bends no less than the earth.
inline double HorizonDistance_km(double height_m, double refractionDivisor)
{
    if (refractionDivisor <= 0)
        return std::numeric_limits<double>::infinity();
    return std::sqrt(refractionDivisor * std::max(height_m, 0.0));
}

/// How far below the horizontal the eye sees the sea horizon (degrees, 0 or
/// less): −acos(R′ / (R′ + hV)); 0 for an eye at or below the sea, or for R ≤ 0.
double SeaHorizonDip_deg(double eyeHeight_m, double refractionDivisor);
