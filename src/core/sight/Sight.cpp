#include "sight/Sight.h"

#include "text/Units.h"

#include <cmath>
#include <numbers>

namespace {

// The program's rounded constants, used exactly as written.
constexpr double piRounded = 3.141592654;
constexpr double radiansPerRoundedDegree = piRounded / 180;
constexpr double besselSemiMajorAxis_m = 6377397;            // a, numerator of N
constexpr double besselMeridianNumerator_m = 6334834;        // a(1 − e²), numerator of M
constexpr double besselFirstEccentricitySquared = 0.006674;  // e²
constexpr double besselSecondEccentricity = 0.08197084326;   // e′
constexpr double secondsPerRadian = 206264.8062;             // ρ″

}  // namespace

Sight ComputeSight(double viewpointLatitude_deg, double viewpointLongitude_deg, double latitude_deg,
                   double longitude_deg)
{
    const double k = radiansPerRoundedDegree;
    const double phiM = (viewpointLatitude_deg + latitude_deg) / 2;
    const double dPhiR = (latitude_deg - viewpointLatitude_deg) * k;
    // Now −180 ≤ Δλ ≤ 180; a difference already within it is used exactly as computed.
    double dLambda_deg = longitude_deg - viewpointLongitude_deg;
    if (dLambda_deg > halfTurn_deg)
        dLambda_deg -= fullTurn_deg;
    else if (dLambda_deg < -halfTurn_deg)
        dLambda_deg += fullTurn_deg;
    const double dLambdaR = dLambda_deg * k;
    const double dLambdaSec = dLambda_deg * secondsPerDegree;
    const double dPhiSec = (latitude_deg - viewpointLatitude_deg) * secondsPerDegree;
    const double phiMR = phiM * k;

    const double sinPhiM = std::sin(phiMR);
    const double cosPhiM = std::cos(phiMR);
    const double w2 = 1 - besselFirstEccentricitySquared * sinPhiM * sinPhiM;
    const double m = besselMeridianNumerator_m / std::sqrt(w2 * w2 * w2);
    const double n = besselSemiMajorAxis_m / std::sqrt(w2);

    const double t = std::tan(phiMR);
    const double t2 = t * t;
    const double eta2 = besselSecondEccentricity * besselSecondEccentricity * cosPhiM * cosPhiM;
    const double v2 = 1 + eta2;
    const double v4 = v2 * v2;
    const double rho = secondsPerRadian;
    const double rho2 = rho * rho;

    const double c1 = 1 / (24 * rho2);
    const double c2 = (1 + eta2 - 9 * eta2 * t2) / (24 * rho2 * v4);
    const double c3 = (1 - 2 * eta2) / (24 * rho2);
    const double c4 = eta2 * (t2 - 1 - eta2 - 4 * t2 * eta2) / (8 * rho2 * v4);
    const double c5 = v2 / (12 * rho2);
    const double c6 = (3 + 8 * eta2 + 5 * eta2 * eta2) / (24 * rho2 * v4);

    const double dLambda2 = dLambdaSec * dLambdaSec;
    const double dPhi2 = dPhiSec * dPhiSec;
    const double x = dLambdaSec * cosPhiM * (1 - c1 * dLambda2 * sinPhiM * sinPhiM + c2 * dPhi2) / (rho / n);
    const double y
        = dPhiSec * std::cos(dLambdaR / 2) * (1 + c3 * dLambda2 * cosPhiM * cosPhiM - c4 * dPhi2) / (rho / m);
    const double convergenceSec = dLambdaSec * sinPhiM * (1 + c5 * dLambda2 * cosPhiM * cosPhiM + c6 * dPhi2);
    const double halfConvergence_deg = convergenceSec / secondsPerDegree / 2;

    const double distance_m = std::sqrt(x * x + y * y);

    // The arctangent is never taken with y = 0: those cases have their own branch.
    double azimuth_deg;
    if (dPhiR < 0) {
        azimuth_deg = 180 + (std::atan(x / y) / k - halfConvergence_deg);
    } else if (dLambdaR > 0) {
        azimuth_deg = dPhiR == 0 ? 90 - halfConvergence_deg : std::atan(x / y) / k - halfConvergence_deg;
    } else {
        // West, and due north (Δλ = 0 exactly), which thereby gets 360.
        azimuth_deg = dPhiR == 0 ? 270 - halfConvergence_deg : 360 + (std::atan(x / y) / k - halfConvergence_deg);
    }
    // Far beyond the formulae's reach (longitudes a quarter turn apart and more) the
    // convergence can carry the azimuth past north: bring it back into 0 to 360.
    if (azimuth_deg > fullTurn_deg)
        azimuth_deg -= fullTurn_deg;
    else if (azimuth_deg < 0)
        azimuth_deg += fullTurn_deg;
    return {distance_m, azimuth_deg};
}

void StoreSight(PointRecord& record, double viewpointLatitude_deg, double viewpointLongitude_deg)
{
    const Sight sight = ComputeSight(viewpointLatitude_deg, viewpointLongitude_deg, record.latitude, record.longitude);
    record.azimuth = sight.azimuth_deg;
    record.distanceM = float(sight.distance_m);
    record.distanceKm = sight.distance_m / metresPerKilometre;
}

double ReferenceDistance(const PointTable& table)
{
    for (int number = firstObstacleNumber; number < pointTableSize; ++number)
        if (!table[number].isEmpty())
            return table[number].distanceKm;
    return 0;
}

double SightSlope(const PointRecord& point, int number, const HeightParameters& p)
{
    const double d = point.distanceKm;
    const double raised_m = IsTargetNumber(number) ? 0 : p.treeHeight_m;
    return (point.elevation + raised_m - p.viewpointElevation_m - d * d / p.refractionDivisor)
        / (metresPerKilometre * d);
}

double ElevationAngle_deg(double sightSlope) { return std::atan(sightSlope) * degreesPerRadian; }

void StoreApparentHeights(PointTable& table, const HeightParameters& p)
{
    const double hV = p.viewpointElevation_m;
    const double bigD = p.referenceDistance_km;
    const double r = p.refractionDivisor;
    for (int number = 0; number < pointTableSize; ++number) {
        PointRecord& point = table[number];
        if (point.isEmpty())
            continue;
        const double d = point.distanceKm;
        const double raised_m = IsTargetNumber(number) ? 0 : p.treeHeight_m;
        point.apparentHeight = hV + (point.elevation + raised_m - d * d / r - hV) * bigD / d;
    }
}
