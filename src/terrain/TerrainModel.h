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

#include <functional>
#include <memory>
#include <optional>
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
struct Window;
}  // namespace TerrainDetail

/// The cells of one layer read into memory, with their pyramid of maxima:
/// level n has cells of 2ⁿ × 2ⁿ level-0 cells, each the highest of them.
class TerrainWindow {
public:
    /// The model's elevation at the pixel position (x, y) of this window at
    /// `level`: bilinear between the four nearest cell centres on level 0,
    /// the highest of those four cells on the coarser levels; nothing where
    /// any of the four (on level 0) or all of them (coarser) have no data.
    std::optional<float> Sample(int level, double x, double y) const;

    int levelCount() const;
    int width() const;
    int height() const;

    /// The window's pixel position of a point in the layer's CRS.
    void PixelOf(double crsX, double crsY, double& x, double& y) const;

    /// The side of a level-0 cell (m, the shorter of the two).
    double cell_m() const;

    /// Which CRS of the model the layer uses (an index into TerrainModel's CRS list).
    int crsIndex() const;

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
    /// block, and builds their pyramids; a box already within what is in
    /// memory reads nothing. Afterwards `windows()` holds them, finest first.
    [[nodiscard]] std::optional<TerrainFailure> Load(const GeoBox& box, const TerrainProgress& progress = {});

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
