#include "visibility/Skyline.h"

#include "visibility/Coverage.h"

#include <algorithm>
#include <cmath>

namespace {

// Samples are taken to a nanodegree; closer ones are one sample.
constexpr double samplesPerDegree = 1e9;
constexpr double sampleResolution_deg = 1 / samplesPerDegree;

}  // namespace

std::vector<SkylineSample> ComputeSkyline(const PointTable& table, const std::vector<PlotSegment>& segments,
                                          const HeightParameters& heights, double step_deg)
{
    // The segment ends first: a multiple of the step that falls on one (to the resolution) is not sampled twice.
    std::vector<double> ends_deg;
    ends_deg.reserve(2 * segments.size());
    for (const PlotSegment& s : segments)
        for (int number : {s.fromNumber, s.toNumber})
            if (!table[number].isEmpty())
                ends_deg.push_back(CanonicalAzimuth_deg(table[number].azimuth));
    std::sort(ends_deg.begin(), ends_deg.end());
    ends_deg.erase(std::unique(ends_deg.begin(), ends_deg.end()), ends_deg.end());
    auto nearAnEnd = [&](double azimuth_deg) {
        const auto next = std::lower_bound(ends_deg.begin(), ends_deg.end(), azimuth_deg);
        return (next != ends_deg.end() && *next - azimuth_deg < sampleResolution_deg)
            || (next != ends_deg.begin() && azimuth_deg - *(next - 1) < sampleResolution_deg);
    };

    std::vector<double> azimuths_deg = ends_deg;
    const auto stepCount = step_deg > 0 && std::isfinite(step_deg) ? size_t(std::ceil(360 / step_deg)) : 0;
    azimuths_deg.reserve(stepCount + ends_deg.size());
    for (size_t k = 0; k < stepCount; ++k) {
        // A multiple, not a running sum, rounded to the resolution so that 0.3 is written 0.3.
        const double azimuth_deg = std::round(double(k) * step_deg * samplesPerDegree) / samplesPerDegree;
        if (azimuth_deg < 360 && !nearAnEnd(azimuth_deg))
            azimuths_deg.push_back(azimuth_deg);
    }
    std::sort(azimuths_deg.begin(), azimuths_deg.end());

    // The highest slope so far at each sample: atan keeps the order, so it is taken once at the end.
    struct Highest {
        double slope = 0;
        int segment = -1;
        double distance_km = 0;
    };
    std::vector<Highest> highest(azimuths_deg.size());
    for (size_t s = 0; s < segments.size(); ++s) {
        const PointRecord& a = table[segments[s].fromNumber];
        const PointRecord& b = table[segments[s].toNumber];
        if (a.isEmpty() || b.isEmpty())
            continue;
        const double aAzimuth_deg = CanonicalAzimuth_deg(a.azimuth);
        const double bAzimuth_deg = CanonicalAzimuth_deg(b.azimuth);
        const double ga = SightSlope(a, segments[s].fromNumber, heights);
        const double gb = SightSlope(b, segments[s].toNumber, heights);
        ForEachAzimuthNear(azimuths_deg, aAzimuth_deg, bAzimuth_deg, [&](size_t i) {
            const std::optional<double> u = CoverageFraction(aAzimuth_deg, bAzimuth_deg, azimuths_deg[i]);
            if (!u)
                return;
            const double gs = ga + *u * (gb - ga);
            Highest& h = highest[i];
            if (h.segment < 0 || gs > h.slope)
                h = {gs, int(s), a.distanceKm + *u * (b.distanceKm - a.distanceKm)};
        });
    }

    std::vector<SkylineSample> skyline(azimuths_deg.size());
    for (size_t i = 0; i < azimuths_deg.size(); ++i) {
        skyline[i].azimuth_deg = azimuths_deg[i];
        if (const Highest& h = highest[i]; h.segment >= 0) {
            const PlotSegment& s = segments[size_t(h.segment)];
            skyline[i].top = SkylineTop{ElevationAngle_deg(h.slope), h.distance_km, s.fromNumber, s.toNumber};
        }
    }
    return skyline;
}
