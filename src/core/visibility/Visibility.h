#pragma once
// Whether each point can be seen from the viewpoint over the drawn lines,
// by how much, and how that changes with the refraction.
//
// Notation: for a point, d its distance (km), A its azimuth in [0, 360), H
// its elevation (m, raised by the tree height T for an obstacle), hV the
// eye height (m), R the refraction divisor; g = (H − hV − d²/R) / (1000·d)
// its sight slope and atan(g) its elevation angle. A drawn segment (a, b)
// that covers the point t at u (see Coverage.h) stands at d_s and g_s,
// interpolated in u, and counts when d_s < d_t − 0.05 km. Its clearance is
// c = (g_t − g_s)·1000·d_s metres: how far the segment would have to rise
// to hide t. The occluder of t is the counting segment with the smallest c.

#include "layout/PanoramaGeometry.h"
#include "sight/Sight.h"

#include <QString>

#include <array>
#include <optional>
#include <vector>

/// What a point's sight line meets.
enum class Verdict {
    Visible,        ///< clears every nearer line by the margin: 見える
    Marginal,       ///< within the margin of the nearest line below or above: ぎりぎり
    Hidden,         ///< below a nearer line by the margin: 隠れる
    Uncovered,      ///< no nearer line at its azimuth: 線の外
    BeyondHorizon,  ///< farther than the sea horizon of the eye and the point together: 地平線の向こう
};

/// The verdict as the CSV and SVG write it: visible, marginal, hidden, uncovered, beyond_horizon.
QString VerdictCode(Verdict verdict);

/// The verdict as the windows show it: 見える, ぎりぎり, 隠れる, 線の外, 地平線の向こう.
QString VerdictWord(Verdict verdict);

/// The margin M of the verdict unless the user gives one (m).
constexpr double defaultMargin_m = 10;

/// A segment farther than the point less this counts as behind or beside it (km).
constexpr double occluderDistanceAllowance_km = 0.05;

/// The refraction coefficients k of the sensitivity (see EarthCurvature.h for their divisors).
constexpr std::array<double, 3> sensitivityCoefficients = {0.10, 0.13, 0.17};

/// The counting segment, or the terrain, that comes nearest to hiding a point.
struct Occluder {
    bool terrain = false;  ///< the ground of the terrain model rather than a segment
    int fromNumber = 0;    ///< the segment (fromNumber, fromNumber + 1); 0 for the terrain
    int toNumber = 0;
    double distance_km = 0;    ///< d_s where it crosses the point's azimuth (the terrain: d_m)
    double clearance_m = 0;    ///< c: positive when the point stands above it
    double clearance_deg = 0;  ///< atan(g_t) − atan(g_s)
};

/// The verdict on one non-empty point.
struct PointVisibility {
    int number = 0;
    double elevationAngle_deg = 0;  ///< atan(g) (degrees above the horizontal)
    Verdict verdict = Verdict::Uncovered;
    std::optional<Occluder> occluder;  ///< none when no segment counts
    /// The verdict with R of each of `sensitivityCoefficients`, in that order.
    std::array<Verdict, sensitivityCoefficients.size()> verdictsByCoefficient{};
};

/// How many divisors a verdict weighs: the draw's own R, then those of `sensitivityCoefficients`.
constexpr size_t verdictDivisorCount = 1 + sensitivityCoefficients.size();

/// The terrain along one point's sight line, for each divisor of the verdict
/// (the draw's own first): g_t from the terrain's eye (raised by its eye
/// height) to the point, and the highest terrain slope g_m on the way with its
/// distance d_m (km), none where the model has no data on the way.
struct TerrainSightLine {
    std::array<double, verdictDivisorCount> pointSlope{};
    std::array<std::optional<double>, verdictDivisorCount> terrainSlope{};
    std::array<double, verdictDivisorCount> terrainDistance_km{};
};

/// The terrain's sight lines by point number; empty for verdicts without a model.
using TerrainSights = std::vector<std::optional<TerrainSightLine>>;

/// The verdicts on every non-empty point of `table`, in ascending number,
/// over the segments a draw made with `heights` (`margin_m` at least 0), and
/// over the terrain where `terrain` (empty, or indexed by point number) has
/// a sight line: its clearance c = (g_t − g_m)·1000·d_m counts as a line's.
std::vector<PointVisibility> ComputeVisibility(const PointTable& table, const std::vector<PlotSegment>& segments,
                                               const HeightParameters& heights, double margin_m = defaultMargin_m,
                                               const std::vector<std::optional<TerrainSightLine>>& terrain = {});
