#include "visibility/Visibility.h"

#include "text/Units.h"
#include "visibility/Coverage.h"
#include "visibility/EarthCurvature.h"

#include <algorithm>
#include <limits>

namespace {

// The draw's own R first, then one for each sensitivity coefficient.
constexpr size_t parameterSetCount = verdictDivisorCount;

// A non-empty point as the rules see it.
struct Sighted {
    int number;
    double azimuth_deg;  // in [0, 360)
    double distance_km;
    double height_m;  // H: raised by the tree height for an obstacle
    std::array<double, parameterSetCount> slope;
};

constexpr double noClearance = std::numeric_limits<double>::infinity();

// Far more than the rounding of d_s = d_a + u·(d_b − d_a) on this earth (km).
constexpr double distanceRounding_km = 1e-9;

// The smallest clearance of the counting segments so far for each R, and the
// segment that gave it for the draw's own R. Whether a segment counts does
// not depend on R, so that one segment also tells whether any counted.
struct Lowest {
    std::array<double, parameterSetCount> clearance_m{noClearance, noClearance, noClearance, noClearance};
    int segment = -1;
};

Verdict VerdictOf(double distance_km, double horizon_km, bool counted, double clearance_m, double margin_m)
{
    if (distance_km > horizon_km)
        return Verdict::BeyondHorizon;
    if (!counted)
        return Verdict::Uncovered;
    if (clearance_m <= -margin_m)
        return Verdict::Hidden;
    if (clearance_m < margin_m)
        return Verdict::Marginal;
    return Verdict::Visible;
}

}  // namespace

QString VerdictCode(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Visible:
        return QStringLiteral("visible");
    case Verdict::Marginal:
        return QStringLiteral("marginal");
    case Verdict::Hidden:
        return QStringLiteral("hidden");
    case Verdict::Uncovered:
        return QStringLiteral("uncovered");
    case Verdict::BeyondHorizon:
        return QStringLiteral("beyond_horizon");
    }
    return {};
}

QString VerdictWord(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Visible:
        return QStringLiteral("見える");
    case Verdict::Marginal:
        return QStringLiteral("ぎりぎり");
    case Verdict::Hidden:
        return QStringLiteral("隠れる");
    case Verdict::Uncovered:
        return QStringLiteral("線の外");
    case Verdict::BeyondHorizon:
        return QStringLiteral("地平線の向こう");
    }
    return {};
}

std::vector<PointVisibility> ComputeVisibility(const PointTable& table, const std::vector<PlotSegment>& segments,
                                               const HeightParameters& heights, double margin_m,
                                               const std::vector<std::optional<TerrainSightLine>>& terrain)
{
    std::array<HeightParameters, parameterSetCount> parameterSets;
    parameterSets.fill(heights);
    for (size_t k = 0; k < sensitivityCoefficients.size(); ++k)
        parameterSets[k + 1].refractionDivisor = RefractionDivisorOfCoefficient(sensitivityCoefficients[k]);

    // The points in ascending azimuth, so that each segment visits only the few it may cover, in memory order.
    std::vector<Sighted> byNumber;
    byNumber.reserve(pointTableSize);
    for (int number = 0; number < pointTableSize; ++number) {
        const PointRecord& p = table[number];
        if (p.isEmpty())
            continue;
        Sighted s{number,
                  CanonicalAzimuth_deg(p.azimuth),
                  p.distanceKm,
                  p.elevation + (IsTargetNumber(number) ? 0 : heights.treeHeight_m),
                  {}};
        for (size_t r = 0; r < parameterSetCount; ++r)
            s.slope[r] = SightSlope(p, number, parameterSets[r]);
        byNumber.push_back(s);
    }
    std::vector<int> order(byNumber.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](int x, int y) { return byNumber[size_t(x)].azimuth_deg < byNumber[size_t(y)].azimuth_deg; });
    std::vector<Sighted> points(byNumber.size());
    std::vector<double> sortedAzimuths_deg(byNumber.size());
    std::array<int, pointTableSize> indexOf;
    indexOf.fill(-1);
    for (size_t i = 0; i < order.size(); ++i) {
        points[i] = byNumber[size_t(order[i])];
        sortedAzimuths_deg[i] = points[i].azimuth_deg;
        indexOf[size_t(points[i].number)] = int(i);
    }

    std::vector<Lowest> lowest(points.size());
    for (size_t s = 0; s < segments.size(); ++s) {
        const int ia = indexOf[size_t(segments[s].fromNumber)];
        const int ib = indexOf[size_t(segments[s].toNumber)];
        if (ia < 0 || ib < 0)
            continue;
        // Copies, with the differences along the segment taken once: the visits write
        // the clearances, which would otherwise make every visit read the ends again.
        const Sighted a = points[size_t(ia)];
        const Sighted b = points[size_t(ib)];
        const double distanceChange_km = b.distance_km - a.distance_km;
        std::array<double, parameterSetCount> slopeChange;
        for (size_t r = 0; r < parameterSetCount; ++r)
            slopeChange[r] = b.slope[r] - a.slope[r];
        const double span_deg = WrappedDifference_deg(b.azimuth_deg - a.azimuth_deg);
        const auto sweepStart = size_t(span_deg >= 0 ? ia : ib);
        // No point of the segment is nearer than its nearer end (but for the rounding of d_s, allowed for):
        // a point not beyond that cannot be hidden by it, which saves most of the work for half the visits.
        const double nearest_km = std::min(a.distance_km, b.distance_km) - distanceRounding_km;
        auto visit = [&](size_t it) {
            const Sighted& t = points[it];
            if (t.distance_km - occluderDistanceAllowance_km <= nearest_km || it == size_t(ia) || it == size_t(ib))
                return;
            const std::optional<double> u = CoverageFractionOfSpan(a.azimuth_deg, span_deg, t.azimuth_deg);
            if (!u)
                return;
            const double ds = a.distance_km + *u * distanceChange_km;
            if (!(ds < t.distance_km - occluderDistanceAllowance_km))
                return;
            // Selects rather than branches for the update; a tie keeps the segment drawn first.
            Lowest& l = lowest[it];
            const double c0 = (t.slope[0] - (a.slope[0] + *u * slopeChange[0])) * metresPerKilometre * ds;
            l.segment = c0 < l.clearance_m[0] ? int(s) : l.segment;
            l.clearance_m[0] = std::min(l.clearance_m[0], c0);
            for (size_t r = 1; r < parameterSetCount; ++r) {
                const double c = (t.slope[r] - (a.slope[r] + *u * slopeChange[r])) * metresPerKilometre * ds;
                l.clearance_m[r] = std::min(l.clearance_m[r], c);
            }
        };
        ForEachAzimuthNear(sortedAzimuths_deg, a.azimuth_deg, b.azimuth_deg, visit, sweepStart);
    }

    std::array<double, parameterSetCount> eyeHorizon_km;
    for (size_t r = 0; r < parameterSetCount; ++r)
        eyeHorizon_km[r] = HorizonDistance_km(heights.viewpointElevation_m, parameterSets[r].refractionDivisor);
    std::vector<PointVisibility> result;
    result.reserve(byNumber.size());
    for (const Sighted& n : byNumber) {
        const size_t i = size_t(indexOf[size_t(n.number)]);
        const Sighted& t = points[i];
        Lowest l = lowest[i];
        bool counted = l.segment >= 0;
        // The terrain counts as one more line, at the distance of its highest ground.
        std::array<bool, parameterSetCount> terrainLower{};
        const std::optional<TerrainSightLine>* sight
            = size_t(t.number) < terrain.size() ? &terrain[size_t(t.number)] : nullptr;
        if (sight && *sight) {
            for (size_t r = 0; r < parameterSetCount; ++r) {
                const std::optional<double>& gm = (*sight)->terrainSlope[r];
                if (!gm)
                    continue;
                const double c = ((*sight)->pointSlope[r] - *gm) * metresPerKilometre * (*sight)->terrainDistance_km[r];
                if (c < l.clearance_m[r]) {
                    l.clearance_m[r] = c;
                    terrainLower[r] = true;
                }
                counted = true;
            }
        }
        PointVisibility v;
        v.number = t.number;
        v.elevationAngle_deg = ElevationAngle_deg(t.slope[0]);
        v.verdict
            = VerdictOf(t.distance_km, eyeHorizon_km[0] + HorizonDistance_km(t.height_m, heights.refractionDivisor),
                        counted, l.clearance_m[0], margin_m);
        if (terrainLower[0]) {
            const TerrainSightLine& s = **sight;
            v.occluder = Occluder{true,
                                  0,
                                  0,
                                  s.terrainDistance_km[0],
                                  l.clearance_m[0],
                                  ElevationAngle_deg(s.pointSlope[0]) - ElevationAngle_deg(*s.terrainSlope[0])};
        } else if (l.segment >= 0) {
            // Where the occluder crosses the point's azimuth, found again just as in the sweep.
            const PlotSegment& s = segments[size_t(l.segment)];
            const Sighted& a = points[size_t(indexOf[size_t(s.fromNumber)])];
            const Sighted& b = points[size_t(indexOf[size_t(s.toNumber)])];
            const double u = *CoverageFractionOfSpan(
                a.azimuth_deg, WrappedDifference_deg(b.azimuth_deg - a.azimuth_deg), t.azimuth_deg);
            const double gs = a.slope[0] + u * (b.slope[0] - a.slope[0]);
            v.occluder = Occluder{false,
                                  s.fromNumber,
                                  s.toNumber,
                                  a.distance_km + u * (b.distance_km - a.distance_km),
                                  l.clearance_m[0],
                                  v.elevationAngle_deg - ElevationAngle_deg(gs)};
        }
        for (size_t k = 0; k < sensitivityCoefficients.size(); ++k) {
            const double r = parameterSets[k + 1].refractionDivisor;
            v.verdictsByCoefficient[k]
                = VerdictOf(t.distance_km, eyeHorizon_km[k + 1] + HorizonDistance_km(t.height_m, r), counted,
                            l.clearance_m[k + 1], margin_m);
        }
        result.push_back(v);
    }
    return result;
}
