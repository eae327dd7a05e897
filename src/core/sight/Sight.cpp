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

namespace {

// The formulae in four stages, so that a draw can run each stage over many
// points in turn: one point's divisions, roots and trigonometry wait on one
// another, those of the next point do not, and a stage is short enough that
// the processor works on several points at once. Every point goes through the
// same operations in the same order however it is batched.

// The differences, in the units the formulae take them.
struct SightStart {
    double dPhiR;
    double dLambdaR;
    double dLambdaSec;
    double dPhiSec;
    double phiMR;
};

SightStart StartSight(double viewpointLatitude_deg, double viewpointLongitude_deg, double latitude_deg,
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
    return {dPhiR, dLambda_deg * k, dLambda_deg * secondsPerDegree,
            (latitude_deg - viewpointLatitude_deg) * secondsPerDegree, phiM * k};
}

struct SightAngles {
    double sinPhiM;
    double cosPhiM;
    double tanPhiM;
    double cosHalfDLambda;
};

SightAngles AnglesOf(const SightStart& s)
{
    return {std::sin(s.phiMR), std::cos(s.phiMR), std::tan(s.phiMR), std::cos(s.dLambdaR / 2)};
}

// The point in the plane: x east, y north (m), and half the meridian convergence.
struct SightPlane {
    double x;
    double y;
    double halfConvergence_deg;
};

SightPlane PlaneOf(const SightStart& s, const SightAngles& a)
{
    const double sinPhiM = a.sinPhiM;
    const double cosPhiM = a.cosPhiM;
    const double w2 = 1 - besselFirstEccentricitySquared * sinPhiM * sinPhiM;
    const double m = besselMeridianNumerator_m / std::sqrt(w2 * w2 * w2);
    const double n = besselSemiMajorAxis_m / std::sqrt(w2);

    const double t = a.tanPhiM;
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

    const double dLambda2 = s.dLambdaSec * s.dLambdaSec;
    const double dPhi2 = s.dPhiSec * s.dPhiSec;
    const double x = s.dLambdaSec * cosPhiM * (1 - c1 * dLambda2 * sinPhiM * sinPhiM + c2 * dPhi2) / (rho / n);
    const double y
        = s.dPhiSec * a.cosHalfDLambda * (1 + c3 * dLambda2 * cosPhiM * cosPhiM - c4 * dPhi2) / (rho / m);
    const double convergenceSec = s.dLambdaSec * sinPhiM * (1 + c5 * dLambda2 * cosPhiM * cosPhiM + c6 * dPhi2);
    return {x, y, convergenceSec / secondsPerDegree / 2};
}

Sight FinishSight(const SightStart& s, const SightPlane& p)
{
    const double k = radiansPerRoundedDegree;
    const double x = p.x;
    const double y = p.y;
    const double halfConvergence_deg = p.halfConvergence_deg;
    const double distance_m = std::sqrt(x * x + y * y);

    // The arctangent is never taken with y = 0: those cases have their own branch.
    double azimuth_deg;
    if (s.dPhiR < 0) {
        azimuth_deg = 180 + (std::atan(x / y) / k - halfConvergence_deg);
    } else if (s.dLambdaR > 0) {
        azimuth_deg = s.dPhiR == 0 ? 90 - halfConvergence_deg : std::atan(x / y) / k - halfConvergence_deg;
    } else {
        // West, and due north (Δλ = 0 exactly), which thereby gets 360.
        azimuth_deg
            = s.dPhiR == 0 ? 270 - halfConvergence_deg : 360 + (std::atan(x / y) / k - halfConvergence_deg);
    }
    // Far beyond the formulae's reach (longitudes a quarter turn apart and more) the
    // convergence can carry the azimuth past north: bring it back into 0 to 360.
    if (azimuth_deg > fullTurn_deg)
        azimuth_deg -= fullTurn_deg;
    else if (azimuth_deg < 0)
        azimuth_deg += fullTurn_deg;
    return {distance_m, azimuth_deg};
}

void StoreSightOf(PointRecord& record, const Sight& sight)
{
    record.azimuth = sight.azimuth_deg;
    record.distanceM = float(sight.distance_m);
    record.distanceKm = sight.distance_m / metresPerKilometre;
}

}  // namespace

Sight ComputeSight(double viewpointLatitude_deg, double viewpointLongitude_deg, double latitude_deg,
                   double longitude_deg)
{
    const SightStart start = StartSight(viewpointLatitude_deg, viewpointLongitude_deg, latitude_deg, longitude_deg);
    return FinishSight(start, PlaneOf(start, AnglesOf(start)));
}

void StoreSight(PointRecord& record, double viewpointLatitude_deg, double viewpointLongitude_deg)
{
    StoreSightOf(record, ComputeSight(viewpointLatitude_deg, viewpointLongitude_deg, record.latitude, record.longitude));
}

void StoreSights(PointTable& table, const PointNumbers& numbers, double viewpointLatitude_deg,
                 double viewpointLongitude_deg)
{
    // A batch small enough for its stages' values to stay in the nearest cache.
    constexpr int batchSize = 32;
    int batch[batchSize];
    SightStart starts[batchSize];
    SightPlane planes[batchSize];
    int count = 0;
    auto run = [&] {
        for (int j = 0; j < count; ++j) {
            const PointRecord& point = table[batch[j]];
            starts[j] = StartSight(viewpointLatitude_deg, viewpointLongitude_deg, point.latitude, point.longitude);
        }
        for (int j = 0; j < count; ++j)
            planes[j] = PlaneOf(starts[j], AnglesOf(starts[j]));
        for (int j = 0; j < count; ++j)
            StoreSightOf(table[batch[j]], FinishSight(starts[j], planes[j]));
        count = 0;
    };
    for (int number = 0; number < pointTableSize; ++number) {
        if (!numbers.test(size_t(number)))
            continue;
        batch[count++] = number;
        if (count == batchSize)
            run();
    }
    run();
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
