#pragma once
// An elevation model made of one or more inputs: rasters GDAL opens, in any
// CRS PROJ can take to geographic coordinates, and the survey's DEM XML
// tiles (loose or in zips). Positions are latitude and longitude in degrees
// on the model's datum (JGD2011, as WGS84 to a metre), elevations metres.
//
// Notation: a layer is one grid of equal cells in one CRS (a file, or a
// mosaic of files that share CRS and cell); layers are kept finest first and
// the first with data at a position gives its elevation. x grows with the
// column, y with the row; the cell (i, j) has its centre at (i + ½, j + ½).

#include <QString>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

/// Why a model cannot be used: one line for the user.
struct TerrainFailure {
    QString message;
};

/// Told now and then during long work with the fraction done (0 to 1);
/// returning false cancels it. Called only on the thread that started it.
using TerrainProgress = std::function<bool(double fraction)>;

/// A latitude and longitude box (degrees), west to east without the 180th meridian's wrap.
struct GeoBox {
    double south_deg = 0;
    double west_deg = 0;
    double north_deg = 0;
    double east_deg = 0;
};

namespace TerrainDetail {

struct Layer;

// Makes the elements of a vector without setting them: a window's cells are
// all read into place, by several threads, which then also fault its pages in.
template <typename T> struct UnsetAllocator : std::allocator<T> {
    template <typename U> struct rebind {
        using other = UnsetAllocator<U>;
    };
    template <typename U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
    template <typename U, typename... Arguments> void construct(U* p, Arguments&&... arguments)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Arguments>(arguments)...);
    }
};
template <typename Cell> using Cells = std::vector<Cell, UnsetAllocator<Cell>>;

// A window's cells: level 0 as read (int16 where the band holds whole metres
// in its range, float otherwise), then the pyramid's levels.
struct Window {
    int crsIndex = 0;
    double cell_m = 0;
    double highest_m = -std::numeric_limits<double>::infinity();  // of all its cells
    std::array<double, 6> toPixel{};                              // CRS coordinates to the window's pixels
    std::vector<int> widths;
    std::vector<int> heights;
    std::vector<Cells<int16_t>> levels16;
    std::vector<Cells<float>> levelsFloat;
};

// Cells are kept in tiles of 64 × 64, row by row of tiles: a ray that runs
// north then touches a page every 64 rows, not one every row.
constexpr int tileShift = 6;
constexpr int tileMask = (1 << tileShift) - 1;

/// Where the cell (i, j) of a level `w` cells wide is kept.
inline size_t TiledIndex(int i, int j, int w)
{
    const auto tilesPerRow = size_t((w + tileMask) >> tileShift);
    return ((size_t(j >> tileShift) * tilesPerRow + size_t(i >> tileShift)) << (2 * tileShift))
        + (size_t(j & tileMask) << tileShift) + size_t(i & tileMask);
}

/// How many cells a level of w × h keeps, its tiles filled out.
inline size_t TiledSize(int w, int h)
{
    return (size_t((w + tileMask) >> tileShift) * size_t((h + tileMask) >> tileShift)) << (2 * tileShift);
}

// A level-0 int16 cell without data.
constexpr int16_t noDataCell16 = std::numeric_limits<int16_t>::min();

inline bool IsNoData(int16_t v) { return v == noDataCell16; }
inline bool IsNoData(float v) { return std::isnan(v); }

}  // namespace TerrainDetail

/// The cells of one layer read into memory, with their pyramid of maxima:
/// level n has cells of 2ⁿ × 2ⁿ level-0 cells, each the highest of them.
class TerrainWindow {
public:
    int width() const;
    int height() const;

    /// The window's pixel position of a point in the layer's CRS.
    void PixelOf(double crsX, double crsY, double& x, double& y) const;

    /// The side of a level-0 cell (m, the shorter of the two).
    double cell_m() const;

    /// The highest elevation of its cells (m); −∞ for a window without data.
    double highest_m() const { return d->highest_m; }

    /// Which CRS of the model the layer uses (an index into TerrainModel's CRS list).
    int crsIndex() const;

    /// The cells themselves, for a walk that reads many of them.
    const TerrainDetail::Window& cells() const { return *d; }

    ~TerrainWindow();
    TerrainWindow(const TerrainWindow&) = delete;
    TerrainWindow& operator=(const TerrainWindow&) = delete;

private:
    friend class TerrainModel;
    TerrainWindow();
    std::unique_ptr<TerrainDetail::Window> d;
};

class TerrainModel {
public:
    /// Opens every input: a raster GDAL opens, a DEM XML file, a zip of them
    /// (zips within zips too), or a folder of such files. Reads the DEM XML
    /// and only the headers of the rasters.
    [[nodiscard]] static std::variant<std::unique_ptr<TerrainModel>, TerrainFailure> Open(const QStringList& paths);

    ~TerrainModel();
    TerrainModel(const TerrainModel&) = delete;
    TerrainModel& operator=(const TerrainModel&) = delete;

    /// The model's elevation at a position (m): the finest layer with data
    /// there, bilinear; nothing outside the model or in its holes. Reads the
    /// few cells it needs from the files when they are not in memory.
    std::optional<double> ElevationAt(double latitude_deg, double longitude_deg) const;

    /// Reads the cells of every layer within the box into memory, block by
    /// block, and builds their pyramids up to cells no smaller than
    /// `widestSpacing_m` (none for 0); a box already within what is in memory
    /// reads nothing. Afterwards `windows()` holds them, finest first.
    /// Files that GDAL can open again are read by `threads` threads at once
    /// (0: one per core), each through its own handle.
    [[nodiscard]] std::optional<TerrainFailure> Load(const GeoBox& box, const TerrainProgress& progress = {},
                                                     double widestSpacing_m = 0, int threads = 0);

    /// What the last Load put into memory, finest first (layers outside the box have none).
    const std::vector<std::unique_ptr<TerrainWindow>>& windows() const;

    /// The side of the finest cell of the model (m).
    double finestCell_m() const;

    /// The layers' CRS as WKT, in the order that TerrainWindow::crsIndex counts.
    const QStringList& crsWkt() const;

private:
    TerrainModel();
    std::vector<std::unique_ptr<TerrainDetail::Layer>> layers;
    std::vector<std::unique_ptr<TerrainWindow>> loaded;
    std::optional<GeoBox> loadedBox;
    QStringList crsList;
};

/// Transforms latitude/longitude (degrees, the model's datum) into one CRS of
/// a model, many points at once. Not for use by two threads at once: each
/// thread makes its own.
class CrsTransform {
public:
    explicit CrsTransform(const QString& targetWkt);
    ~CrsTransform();
    CrsTransform(const CrsTransform&) = delete;
    CrsTransform& operator=(const CrsTransform&) = delete;

    /// On entry x = longitude, y = latitude (degrees); on return the CRS's
    /// coordinates, NaN where the transform fails.
    void Transform(std::vector<double>& x, std::vector<double>& y) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
