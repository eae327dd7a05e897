#include "terrain/TerrainSight.h"

#include "terrain/TerrainMessages.h"

#include <geodesic.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <numbers>
#include <thread>

namespace {

// GRS80, the ellipsoid of JGD2011 (and WGS84's to a tenth of a millimetre).
constexpr double grs80SemiMajorAxis_m = 6378137;
constexpr double grs80Flattening = 1 / 298.257222101;

const geod_geodesic& Grs80()
{
    static const geod_geodesic g = [] {
        geod_geodesic e{};
        geod_init(&e, grs80SemiMajorAxis_m, grs80Flattening);
        return e;
    }();
    return g;
}

constexpr double radiansPerDegree = std::numbers::pi / 180;
constexpr double metresPerKilometre = 1000;

// A ray's positions are solved on the geodesic every this many metres and
// taken linearly between: a chord of 5 km strays from its geodesic (and from
// its image in a map projection) by well under a metre, a thirtieth of a 1″ cell.
constexpr double knotSpacing_m = 5000;

// Samples are taken to a nanodegree, as the drawn skyline's are.
constexpr double samplesPerDegree = 1e9;

// The ground behind a crest must stay below it for this share of its distance.
constexpr double crestDepthFraction = 0.05;
// Crests of neighbouring azimuths are one line when their distances differ by
// less than this share of the nearer one, plus this many cells.
constexpr double crestJoinFraction = 0.05;
constexpr double crestJoinCells = 2;
// Shorter lines are noise of the sampling.
constexpr size_t shortestRidge_steps = 5;

// The point stands on the ground near it: the verdict's sight line ends this share
// of its distance, or this many cells, short of it, whichever is more.
constexpr double pointGroundFraction = 0.01;
constexpr double pointGroundCells = 3;

double SightSlope(double elevation_m, double eye_m, double distance_m, double divisor)
{
    const double d_km = distance_m / metresPerKilometre;
    return (elevation_m - eye_m - d_km * d_km / divisor) / distance_m;
}

double AngleOf(double slope) { return std::atan(slope) / radiansPerDegree; }

// One window's cells on one level as a ray reads them: no call, no lock and
// no look at the other levels per sample.
class WindowWalk {
public:
    void Start(const TerrainDetail::Window& window)
    {
        cells = &window;
        small16 = !window.levels16.empty();
        levelCount = int(window.widths.size());
        level = -1;
        Use(0);
    }

    // Moves to the coarsest level whose cells are no larger than the spacing; true when it moved.
    bool Coarsen(double spacing_m)
    {
        const int was = level;
        while (level + 1 < levelCount && levelCell_m < spacing_m)
            Use(level + 1);
        return level != was;
    }

    // Whether every position between the two lies where all four cells around it are on this
    // level: a straight stretch whose ends do.
    bool Within(double xa, double ya, double xb, double yb) const
    {
        // A millionth of a cell in from each edge, for the rounding of positions between the ends.
        constexpr double margin = 1e-6;
        const auto inside = [&](double x, double y) {
            const double fx = x * scale - 0.5;
            const double fy = y * scale - 0.5;
            return fx >= margin && fy >= margin && fx < width - 1 - margin && fy < height - 1 - margin;
        };
        return inside(xa, ya) && inside(xb, yb);
    }

    // The elevation at the window's pixel position (x, y) into h, as TerrainWindow::Sample
    // gives it; false where it has none. `within`: the position is known to be (see Within).
    template <bool within> bool Read(double x, double y, double& h) const
    {
        return small16 ? ReadCells<within>(cells16, x, y, h) : ReadCells<within>(cellsFloat, x, y, h);
    }

    // The stretch's pixels as x0 + d·dxPerMetre, y0 + d·dyPerMetre.
    double x0 = 0;
    double y0 = 0;
    double dxPerMetre = 0;
    double dyPerMetre = 0;

private:
    void Use(int next)
    {
        level = next;
        const auto l = size_t(level);
        width = cells->widths[l];
        height = cells->heights[l];
        scale = std::ldexp(1.0, -level);
        levelCell_m = std::ldexp(cells->cell_m, level);
        tilesPerRow = size_t((width + TerrainDetail::tileMask) >> TerrainDetail::tileShift);
        cells16 = small16 ? cells->levels16[l].data() : nullptr;
        cellsFloat = small16 ? nullptr : cells->levelsFloat[l].data();
    }

    // Where the cell (i, j) of this level is kept (TerrainDetail::TiledIndex, its row of tiles counted once).
    size_t IndexOf(int i, int j) const
    {
        using TerrainDetail::tileMask;
        using TerrainDetail::tileShift;
        return ((size_t(j >> tileShift) * tilesPerRow + size_t(i >> tileShift)) << (2 * tileShift))
            + (size_t(j & tileMask) << tileShift) + size_t(i & tileMask);
    }

    template <bool within, typename Cell> bool ReadCells(const Cell* at, double x, double y, double& h) const
    {
        using TerrainDetail::IsNoData;
        using TerrainDetail::tileMask;
        using TerrainDetail::tileShift;
        const double fx = x * scale - 0.5;
        const double fy = y * scale - 0.5;
        if (!within && !(fx >= -1 && fy >= -1 && fx < width && fy < height))
            return false;
        // fx + 1 ≥ 0: truncation is the floor.
        const int i0 = within ? int(fx) : int(fx + 1) - 1;
        const int j0 = within ? int(fy) : int(fy + 1) - 1;
        if (level == 0) {
            if (!within && (i0 < 0 || j0 < 0 || i0 + 1 >= width || j0 + 1 >= height))
                return false;
            // Within a tile the four are neighbours in memory; across its edge each is found on its own.
            constexpr size_t down = size_t(1) << tileShift;
            const size_t i = IndexOf(i0, j0);
            const bool inTile = (i0 & tileMask) != tileMask && (j0 & tileMask) != tileMask;
            const Cell a = at[i];
            const Cell b = at[inTile ? i + 1 : IndexOf(i0 + 1, j0)];
            const Cell c = at[inTile ? i + down : IndexOf(i0, j0 + 1)];
            const Cell e = at[inTile ? i + down + 1 : IndexOf(i0 + 1, j0 + 1)];
            if (IsNoData(a) || IsNoData(b) || IsNoData(c) || IsNoData(e))
                return false;
            const double u = fx - i0;
            const double v = fy - j0;
            const double top = double(a) + u * (double(b) - double(a));
            const double bottom = double(c) + u * (double(e) - double(c));
            h = double(float(top + v * (bottom - top)));
            return true;
        }
        // The highest of the four, those at the window's edge or without data left out.
        bool any = false;
        Cell best{};
        for (int j = std::max(j0, 0); j <= std::min(j0 + 1, height - 1); ++j)
            for (int i = std::max(i0, 0); i <= std::min(i0 + 1, width - 1); ++i) {
                const Cell c = at[IndexOf(i, j)];
                if (!IsNoData(c) && (!any || c > best)) {
                    best = c;
                    any = true;
                }
            }
        if (any)
            h = double(best);
        return any;
    }

    const TerrainDetail::Window* cells = nullptr;
    bool small16 = false;
    int levelCount = 0;
    int level = 0;
    int width = 0;
    int height = 0;
    double scale = 1;
    double levelCell_m = 0;
    size_t tilesPerRow = 0;
    const int16_t* cells16 = nullptr;
    const float* cellsFloat = nullptr;
};

// One ray at a time through the windows in memory, for one thread.
//
// Sampling: at distance d the spacing is s = max(c, d·Δα/4) (c the finest
// cell, Δα the azimuth step in radians): no coarser than a cell out to where
// a cell subtends a quarter of the step. Each window is read on the coarsest
// level whose cells are no smaller than s; there a sample is the highest of
// the four cells around it, so the samples' cells overlap along the ray and
// none of its ground is drawn too low. The error is upwards only: at most the
// rise of the ground within 1.5 such cells (≤ 3·s, ¾ of a step across) of the ray.
class RayWalker {
public:
    explicit RayWalker(const TerrainModel& model)
        : windows(model.windows())
    {
        for (const QString& wkt : model.crsWkt())
            transforms.push_back(std::make_unique<CrsTransform>(wkt));
    }

    // The knots of the geodesic from the eye at an azimuth, out to `length_m`.
    void Lay(double latitude_deg, double longitude_deg, double azimuth_deg, double length_m)
    {
        geod_geodesicline line{};
        geod_lineinit(&line, &Grs80(), latitude_deg, longitude_deg, azimuth_deg,
                      GEOD_LATITUDE | GEOD_LONGITUDE | GEOD_DISTANCE_IN);
        // One knot beyond the end, so that a sample at the very end has a stretch to lie on.
        const auto knots = size_t(std::ceil(length_m / knotSpacing_m)) + 2;
        knotLatitude.resize(knots);
        knotLongitude.resize(knots);
        for (size_t k = 0; k < knots; ++k)
            geod_position(&line, double(k) * knotSpacing_m, &knotLatitude[k], &knotLongitude[k], nullptr);
        // The knots in each CRS, then in each window's pixels.
        std::vector<std::vector<double>> crsX(transforms.size());
        std::vector<std::vector<double>> crsY(transforms.size());
        for (size_t c = 0; c < transforms.size(); ++c) {
            crsX[c] = knotLongitude;
            crsY[c] = knotLatitude;
            transforms[c]->Transform(crsX[c], crsY[c]);
        }
        pixelX.assign(windows.size() * knots, 0);
        pixelY.assign(windows.size() * knots, 0);
        for (size_t w = 0; w < windows.size(); ++w) {
            const auto c = size_t(windows[w]->crsIndex());
            for (size_t k = 0; k < knots; ++k)
                windows[w]->PixelOf(crsX[c][k], crsY[c][k], pixelX[w * knots + k], pixelY[w * knots + k]);
        }
        // Which windows each stretch between knots may cross.
        active.assign(knots, {});
        for (size_t k = 0; k + 1 < knots; ++k)
            for (size_t w = 0; w < windows.size(); ++w) {
                const double x0 = pixelX[w * knots + k];
                const double x1 = pixelX[w * knots + k + 1];
                const double y0 = pixelY[w * knots + k];
                const double y1 = pixelY[w * knots + k + 1];
                if (std::isnan(x0) || std::isnan(x1) || std::isnan(y0) || std::isnan(y1))
                    continue;
                if (std::max(x0, x1) < 0 || std::min(x0, x1) > windows[w]->width() || std::max(y0, y1) < 0
                    || std::min(y0, y1) > windows[w]->height())
                    continue;
                active[k].push_back(int(w));
            }
    }

    // Calls visit(d, h) for every sample with data from `from_m` to `to_m`, spaced by spacing(d),
    // until it returns false.
    template <typename Spacing, typename Visit> void Walk(double from_m, double to_m, Spacing spacing, Visit visit)
    {
        const size_t knots = knotLatitude.size();
        walks.resize(windows.size());
        for (size_t w = 0; w < windows.size(); ++w)
            walks[w].Start(windows[w]->cells());
        double d = from_m;
        while (d <= to_m) {
            const auto k = size_t(d / knotSpacing_m);
            if (k + 1 >= knots)
                break;
            const double stretchStart_m = double(k) * knotSpacing_m;
            const double stretchEnd_m = stretchStart_m + knotSpacing_m;
            if (active[k].empty()) {
                // Nothing here: on to the next stretch, on the same spacing grid.
                const double s = spacing(d);
                d += std::max(s, std::ceil((stretchEnd_m - d) / s) * s);
                continue;
            }
            // Each window's pixels along the stretch: linear in d.
            for (const int w : active[k]) {
                const size_t at = size_t(w) * knots + k;
                WindowWalk& walk = walks[size_t(w)];
                walk.dxPerMetre = (pixelX[at + 1] - pixelX[at]) / knotSpacing_m;
                walk.dyPerMetre = (pixelY[at + 1] - pixelY[at]) / knotSpacing_m;
                walk.x0 = pixelX[at] - stretchStart_m * walk.dxPerMetre;
                walk.y0 = pixelY[at] - stretchStart_m * walk.dyPerMetre;
            }
            const double end_m = std::min(to_m, std::nextafter(stretchEnd_m, 0.0));
            if (active[k].size() == 1) {
                // One window, as mostly: no list to run through per sample.
                WindowWalk& walk = walks[size_t(active[k].front())];
                // Where the rest of the stretch lies within the window, no sample asks.
                const auto restWithin = [&] {
                    return walk.Within(walk.x0 + d * walk.dxPerMetre, walk.y0 + d * walk.dyPerMetre,
                                       walk.x0 + end_m * walk.dxPerMetre, walk.y0 + end_m * walk.dyPerMetre);
                };
                bool within = restWithin();
                for (; d <= end_m;) {
                    const double s = spacing(d);
                    // The spacing only grows along a ray, and with it each window's level.
                    if (walk.Coarsen(s))
                        within = restWithin();
                    const double x = walk.x0 + d * walk.dxPerMetre;
                    const double y = walk.y0 + d * walk.dyPerMetre;
                    double h = 0;
                    if ((within ? walk.Read<true>(x, y, h) : walk.Read<false>(x, y, h)) && !visit(d, h))
                        return;
                    d += s;
                }
                continue;
            }
            for (; d <= end_m;) {
                const double s = spacing(d);
                for (const int w : active[k]) {
                    WindowWalk& walk = walks[size_t(w)];
                    walk.Coarsen(s);
                    double h = 0;
                    if (!walk.Read<false>(walk.x0 + d * walk.dxPerMetre, walk.y0 + d * walk.dyPerMetre, h))
                        continue;
                    if (!visit(d, h))
                        return;
                    break;
                }
                d += s;
            }
        }
    }

    void PositionAt(double d, double& latitude_deg, double& longitude_deg) const
    {
        const size_t k = std::min(size_t(d / knotSpacing_m), knotLatitude.size() - 2);
        const double t = (d - double(k) * knotSpacing_m) / knotSpacing_m;
        latitude_deg = knotLatitude[k] + t * (knotLatitude[k + 1] - knotLatitude[k]);
        double dLongitude = knotLongitude[k + 1] - knotLongitude[k];
        if (dLongitude > 180)
            dLongitude -= 360;
        else if (dLongitude < -180)
            dLongitude += 360;
        longitude_deg = knotLongitude[k] + t * dLongitude;
    }

    // The model's elevation at a position from the windows, level 0, finest first.
    std::optional<double> ElevationAt(double latitude_deg, double longitude_deg) const
    {
        for (size_t c = 0; c < transforms.size(); ++c) {
            std::vector<double> x{longitude_deg};
            std::vector<double> y{latitude_deg};
            transforms[c]->Transform(x, y);
            for (const auto& window : windows) {
                if (size_t(window->crsIndex()) != c)
                    continue;
                double px = 0;
                double py = 0;
                window->PixelOf(x[0], y[0], px, py);
                WindowWalk walk;
                walk.Start(window->cells());
                if (double h = 0; walk.Read<false>(px, py, h))
                    return h;
            }
        }
        return std::nullopt;
    }

private:
    const std::vector<std::unique_ptr<TerrainWindow>>& windows;
    std::vector<std::unique_ptr<CrsTransform>> transforms;
    std::vector<double> knotLatitude;
    std::vector<double> knotLongitude;
    std::vector<double> pixelX;  // window-major: windows × knots
    std::vector<double> pixelY;
    std::vector<std::vector<int>> active;
    std::vector<WindowWalk> walks;  // of each window on this walk
};

// A crest found on one ray, before it is placed.
struct Crest {
    double distance_m;
    double elevation_m;
    double slope;
};

struct RayResult {
    std::optional<Crest> top;
    std::vector<Crest> crests;  // nearest first, the top not among them
};

// The highest slope any ground of at most `highest_m` can have at d or beyond:
// g(d) = C/d − d/(10⁶·R) with C = highest_m − hV falls with d for C ≥ 0, and for
// C < 0 rises to its top at d = √(−C·10⁶·R); without end for R ≤ 0.
double HighestPossibleSlope(double highest_m, const TerrainView& view, double d)
{
    if (!(view.refractionDivisor > 0))
        return std::numeric_limits<double>::infinity();
    const double c = highest_m - view.elevation_m;
    const double top_m = c < 0 ? std::sqrt(-c * metresPerKilometre * metresPerKilometre * view.refractionDivisor) : 0;
    return SightSlope(highest_m, view.elevation_m, std::max(d, top_m), view.refractionDivisor);
}

RayResult CastRay(RayWalker& walker, const TerrainView& view, double cell_m, double highestGround_m, double azimuth_deg)
{
    const double stepAcross = view.step_deg * radiansPerDegree / 4;
    walker.Lay(view.latitude_deg, view.longitude_deg, azimuth_deg, view.maxDistance_m);
    RayResult result;
    // A sample's slope g = r/d, with r = h − hV − d²/R its rise over the eye's
    // curved level, is compared as a fraction, r·D > R·d against the top's R/D:
    // on rising ground the top changes at almost every sample, and a division
    // there would hold up the next comparison.
    bool anyTop = false;
    double topRise_m = 0;
    double topDistance_m = 1;
    double topElevation_m = 0;
    // A crest is a running maximum whose back slope, once it has fallen by the
    // drop, stays down for the depth: nearer, the ground behind a crest is
    // still at its height (the crest's own cells, or their pyramid's maxima).
    // The crest that waits for its back slope is always the top so far; the
    // threshold tan(atan(R/D) − drop) is kept as a fraction too.
    bool waiting = false;
    double thresholdRise_m = 0;
    double thresholdDistance_m = 1;
    double fallenAt_m = -1;  // where the back slope fell by the drop; −1 while it has not
    unsigned samples = 0;
    const double dropTangent = std::tan(view.crestDrop_deg * radiansPerDegree);
    const auto topCrest = [&] { return Crest{topDistance_m, topElevation_m, topRise_m / topDistance_m}; };
    // Beyond where no ground of the model can rise over the skyline so far, and with no
    // crest waiting for its back slope, nothing on the ray can change: it ends there.
    // Asked every few samples only: the bound costs a division of its own.
    const auto goesOn = [&](double d) {
        constexpr unsigned boundEvery = 32;
        return (++samples % boundEvery) != 0 || waiting
            || HighestPossibleSlope(highestGround_m, view, d) > topRise_m / topDistance_m;
    };
    // Ground at or under the waiting crest's threshold.
    const auto under = [&](double d) {
        if (!waiting)
            return goesOn(d);
        if (fallenAt_m < 0)
            fallenAt_m = d;
        if (d - fallenAt_m >= crestDepthFraction * topDistance_m) {
            result.crests.push_back(topCrest());
            waiting = false;
        }
        return goesOn(d);
    };
    const double curvaturePerMetre2 = 1 / (metresPerKilometre * metresPerKilometre * view.refractionDivisor);
    const auto level = [&](double d) { return view.elevation_m + d * d * curvaturePerMetre2; };
    walker.Walk(
        nearestTerrainSight_m, view.maxDistance_m, [&](double d) { return std::max(cell_m, d * stepAcross); },
        [&](double d, double h) {
            const double rise_m = h - level(d);
            if (!anyTop || rise_m * topDistance_m > topRise_m * d) {
                // The first sample has no ground before it to be a maximum over.
                waiting = anyTop;
                anyTop = true;
                topRise_m = rise_m;
                topDistance_m = d;
                topElevation_m = h;
                // tan(atan(r/d) − drop) = (r − t·d)/(d + t·r), t = tan(drop): d + t·r > 0 for any slope above −1/t.
                thresholdRise_m = rise_m - dropTangent * d;
                thresholdDistance_m = d + dropTangent * rise_m;
                fallenAt_m = -1.0;
                return true;
            }
            if (waiting && rise_m * thresholdDistance_m > thresholdRise_m * d) {
                if (fallenAt_m >= 0)
                    waiting = false;
                return goesOn(d);
            }
            return under(d);
        });
    if (anyTop)
        result.top = topCrest();
    // The top is the skyline's; a crest confirmed at it would be drawn twice.
    if (result.top && !result.crests.empty() && result.crests.back().distance_m == result.top->distance_m)
        result.crests.pop_back();
    return result;
}

TerrainVertex VertexOf(const RayWalker& walker, double azimuth_deg, const Crest& c)
{
    TerrainVertex v;
    v.azimuth_deg = azimuth_deg;
    v.elevation_deg = AngleOf(c.slope);
    v.distance_m = c.distance_m;
    v.elevation_m = c.elevation_m;
    walker.PositionAt(c.distance_m, v.latitude_deg, v.longitude_deg);
    return v;
}

// Joins the crests of neighbouring rays into lines, across north too.
std::vector<RidgeLine> JoinCrests(const std::vector<std::vector<TerrainVertex>>& crestsByRay, double cell_m,
                                  bool fullCircle)
{
    std::vector<RidgeLine> lines;
    const size_t n = crestsByRay.size();
    std::vector<std::pair<size_t, double>> open;  // line index, its last distance
    std::vector<size_t> startedAtFirst;
    auto joins = [cell_m](double a, double b) {
        return std::fabs(a - b) < crestJoinFraction * std::min(a, b) + crestJoinCells * cell_m;
    };
    for (size_t r = 0; r < n; ++r) {
        const std::vector<TerrainVertex>& crests = crestsByRay[r];
        // The closest pairs first, each line and each crest once.
        struct Pair {
            double difference;
            size_t crest;
            size_t open;
        };
        std::vector<Pair> pairs;
        for (size_t c = 0; c < crests.size(); ++c)
            for (size_t o = 0; o < open.size(); ++o)
                if (joins(crests[c].distance_m, open[o].second))
                    pairs.push_back({std::fabs(crests[c].distance_m - open[o].second), c, o});
        std::stable_sort(pairs.begin(), pairs.end(),
                         [](const Pair& a, const Pair& b) { return a.difference < b.difference; });
        std::vector<int> lineOfCrest(crests.size(), -1);
        std::vector<bool> openTaken(open.size(), false);
        for (const Pair& p : pairs)
            if (lineOfCrest[p.crest] < 0 && !openTaken[p.open]) {
                lineOfCrest[p.crest] = int(open[p.open].first);
                openTaken[p.open] = true;
            }
        std::vector<std::pair<size_t, double>> next;
        for (size_t c = 0; c < crests.size(); ++c) {
            size_t line = 0;
            if (lineOfCrest[c] >= 0) {
                line = size_t(lineOfCrest[c]);
            } else {
                line = lines.size();
                lines.emplace_back();
                if (r == 0)
                    startedAtFirst.push_back(line);
            }
            lines[line].vertices.push_back(crests[c]);
            next.emplace_back(line, crests[c].distance_m);
        }
        open = std::move(next);
    }
    // A line still open at the last azimuth goes on into one that began at the first.
    std::vector<bool> merged(lines.size(), false);
    if (fullCircle)
        for (const auto& [line, distance] : open)
            for (size_t first : startedAtFirst)
                if (first != line && !merged[first] && !merged[line]
                    && joins(distance, lines[first].vertices.front().distance_m)) {
                    auto& into = lines[line].vertices;
                    into.insert(into.end(), lines[first].vertices.begin(), lines[first].vertices.end());
                    merged[first] = true;
                    break;
                }
    std::vector<RidgeLine> kept;
    for (size_t i = 0; i < lines.size(); ++i)
        if (!merged[i] && lines[i].vertices.size() >= shortestRidge_steps)
            kept.push_back(std::move(lines[i]));
    return kept;
}

// The skyline's pieces: runs of azimuths with data, across north as one.
std::vector<RidgeLine> SkylinePieces(const std::vector<TerrainSkylineSample>& skyline, bool fullCircle)
{
    std::vector<RidgeLine> pieces;
    RidgeLine current;
    current.skyline = true;
    for (const TerrainSkylineSample& s : skyline) {
        if (s.top) {
            current.vertices.push_back(*s.top);
        } else if (!current.vertices.empty()) {
            pieces.push_back(std::move(current));
            current = RidgeLine{true, {}};
        }
    }
    if (!current.vertices.empty()) {
        if (fullCircle && !pieces.empty() && skyline.front().top && current.vertices.size() < skyline.size()) {
            current.vertices.insert(current.vertices.end(), pieces.front().vertices.begin(),
                                    pieces.front().vertices.end());
            pieces.front() = std::move(current);
        } else {
            pieces.push_back(std::move(current));
        }
    }
    std::erase_if(pieces, [](const RidgeLine& l) { return l.vertices.size() < shortestRidge_steps; });
    return pieces;
}

}  // namespace

GeoBox BoxAround(double latitude_deg, double longitude_deg, double radius_m)
{
    // Half a degree of latitude is at least 55 km: the box is taken a little wide, never narrow.
    constexpr double metresPerDegree = 110'500;
    const double dLatitude = radius_m / metresPerDegree;
    const double north = std::min(90.0, latitude_deg + dLatitude);
    const double south = std::max(-90.0, latitude_deg - dLatitude);
    const double widest = std::max(std::fabs(north), std::fabs(south));
    const double cosine = std::cos(std::min(widest, 89.0) * radiansPerDegree);
    const double dLongitude = std::min(180.0, radius_m / (metresPerDegree * cosine));
    return {south, longitude_deg - dLongitude, north, longitude_deg + dLongitude};
}

double GroundDistance_m(double latitude1_deg, double longitude1_deg, double latitude2_deg, double longitude2_deg)
{
    double s12 = 0;
    geod_inverse(&Grs80(), latitude1_deg, longitude1_deg, latitude2_deg, longitude2_deg, &s12, nullptr, nullptr);
    return s12;
}

std::variant<TerrainPanorama, TerrainFailure> ComputeTerrainPanorama(TerrainModel& model, const TerrainView& view,
                                                                     const TerrainProgress& progress)
{
    // Loading is about a third of the work of a full circle.
    constexpr double loadShare = 0.3;
    const TerrainProgress loadProgress
        = progress ? TerrainProgress([&](double f) { return progress(f * loadShare); }) : TerrainProgress();
    // The far end of a ray is sampled most coarsely: the pyramid need go no further.
    const double widestSpacing_m = view.maxDistance_m * view.step_deg * radiansPerDegree / 4;
    if (auto failure = model.Load(BoxAround(view.latitude_deg, view.longitude_deg, view.maxDistance_m), loadProgress,
                                  widestSpacing_m))
        return *failure;

    TerrainPanorama panorama;
    RayWalker eyeWalker(model);
    panorama.groundAtEye_m = eyeWalker.ElevationAt(view.latitude_deg, view.longitude_deg);
    if (!panorama.groundAtEye_m)
        return TerrainFailure{TerrainMessages::viewpointOutside()};

    std::vector<double> azimuths_deg;
    const bool fullCircle = !(view.span_deg < 360);
    const bool stepUsable = view.step_deg > 0 && std::isfinite(view.step_deg);
    if (fullCircle) {
        const auto stepCount = stepUsable ? size_t(std::ceil(360 / view.step_deg)) : 0;
        for (size_t k = 0; k < stepCount; ++k) {
            const double azimuth_deg = std::round(double(k) * view.step_deg * samplesPerDegree) / samplesPerDegree;
            if (azimuth_deg < 360)
                azimuths_deg.push_back(azimuth_deg);
        }
    } else if (stepUsable && view.span_deg >= 0 && std::isfinite(view.fromAzimuth_deg)) {
        const auto stepCount = size_t(std::floor(view.span_deg / view.step_deg)) + 1;
        for (size_t k = 0; k < stepCount; ++k) {
            const double azimuth_deg
                = std::round(std::fmod(view.fromAzimuth_deg + double(k) * view.step_deg, 360) * samplesPerDegree)
                / samplesPerDegree;
            azimuths_deg.push_back(azimuth_deg < 0 ? azimuth_deg + 360 : azimuth_deg >= 360 ? 0 : azimuth_deg);
        }
    }

    const double cell_m = model.finestCell_m();
    double highestGround_m = -std::numeric_limits<double>::infinity();
    for (const auto& window : model.windows())
        highestGround_m = std::max(highestGround_m, window->highest_m());
    std::vector<TerrainSkylineSample> skyline(azimuths_deg.size());
    std::vector<std::vector<TerrainVertex>> crestsByRay(azimuths_deg.size());
    std::atomic<size_t> nextRay{0};
    std::atomic<size_t> raysDone{0};
    std::atomic<bool> stop{false};
    auto work = [&](bool reporting) {
        RayWalker walker(model);
        for (;;) {
            if (stop.load())
                return;
            const size_t r = nextRay.fetch_add(1);
            if (r >= azimuths_deg.size())
                return;
            const RayResult ray = CastRay(walker, view, cell_m, highestGround_m, azimuths_deg[r]);
            skyline[r].azimuth_deg = azimuths_deg[r];
            if (ray.top)
                skyline[r].top = VertexOf(walker, azimuths_deg[r], *ray.top);
            for (const Crest& c : ray.crests)
                crestsByRay[r].push_back(VertexOf(walker, azimuths_deg[r], c));
            const size_t done = raysDone.fetch_add(1) + 1;
            if (reporting && progress
                && !progress(loadShare + (1 - loadShare) * double(done) / double(azimuths_deg.size())))
                stop.store(true);
        }
    };
    const int threadCount = view.threads > 0 ? view.threads : int(std::max(1u, std::thread::hardware_concurrency()));
    std::vector<std::thread> helpers;
    for (int t = 1; t < threadCount; ++t)
        helpers.emplace_back(work, false);
    work(true);
    for (std::thread& t : helpers)
        t.join();
    if (stop.load())
        return TerrainFailure{TerrainMessages::cancelled()};

    panorama.ridges = SkylinePieces(skyline, fullCircle);
    std::vector<RidgeLine> crests = JoinCrests(crestsByRay, cell_m, fullCircle);
    panorama.ridges.insert(panorama.ridges.end(), std::make_move_iterator(crests.begin()),
                           std::make_move_iterator(crests.end()));
    panorama.skyline = std::move(skyline);
    return panorama;
}

template <size_t N>
std::array<std::optional<TerrainHighest>, N> HighestTerrainTowards(const TerrainModel& model, const TerrainView& eye,
                                                                   double latitude_deg, double longitude_deg,
                                                                   const std::array<double, N>& divisors)
{
    std::array<std::optional<TerrainHighest>, N> highest;
    double azimuth_deg = 0;
    double distance_m = 0;
    geod_inverse(&Grs80(), eye.latitude_deg, eye.longitude_deg, latitude_deg, longitude_deg, &distance_m, &azimuth_deg,
                 nullptr);
    const double cell_m = model.finestCell_m();
    const double end_m = distance_m - std::max(pointGroundFraction * distance_m, pointGroundCells * cell_m);
    if (end_m <= nearestTerrainSight_m)
        return highest;
    RayWalker walker(model);
    walker.Lay(eye.latitude_deg, eye.longitude_deg, azimuth_deg, end_m);
    // Every cell on the way, on level 0: a verdict must not take a coarse cell's peak for the ground.
    walker.Walk(
        nearestTerrainSight_m, end_m, [cell_m](double) { return cell_m; },
        [&](double d, double h) {
            for (size_t r = 0; r < N; ++r) {
                const double g = SightSlope(h, eye.elevation_m, d, divisors[r]);
                if (!highest[r] || g > highest[r]->slope)
                    highest[r] = TerrainHighest{g, d};
            }
            return true;
        });
    return highest;
}

template std::array<std::optional<TerrainHighest>, 4> HighestTerrainTowards<4>(const TerrainModel&, const TerrainView&,
                                                                               double, double,
                                                                               const std::array<double, 4>&);
template std::array<std::optional<TerrainHighest>, 1> HighestTerrainTowards<1>(const TerrainModel&, const TerrainView&,
                                                                               double, double,
                                                                               const std::array<double, 1>&);
