#pragma once
// Which azimuths a drawn segment covers, and where along it.
//
// Notation: A azimuth (degrees clockwise from north, taken into [0, 360));
// wrap(x) = ((x + 180) mod 360) − 180, in [−180, 180). A segment (a, b)
// covers t when, with span = wrap(A_b − A_a) and off = wrap(A_t − A_a),
// u = off / span lies in [0, 1] (span = 0: only off = 0 covers, u = 0).
// Everything on a segment is interpolated linearly in u.

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

/// A segment wider than this covers nothing: no real ridge between two
/// consecutive points spans a quarter of the horizon, so it is a data error.
constexpr double widestCoveringSpan_deg = 90;

/// An azimuth taken into [0, 360) degrees.
inline double CanonicalAzimuth_deg(double azimuth_deg)
{
    const double a = std::fmod(azimuth_deg, 360.0);
    return a < 0 ? a + 360 : a;
}

/// An azimuth difference taken into [−180, 180) degrees.
inline double WrappedDifference_deg(double difference_deg)
{
    double y = difference_deg + 180;
    // Two azimuths in [0, 360) differ by less than a turn: taking one turn
    // off or putting one on is then exact, and is what fmod would give.
    if (y >= 360 && y < 720)
        y -= 360;
    else if (y < 0 && y > -360)
        y += 360;
    else if (!(y >= 0 && y < 360)) {
        y = std::fmod(y, 360.0);
        if (y < 0)
            y += 360;
    }
    return y - 180;
}

/// Where along a segment that starts at azimuth `a_deg` and turns by
/// `span_deg` = wrap(A_b − A_a) the azimuth `t_deg` lies (u from 0 at a to 1
/// at b); nothing when the segment does not cover it.
inline std::optional<double> CoverageFractionOfSpan(double a_deg, double span_deg, double t_deg)
{
    if (std::fabs(span_deg) > widestCoveringSpan_deg)
        return std::nullopt;
    const double off = WrappedDifference_deg(t_deg - a_deg);
    if (span_deg == 0)
        return off == 0 ? std::optional<double>(0.0) : std::nullopt;
    const double u = off / span_deg;
    if (u >= 0 && u <= 1)
        return u;
    return std::nullopt;
}

/// Where along the segment from azimuth `a_deg` to `b_deg` the azimuth
/// `t_deg` lies; nothing when the segment does not cover it. All three in [0, 360).
inline std::optional<double> CoverageFraction(double a_deg, double b_deg, double t_deg)
{
    return CoverageFractionOfSpan(a_deg, WrappedDifference_deg(b_deg - a_deg), t_deg);
}

/// Calls `visit(i)` for every i whose `sortedAzimuths_deg[i]` (ascending, in
/// [0, 360)) may be covered by the segment from `a_deg` to `b_deg`: a few
/// more rather than one less, so the caller decides with CoverageFraction.
/// Nothing for a segment wider than widestCoveringSpan_deg. `startHint`,
/// when given, is the index of the segment's first end in the sweep (a when
/// it turns clockwise, b otherwise), which saves the search for it.
template <typename Visit>
void ForEachAzimuthNear(const std::vector<double>& sortedAzimuths_deg, double a_deg, double b_deg, Visit visit,
                        std::optional<size_t> startHint = std::nullopt)
{
    // Far wider than the rounding of wrap() and of the division, far
    // narrower than any spacing that matters.
    constexpr double slack_deg = 1e-9;
    const size_t n = sortedAzimuths_deg.size();
    const double span = WrappedDifference_deg(b_deg - a_deg);
    if (n == 0 || std::fabs(span) > widestCoveringSpan_deg)
        return;
    // The arc [start, end] crosses north at most once, as it is narrower than a half turn.
    const double start = (span >= 0 ? a_deg : b_deg) - slack_deg;
    const double end = start + std::fabs(span) + 2 * slack_deg;
    auto inArc = [&](double azimuth_deg) {
        if (start < 0)
            return azimuth_deg >= start + 360 || azimuth_deg <= end;
        if (end >= 360)
            return azimuth_deg >= start || azimuth_deg <= end - 360;
        return azimuth_deg >= start && azimuth_deg <= end;
    };

    size_t inside = 0;
    if (startHint) {
        inside = *startHint;
    } else {
        const double from = start < 0 ? start + 360 : start;
        inside = size_t(std::lower_bound(sortedAzimuths_deg.begin(), sortedAzimuths_deg.end(), from)
                        - sortedAzimuths_deg.begin());
        if (inside == n)
            inside = 0;
    }
    if (!inArc(sortedAzimuths_deg[inside]))
        return;
    // The azimuths in the arc are one run of the circular order: walk it both ways from one of them.
    auto before = [n](size_t i) { return i == 0 ? n - 1 : i - 1; };
    auto after = [n](size_t i) { return i + 1 == n ? 0 : i + 1; };
    size_t first = inside, count = 1;
    while (count < n && inArc(sortedAzimuths_deg[before(first)])) {
        first = before(first);
        ++count;
    }
    for (size_t last = inside; count < n && inArc(sortedAzimuths_deg[after(last)]); last = after(last))
        ++count;
    for (size_t k = 0, i = first; k < count; ++k, i = after(i))
        visit(i);
}
