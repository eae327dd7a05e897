/*
 * Opens elevation models from files, folders and zips and serves heights from them, either one
 * point at a time or as grids held in memory. Open gathers the inputs, joins those of equal CRS
 * and cell size into layers and sorts these finest first. ElevationAt reads four cells straight
 * from a layer's dataset, whereas Load copies the part under a box into windows and builds coarser
 * levels of maxima on top. A later Load within the same box only adds levels. Both methods use the
 * layers' own GDAL handles, so they must not run at the same time on one model.
 */
#include "terrain/TerrainModel.h"

#include "terrain/DemXml.h"
#include "terrain/TerrainMessages.h"

#include <QDir>
#include <QFileInfo>

#include <cpl_conv.h>
#include <cpl_error.h>
#include <cpl_string.h>
#include <cpl_vsi.h>
#include <gdal_priv.h>
#include <gdal_utils.h>
#include <ogr_spatialref.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <mutex>
#include <numbers>
#include <thread>
#include <type_traits>

namespace {

// The list's datum: JGD2011 geographic, which PROJ takes to WGS84 as it is.
constexpr int listDatumEpsg = 6668;

// Metres in a degree of latitude, near enough for a cell's size.
constexpr double metresPerDegreeOfLatitude = 111320;

// Cells read around a box so that bilinear look-ups at its edge find their four.
constexpr int windowPadding_cells = 2;

// Rows read at once: a strip of blocks, so that progress moves and memory does not double.
constexpr int rowsPerRead = 256;

// Threads that read one file at once: beyond this many the file's blocks, not the
// threads, are the limit, and GDAL's small block cache holds a strip for each.
constexpr int mostReaders = 8;

// The pyramid stops at this many levels (cells of 2¹⁵ level-0 cells a side).
constexpr int mostPyramidLevels = 16;

// Cell sizes equal to this fraction are one mosaic.
constexpr double sameCellTolerance = 1e-9;

// The file names a folder or a zip holds models under (besides the DEM XML and zips).
const QStringList rasterSuffixes
    = {QStringLiteral("tif"), QStringLiteral("tiff"), QStringLiteral("hgt"), QStringLiteral("asc"),
       QStringLiteral("vrt"), QStringLiteral("img"),  QStringLiteral("bil"), QStringLiteral("dem"),
       QStringLiteral("dt0"), QStringLiteral("dt1"),  QStringLiteral("dt2"), QStringLiteral("flt")};

// Called by each entry point that may be the first to touch GDAL; call_once makes the repeats
// cheap and lets threads race here. A cache size already configured is kept, and GDAL reads a
// small number such as 32 as megabytes.
void RegisterGdal()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // The windows in memory are the cache: GDAL's own need hold only the blocks of a strip or two.
        if (!CPLGetConfigOption("GDAL_CACHEMAX", nullptr))
            CPLSetConfigOption("GDAL_CACHEMAX", "32");
        GDALAllRegister();
        // A look-up outside a file's cells is no data, not an error worth a line.
        CPLSetConfigOption("CPL_LOG_ERRORS", "OFF");
    });
}

// GDAL's messages go nowhere while one of these lives: the caller tells the user.
struct QuietGdal {
    QuietGdal() { CPLPushErrorHandler(CPLQuietErrorHandler); }
    ~QuietGdal() { CPLPopErrorHandler(); }
    // A copy would pop the error handler a second time and so remove one that belongs to somebody
    // else.
    QuietGdal(const QuietGdal&) = delete;
    QuietGdal& operator=(const QuietGdal&) = delete;
};

struct DatasetCloser {
    // Datasets are released through GDALClose, GDAL's counterpart of opening or creating them,
    // instead of a plain delete.
    void operator()(GDALDataset* dataset) const { GDALClose(GDALDataset::ToHandle(dataset)); }
};
using DatasetPointer = std::unique_ptr<GDALDataset, DatasetCloser>;

QByteArray PathBytes(const QString& path) { return path.toUtf8(); }

// Only the text after the last dot counts, lower-cased first, so "N35E139.HGT" is found as hgt.
bool IsRasterName(const QString& name) { return rasterSuffixes.contains(QFileInfo(name).suffix().toLower()); }
bool IsZipName(const QString& name) { return QFileInfo(name).suffix().compare(u"zip", Qt::CaseInsensitive) == 0; }
bool IsXmlName(const QString& name) { return QFileInfo(name).suffix().compare(u"xml", Qt::CaseInsensitive) == 0; }

// Reads through GDAL's virtual file system, so that a path inside a zip works like one on disk.
// Nothing is returned only when the file can't be opened; an empty file gives empty bytes.
std::optional<QByteArray> ReadVsiFile(const QString& path)
{
    VSILFILE* file = VSIFOpenL(PathBytes(path).constData(), "rb");
    if (!file)
        return std::nullopt;
    QByteArray bytes;
    std::array<char, 1 << 16> buffer{};
    for (;;) {
        const size_t n = VSIFReadL(buffer.data(), 1, buffer.size(), file);
        bytes.append(buffer.data(), qsizetype(n));
        // A piece shorter than the buffer is the last one. A file of exactly 65536 bytes takes a
        // second read, which returns 0.
        if (n < buffer.size())
            break;
    }
    VSIFCloseL(file);
    return bytes;
}

// The inputs as found: DEM tiles read, rasters to open.
struct Gathered {
    // Tiles are parsed while gathering and carry the name to show; rasters are only paths at this
    // stage and are opened in Open.
    std::vector<std::pair<QString, DemTile>> tiles;
    QStringList rasters;
};

std::optional<TerrainFailure> GatherZip(const QString& vsiZip, const QString& shown, Gathered& into, int depth);

// `vsiPath` is what GDAL opens and `shown` what the user reads in a failure; for a zip's entry the
// two differ.
std::optional<TerrainFailure> GatherXml(const QString& vsiPath, const QString& shown, Gathered& into)
{
    const std::optional<QByteArray> bytes = ReadVsiFile(vsiPath);
    if (!bytes)
        return TerrainFailure{TerrainMessages::notReadable(shown)};
    auto tile = ReadDemXml(*bytes, shown);
    if (auto* failure = std::get_if<TerrainFailure>(&tile))
        return *failure;
    into.tiles.emplace_back(shown, std::move(std::get<DemTile>(tile)));
    return std::nullopt;
}

// Zips within zips are read through GDAL's own nesting, /vsizip/{/vsizip/outer.zip/inner.zip}/…;
// a few levels are all the survey's downloads use, and a hostile file cannot recurse for ever.
constexpr int deepestZip = 4;

std::optional<TerrainFailure> GatherZip(const QString& vsiZip, const QString& shown, Gathered& into, int depth)
{
    // The outermost zip has depth 0, so zips at depths 0 to 4 are read and one nested deeper fails
    // the whole input.
    if (depth > deepestZip)
        return TerrainFailure{TerrainMessages::noDemInZip(shown)};
    // `into` is shared by all the inputs, so only growth since this count tells whether this zip
    // contributed something.
    const size_t before = into.tiles.size() + size_t(into.rasters.size());
    char** entries = VSIReadDirRecursive(PathBytes(vsiZip).constData());
    QStringList names;
    // A zip that can't be listed gives a null list; the loop then adds no names, and the zip is
    // reported as holding no model.
    for (char** e = entries; e && *e; ++e)
        names.append(QString::fromUtf8(*e));
    CSLDestroy(entries);
    // Sorting makes the result independent of the archive's own order: the first source names a
    // layer, and where tiles of a mosaic overlap their order decides which one is seen.
    names.sort();
    for (const QString& name : names) {
        const QString inner = vsiZip + u'/' + name;
        const QString innerShown = shown + u'/' + name;
        const QString fileName = QFileInfo(name).fileName();
        if (IsDemXmlName(fileName)) {
            if (auto failure = GatherXml(inner, innerShown, into))
                return failure;
        } else if (IsZipName(fileName)) {
            // The braces tell GDAL where the inner zip's path ends, so that the entry names
            // appended to it later are not read as part of that path.
            if (auto failure = GatherZip(QStringLiteral("/vsizip/{%1}").arg(inner), innerShown, into, depth + 1))
                return failure;
        } else if (IsRasterName(fileName)) {
            into.rasters.append(inner);
        }
    }
    // This holds for inner zips as well: one without a model ends the gathering, even when its
    // neighbours had some.
    if (into.tiles.size() + size_t(into.rasters.size()) == before)
        return TerrainFailure{TerrainMessages::noDemInZip(shown)};
    return std::nullopt;
}

// Sorts one input by its kind. `inFolder` says that the name was found by listing a folder rather
// than given by the user, which makes the choice of XML files stricter.
std::optional<TerrainFailure> GatherPath(const QString& path, Gathered& into, bool inFolder)
{
    const QFileInfo info(path);
    if (info.isDir()) {
        const size_t before = into.tiles.size() + size_t(into.rasters.size());
        // Only files are listed, so subfolders are not entered; sorting by name fixes the order of
        // the tiles.
        const QStringList names = QDir(path).entryList(QDir::Files | QDir::Readable, QDir::Name);
        for (const QString& name : names) {
            if (IsDemXmlName(name) || IsZipName(name) || IsRasterName(name))
                if (auto failure = GatherPath(QDir(path).filePath(name), into, true))
                    return failure;
        }
        if (into.tiles.size() + size_t(into.rasters.size()) == before)
            return TerrainFailure{TerrainMessages::noModelInFolder(path)};
        return std::nullopt;
    }
    // QFileInfo knows nothing of GDAL's virtual paths, so a path beginning with /vsi goes on and
    // GDAL decides whether it exists.
    if (!info.exists() && !path.startsWith(u"/vsi"))
        return TerrainFailure{TerrainMessages::cannotOpen(path)};
    if (IsZipName(path))
        return GatherZip(QStringLiteral("/vsizip/") + path, path, into, 0);
    // An XML file the user names directly is tried as a DEM whatever it is called; in a folder
    // only the survey's names count, since other XML files may lie beside them.
    if (IsDemXmlName(info.fileName()) || (!inFolder && IsXmlName(path)))
        return GatherXml(path, path, into);
    // Anything else is left for GDAL to recognise by content, and Open reports a failure if it
    // can't.
    into.rasters.append(path);
    return std::nullopt;
}

}  // namespace

namespace TerrainDetail {

// One grid of the model: a file, or a mosaic of files with one CRS and one cell.
struct Layer {
    // Must stay declared before `dataset`: members are destroyed in reverse order, so the mosaic
    // closes before the sources it reads from.
    std::vector<DatasetPointer> sources;  // kept open for the mosaic that reads them
    DatasetPointer dataset;               // what is read: a source itself or their mosaic
    QString name;
    std::array<double, 6> toPixel{};  // the inverse geotransform: CRS coordinates to pixels
    int crsIndex = 0;
    bool geographic = false;
    // Metres in one unit of a projected CRS; 1 for a geographic one, where it isn't used.
    double linearUnit_m = 1;
    // The shorter side of a cell on the ground, by which layers are ranked and pyramid levels
    // measured.
    double cell_m = 0;
    bool small16 = false;  // read as int16: the band holds whole metres in its range
    std::optional<double> noData;
    QString path;  // what GDAL opens again for another thread's handle; empty for one in memory
};

}  // namespace TerrainDetail

namespace {

using TerrainDetail::IsNoData;
using TerrainDetail::Layer;
using TerrainDetail::noDataCell16;
using TerrainDetail::Window;

template <typename Cell> Cell NoDataCell()
{
    if constexpr (std::is_same_v<Cell, float>)
        return std::numeric_limits<float>::quiet_NaN();
    else
        return noDataCell16;
}

// Adds levels until the coarsest has cells of `widestSpacing_m` or more (or one cell).
template <typename Cell>
void BuildPyramid(std::vector<TerrainDetail::Cells<Cell>>& levels, std::vector<int>& widths, std::vector<int>& heights,
                  double cell_m, double widestSpacing_m)
{
    using TerrainDetail::TiledIndex;
    // The coarsest level's cells measure cell_m · 2^(levels − 1). With 10 m cells and a widest
    // spacing of 100 m the levels are 10, 20, 40, 80 and 160 m, and the loop ends at five. Since
    // it goes on from the levels already there, calling again with a wider spacing adds just what
    // is lacking.
    while (int(levels.size()) < mostPyramidLevels && (widths.back() > 1 || heights.back() > 1)
           && std::ldexp(cell_m, int(levels.size()) - 1) < widestSpacing_m) {
        const int w = widths.back();
        const int h = heights.back();
        // Rounded up, so that an odd last column or row gets a coarse cell of its own: 5 cells
        // become 3, the last covering one.
        const int cw = (w + 1) / 2;
        const int ch = (h + 1) / 2;
        // This reference is good only until the push_back below, which may move the levels
        // elsewhere.
        const TerrainDetail::Cells<Cell>& fine = levels.back();
        TerrainDetail::Cells<Cell> coarse(TerrainDetail::TiledSize(cw, ch), NoDataCell<Cell>());
        for (int j = 0; j < ch; ++j)
            for (int i = 0; i < cw; ++i) {
                bool any = false;
                Cell best = NoDataCell<Cell>();
                for (int jj = 2 * j; jj < std::min(2 * j + 2, h); ++jj)
                    for (int ii = 2 * i; ii < std::min(2 * i + 2, w); ++ii) {
                        const Cell v = fine[TiledIndex(ii, jj, w)];
                        // A coarse cell takes the highest of its up to four cells, not their mean,
                        // so a summit isn't lowered by going to a coarser level. Holes are passed
                        // over, and the result is a hole only if each of the cells is one.
                        if (!IsNoData(v) && (!any || v > best)) {
                            best = v;
                            any = true;
                        }
                    }
                coarse[TiledIndex(i, j, cw)] = best;
            }
        levels.push_back(std::move(coarse));
        widths.push_back(cw);
        heights.push_back(ch);
    }
}

std::array<double, 6> InverseOf(const std::array<double, 6>& gt)
{
    std::array<double, 6> inverse{};
    std::array<double, 6> forward = gt;
    // A grid that can't be inverted gets NaN throughout; the pixel positions then come out as NaN
    // and ElevationAt passes the layer over.
    if (!GDALInvGeoTransform(forward.data(), inverse.data()))
        inverse.fill(std::numeric_limits<double>::quiet_NaN());
    return inverse;
}

// GDAL's order of the six numbers: t[0] and t[3] are the offsets, and t[2] and t[4] are nonzero
// only for a rotated or sheared grid.
void ApplyAffine(const std::array<double, 6>& t, double x, double y, double& px, double& py)
{
    px = t[0] + t[1] * x + t[2] * y;
    py = t[3] + t[4] * x + t[5] * y;
}

std::unique_ptr<OGRCoordinateTransformation> TransformFromList(const OGRSpatialReference& target)
{
    OGRSpatialReference list;
    list.importFromEPSG(listDatumEpsg);
    // Fixes x as longitude and y as latitude on both sides; by the authority's own axis order this
    // CRS would take latitude first. The target is copied because setting this changes the object.
    // The result is null when PROJ finds no way between the two.
    list.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    OGRSpatialReference to(target);
    to.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    return std::unique_ptr<OGRCoordinateTransformation>(OGRCreateCoordinateTransformation(&list, &to));
}

// A MEM dataset over one DEM tile, JGD2011 geographic.
DatasetPointer TileDataset(const DemTile& tile)
{
    GDALDriver* mem = GetGDALDriverManager()->GetDriverByName("MEM");
    DatasetPointer dataset(mem->Create("", tile.columns, tile.rows, 1, GDT_Float32, nullptr));
    if (!dataset)
        return nullptr;
    // The origin is the north-west corner of the tile, not a cell's centre, and the row step is
    // negative since rows run southward. 0.125° over 1125 columns gives cells of about 0.000111°.
    std::array<double, 6> gt = {tile.west_deg,
                                (tile.east_deg - tile.west_deg) / tile.columns,
                                0,
                                tile.north_deg,
                                0,
                                -(tile.north_deg - tile.south_deg) / tile.rows};
    dataset->SetGeoTransform(gt.data());
    OGRSpatialReference crs;
    crs.importFromEPSG(listDatumEpsg);
    dataset->SetSpatialRef(&crs);
    GDALRasterBand* band = dataset->GetRasterBand(1);
    band->SetNoDataValue(std::numeric_limits<double>::quiet_NaN());
    // RasterIO takes a writable buffer even for writing to the dataset, hence the copy. The
    // dataset keeps cells of its own, so the tile isn't needed afterwards.
    std::vector<float> cells = tile.elevations_m;
    if (band->RasterIO(GF_Write, 0, 0, tile.columns, tile.rows, cells.data(), tile.columns, tile.rows, GDT_Float32, 0,
                       0, nullptr)
        != CE_None)
        return nullptr;
    return dataset;
}

}  // namespace

TerrainWindow::TerrainWindow()
    : d(std::make_unique<Window>())
{
}
TerrainWindow::~TerrainWindow() = default;

// The front entries are the size of level 0, the full resolution; each later entry belongs to the
// next coarser level.
int TerrainWindow::width() const { return d->widths.front(); }
int TerrainWindow::height() const { return d->heights.front(); }
double TerrainWindow::cell_m() const { return d->cell_m; }
int TerrainWindow::crsIndex() const { return d->crsIndex; }
// Gives positions in the window's level 0, because Load shifts the window's transform by its first
// cell. Whole numbers fall on cell edges, and the first cell's centre is at 0.5, 0.5.
void TerrainWindow::PixelOf(double crsX, double crsY, double& x, double& y) const
{
    ApplyAffine(d->toPixel, crsX, crsY, x, y);
}

struct CrsTransform::Impl {
    std::unique_ptr<OGRCoordinateTransformation> transform;
};

// A text PROJ can't use isn't reported here: the transform stays null, and Transform then turns
// its points into NaN.
CrsTransform::CrsTransform(const QString& targetWkt)
    : d(std::make_unique<Impl>())
{
    RegisterGdal();
    OGRSpatialReference target;
    const QByteArray wkt = targetWkt.toUtf8();
    target.importFromWkt(wkt.constData());
    QuietGdal quiet;
    d->transform = TransformFromList(target);
}

CrsTransform::~CrsTransform() = default;

// Works in place: x comes in as longitudes and y as latitudes on the list's datum, and they leave
// as target coordinates. Both must have the same length. A point that fails becomes NaN in both,
// so testing one of them is enough.
void CrsTransform::Transform(std::vector<double>& x, std::vector<double>& y) const
{
    std::vector<int> ok(x.size(), 0);
    QuietGdal quiet;
    if (!d->transform || x.empty() || !d->transform->Transform(int(x.size()), x.data(), y.data(), nullptr, ok.data())) {
        // A failed call may leave some points transformed: none of them is trusted then.
        std::fill(ok.begin(), ok.end(), 0);
    }
    for (size_t i = 0; i < x.size(); ++i)
        if (!ok[i])
            x[i] = y[i] = std::numeric_limits<double>::quiet_NaN();
}

TerrainModel::TerrainModel() = default;
// Defined here because destroying the layers needs the full Layer type, which exists only in this
// file.
TerrainModel::~TerrainModel() = default;

const std::vector<std::unique_ptr<TerrainWindow>>& TerrainModel::windows() const { return loaded; }
const QStringList& TerrainModel::crsWkt() const { return crsList; }

// Relies on Open having sorted the layers finest first; 0 means there are none.
double TerrainModel::finestCell_m() const { return layers.empty() ? 0 : layers.front()->cell_m; }

std::variant<std::unique_ptr<TerrainModel>, TerrainFailure> TerrainModel::Open(const QStringList& paths)
{
    RegisterGdal();
    QuietGdal quiet;
    Gathered gathered;
    // The first input that fails ends the opening, so a model is returned only if each path could
    // be used.
    for (const QString& path : paths)
        if (auto failure = GatherPath(path, gathered, false))
            return *failure;

    std::unique_ptr<TerrainModel> model(new TerrainModel);
    // The sources of each layer-to-be, keyed by CRS and cell so that a mosaic joins only equals.
    struct Source {
        DatasetPointer dataset;
        QString name;
        QString path;  // empty for a tile made in memory
    };
    std::map<QString, std::vector<Source>> groups;
    // Files belong together if CRS, cell size and rotation agree; their origins are left out,
    // since neighbouring tiles differ just there. The cell is counted in steps of the tolerance:
    // 0.0001111111 and 0.00011111112 both round to 111111 and share a key.
    auto keyOf = [](const QString& wkt, const std::array<double, 6>& gt) {
        return QStringLiteral("%1|%2|%3|%4|%5")
            .arg(wkt)
            .arg(std::round(gt[1] / sameCellTolerance))
            .arg(std::round(gt[5] / sameCellTolerance))
            .arg(gt[2])
            .arg(gt[4]);
    };
    auto add = [&](DatasetPointer dataset, const QString& name,
                   const QString& path) -> std::optional<TerrainFailure> {
        std::array<double, 6> gt{};
        const OGRSpatialReference* crs = dataset->GetSpatialRef();
        if (!crs || crs->IsEmpty())
            return TerrainFailure{TerrainMessages::noCrs(name)};
        // Without a geotransform a raster can't be placed on the map either, so it gets the same
        // message as one without a CRS.
        if (dataset->GetGeoTransform(gt.data()) != CE_None || dataset->GetRasterCount() < 1)
            return TerrainFailure{TerrainMessages::noCrs(name)};
        // Made only to learn whether PROJ can do it, so that the user hears of it now and not as
        // missing terrain later.
        if (!TransformFromList(*crs))
            return TerrainFailure{TerrainMessages::noTransform(name)};
        char* wkt = nullptr;
        crs->exportToWkt(&wkt);
        const QString key = keyOf(QString::fromUtf8(wkt), gt);
        CPLFree(wkt);
        groups[key].push_back(Source{std::move(dataset), name, path});
        return std::nullopt;
    };
    for (const auto& [name, tile] : gathered.tiles) {
        // A tile in memory has no path to open again, so the empty one passed below keeps its
        // layer to a single reader.
        DatasetPointer dataset = TileDataset(tile);
        if (!dataset)
            return TerrainFailure{TerrainMessages::notReadable(name)};
        if (auto failure = add(std::move(dataset), name, QString()))
            return *failure;
    }
    for (const QString& path : gathered.rasters) {
        DatasetPointer dataset(GDALDataset::Open(PathBytes(path).constData(), GDAL_OF_RASTER | GDAL_OF_READONLY));
        if (!dataset)
            return TerrainFailure{TerrainMessages::cannotOpen(path)};
        if (auto failure = add(std::move(dataset), path, path))
            return *failure;
    }

    for (auto& [key, sources] : groups) {
        auto layer = std::make_unique<Layer>();
        // A mosaic goes by its first source's name, which is what later failures show.
        layer->name = sources.front().name;
        if (sources.size() == 1) {
            layer->dataset = std::move(sources.front().dataset);
            layer->path = sources.front().path;
        } else {
            // Tiles of one grid side by side: GDAL's mosaic reads across their seams.
            std::vector<GDALDatasetH> handles;
            for (const Source& s : sources)
                handles.push_back(GDALDataset::ToHandle(s.dataset.get()));
            GDALBuildVRTOptions* options = GDALBuildVRTOptionsNew(nullptr, nullptr);
            int usageError = 0;
            // The empty destination keeps the mosaic in memory, with no file written.
            GDALDatasetH mosaic = GDALBuildVRT("", int(handles.size()), handles.data(), nullptr, options, &usageError);
            GDALBuildVRTOptionsFree(options);
            if (!mosaic)
                return TerrainFailure{TerrainMessages::cannotOpen(layer->name)};
            layer->dataset.reset(GDALDataset::FromHandle(mosaic));
            // The mosaic refers to the datasets themselves. Moving their owners into the layer
            // leaves them where they are and keeps them open as long as it needs them.
            for (Source& s : sources)
                layer->sources.push_back(std::move(s.dataset));
        }
        GDALDataset& ds = *layer->dataset;
        std::array<double, 6> gt{};
        ds.GetGeoTransform(gt.data());
        layer->toPixel = InverseOf(gt);
        const OGRSpatialReference* crs = ds.GetSpatialRef();
        if (!crs)
            crs = sources.front().dataset ? sources.front().dataset->GetSpatialRef() : nullptr;
        if (!crs)
            return TerrainFailure{TerrainMessages::noCrs(layer->name)};
        char* wkt = nullptr;
        crs->exportToWkt(&wkt);
        const QString crsText = QString::fromUtf8(wkt);
        CPLFree(wkt);
        // Each CRS is listed once, so layers that differ only in cell size share an index and a
        // point needs transforming once for them.
        if (!model->crsList.contains(crsText))
            model->crsList.append(crsText);
        layer->crsIndex = int(model->crsList.indexOf(crsText));
        layer->geographic = crs->IsGeographic();
        layer->linearUnit_m = layer->geographic ? 1 : crs->GetLinearUnits();
        if (layer->geographic) {
            // gt[5] is negative in a north-up grid, so adding half the rows goes south from the
            // top edge to the middle.
            const double centreLatitude_deg = gt[3] + gt[5] * ds.GetRasterYSize() / 2.0;
            // Degrees of longitude shrink with the cosine of the latitude. A cell of 0.000111111°
            // is 12.4 m from north to south, but at 36° only 10.0 m from west to east, so cell_m
            // becomes 10.0.
            layer->cell_m = std::min(std::fabs(gt[5]) * metresPerDegreeOfLatitude,
                                     std::fabs(gt[1]) * metresPerDegreeOfLatitude
                                         * std::cos(centreLatitude_deg * std::numbers::pi / 180));
        } else {
            layer->cell_m = std::min(std::fabs(gt[1]), std::fabs(gt[5])) * layer->linearUnit_m;
        }
        GDALRasterBand* band = ds.GetRasterBand(1);
        int hasNoData = 0;
        const double noData = band->GetNoDataValue(&hasNoData);
        if (hasNoData)
            layer->noData = noData;
        const GDALDataType type = band->GetRasterDataType();
        // Bytes fit into int16 as well and take half the memory of floats. Unsigned 16-bit cells
        // may exceed its range and therefore go through float, like the remaining types.
        layer->small16 = type == GDT_Int16 || type == GDT_Byte;
        model->layers.push_back(std::move(layer));
    }
    // Finest first is what ElevationAt and finestCell_m depend on; among equal cells the order of
    // the keys stays.
    std::stable_sort(model->layers.begin(), model->layers.end(),
                     [](const auto& a, const auto& b) { return a->cell_m < b->cell_m; });
    return model;
}

// Tries the layers from the finest on and answers from the first that has the four cells around
// the point; a hole or an edge passes the question to the next coarser one. It reads from the
// dataset and needs no Load. A transform is made per layer on each call, so it suits single points
// rather than whole grids.
std::optional<double> TerrainModel::ElevationAt(double latitude_deg, double longitude_deg) const
{
    QuietGdal quiet;
    for (const auto& layer : layers) {
        std::vector<double> x{longitude_deg};
        std::vector<double> y{latitude_deg};
        CrsTransform(crsList[layer->crsIndex]).Transform(x, y);
        if (std::isnan(x[0]))
            continue;
        double px = 0;
        double py = 0;
        ApplyAffine(layer->toPixel, x[0], y[0], px, py);
        // Pixel positions count from cell edges, heights belong to cell centres. Position 10.75
        // becomes 10.25, which lies a quarter of the way from cell 10 to cell 11.
        const double fx = px - 0.5;
        const double fy = py - 0.5;
        const int w = layer->dataset->GetRasterXSize();
        const int h = layer->dataset->GetRasterYSize();
        // Leaves room for the neighbours i0 + 1 and j0 + 1. Written as a negation so that NaN, for
        // which each comparison is false, is turned away before the conversion to int.
        if (!(fx >= 0 && fy >= 0 && fx < w - 1 && fy < h - 1))
            continue;
        const int i0 = int(std::floor(fx));
        const int j0 = int(std::floor(fy));
        std::array<double, 4> v{};
        if (layer->dataset->GetRasterBand(1)->RasterIO(GF_Read, i0, j0, 2, 2, v.data(), 2, 2, GDT_Float64, 0, 0,
                                                       nullptr)
            != CE_None)
            continue;
        bool holes = false;
        // One missing corner rules the layer out, as mixing a marker such as −9999 into the mean
        // would give a false height.
        for (double e : v)
            holes = holes || std::isnan(e) || (layer->noData && e == *layer->noData);
        if (holes)
            continue;
        const double u = fx - i0;
        const double t = fy - j0;
        // The four values come row by row, the north-west one first. With 100 and 104 above 110
        // and 114, u = 0.25 and t = 0.5: top is 101, bottom 111, the result 106.
        const double top = v[0] + u * (v[1] - v[0]);
        const double bottom = v[2] + u * (v[3] - v[2]);
        return top + t * (bottom - top);
    }
    return std::nullopt;
}

std::optional<TerrainFailure> TerrainModel::Load(const GeoBox& box, const TerrainProgress& progress,
                                                 double widestSpacing_m, int threads)
{
    if (loadedBox && loadedBox->south_deg <= box.south_deg && loadedBox->west_deg <= box.west_deg
        && loadedBox->north_deg >= box.north_deg && loadedBox->east_deg >= box.east_deg) {
        // The cells already cover the box, but this call may want wider spacing, so only missing
        // coarse levels are added. A window holds its cells in one of the two forms, and levels16
        // tells which.
        for (const auto& window : loaded) {
            Window& wd = *window->d;
            if (!wd.levels16.empty())
                BuildPyramid(wd.levels16, wd.widths, wd.heights, wd.cell_m, widestSpacing_m);
            else
                BuildPyramid(wd.levelsFloat, wd.widths, wd.heights, wd.cell_m, widestSpacing_m);
        }
        return std::nullopt;
    }
    QuietGdal quiet;
    // The old windows go first, so that two sets don't fill the memory together. The box is
    // forgotten with them: should the load fail or be cancelled, the next call reads afresh
    // instead of taking a partial set for complete.
    loaded.clear();
    loadedBox.reset();

    struct Plan {
        Layer* layer;
        int x0, y0, w, h;
    };
    std::vector<Plan> plans;
    // The plans are made for the whole set of layers before reading starts, so that progress has
    // its total from the first strip.
    qint64 totalRows = 0;
    for (const auto& layer : layers) {
        OGRSpatialReference crs;
        crs.importFromWkt(crsList[layer->crsIndex].toUtf8().constData());
        auto transform = TransformFromList(crs);
        double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
        // Straight edges in degrees may bend in a projected CRS, so points along them are
        // transformed too and not just the corners.
        constexpr int densifyPoints = 21;
        if (!transform
            || !transform->TransformBounds(box.west_deg, box.south_deg, box.east_deg, box.north_deg, &xmin, &ymin,
                                           &xmax, &ymax, densifyPoints))
            continue;
        // All four corners count: y runs downward in pixels, and in a rotated grid each corner can
        // be the outermost on some side.
        std::array<double, 4> px{};
        std::array<double, 4> py{};
        ApplyAffine(layer->toPixel, xmin, ymin, px[0], py[0]);
        ApplyAffine(layer->toPixel, xmax, ymin, px[1], py[1]);
        ApplyAffine(layer->toPixel, xmin, ymax, px[2], py[2]);
        ApplyAffine(layer->toPixel, xmax, ymax, px[3], py[3]);
        const int w = layer->dataset->GetRasterXSize();
        const int h = layer->dataset->GetRasterYSize();
        // The first cell is inclusive and the last exclusive: pixels 100.3 to 200.3 give 98 to
        // 203, a width of 105 unless the file's edge cuts it.
        const int x0 = std::max(0, int(std::floor(*std::min_element(px.begin(), px.end()))) - windowPadding_cells);
        const int y0 = std::max(0, int(std::floor(*std::min_element(py.begin(), py.end()))) - windowPadding_cells);
        const int x1 = std::min(w, int(std::ceil(*std::max_element(px.begin(), px.end()))) + windowPadding_cells);
        const int y1 = std::min(h, int(std::ceil(*std::max_element(py.begin(), py.end()))) + windowPadding_cells);
        // Too narrow for a bilinear look-up, or beside the layer altogether, when the difference
        // can be negative. Such a layer gets no window, so windows and layers don't correspond by
        // index.
        if (x1 - x0 < 2 || y1 - y0 < 2)
            continue;
        plans.push_back({layer.get(), x0, y0, x1 - x0, y1 - y0});
        totalRows += y1 - y0;
    }

    std::atomic<qint64> rowsDone{0};
    // hardware_concurrency may answer 0 when it doesn't know, hence at least one.
    const int threadCount = threads > 0 ? threads : int(std::max(1u, std::thread::hardware_concurrency()));
    for (const Plan& plan : plans) {
        auto window = std::unique_ptr<TerrainWindow>(new TerrainWindow);
        Window& wd = *window->d;
        const Layer& layer = *plan.layer;
        wd.crsIndex = layer.crsIndex;
        wd.cell_m = layer.cell_m;
        wd.toPixel = layer.toPixel;
        // Moves the origin to the window's first cell: with x0 = 98, file pixel 98.5 becomes 0.5.
        wd.toPixel[0] -= plan.x0;
        wd.toPixel[3] -= plan.y0;
        wd.widths = {plan.w};
        wd.heights = {plan.h};
        // Strips of whole rows of the file's blocks, so that none is read twice.
        int blockWidth = 0;
        int blockHeight = 0;
        layer.dataset->GetRasterBand(1)->GetBlockSize(&blockWidth, &blockHeight);
        blockHeight = std::max(blockHeight, 1);
        // Rounds 256 down to whole blocks: blocks of 128 rows give 256, of 100 give 200. A block
        // taller than 256 would give 0, so the strip is then one block.
        const int stripRows = std::max(blockHeight, rowsPerRead / blockHeight * blockHeight);
        std::vector<std::pair<int, int>> strips;  // first row in the window, rows
        for (int row = 0; row < plan.h;) {
            // Strips end on multiples of stripRows in the file, not in the window. With y0 = 100
            // and 256 rows a strip, the first has 156 rows and the next begins at file row 256.
            const int end = std::min(plan.h, ((plan.y0 + row) / stripRows + 1) * stripRows - plan.y0);
            strips.emplace_back(row, end - row);
            row = end;
        }
        // A file GDAL can open again is read by several threads, each through its own handle.
        const int readers = layer.path.isEmpty() ? 1 : std::clamp(threadCount, 1, std::min(mostReaders, int(strips.size())));
        // Strip by strip: the file's no-data value made ours, the highest cell noted, each row
        // copied into its tiles a tile's width at a time.
        auto readRows = [&](auto& cells, GDALDataType type, auto isFileNoData) -> std::optional<TerrainFailure> {
            using Cell = typename std::decay_t<decltype(cells)>::value_type;
            const Cell noData = NoDataCell<Cell>();
            // Every cell within the window is read into place, its pages faulted in by the
            // readers: only the tiles' padding beyond it is set to no data here.
            cells.clear();
            cells.resize(TerrainDetail::TiledSize(plan.w, plan.h));
            constexpr int tileSide = 1 << TerrainDetail::tileShift;
            const int paddedWidth = (plan.w + TerrainDetail::tileMask) / tileSide * tileSide;
            const int paddedHeight = (plan.h + TerrainDetail::tileMask) / tileSide * tileSide;
            // Rows inside the window start at its right edge, and rows below it start at column 0,
            // so just the padding is visited.
            for (int j = 0; j < paddedHeight; ++j)
                for (int i = j < plan.h ? plan.w : 0; i < paddedWidth; ++i)
                    cells[TerrainDetail::TiledIndex(i, j, plan.w)] = noData;
            // Readers draw strip numbers from this counter, so each strip goes to one reader.
            // Strips cover separate rows, which is why the cells are written without a lock.
            std::atomic<size_t> nextStrip{0};
            std::atomic<bool> failed{false};
            std::atomic<bool> cancelled{false};
            std::mutex highestLock;
            auto read = [&](GDALDataset* source, bool reporting) {
                // GDAL's stack of error handlers belongs to the thread, so the one set in Load
                // doesn't silence the helpers.
                const QuietGdal quietHere;
                if (!source) {
                    // A helper that couldn't open its file fails the load for the other readers
                    // too.
                    failed.store(true);
                    return;
                }
                GDALRasterBand* band = source->GetRasterBand(1);
                std::vector<Cell> strip(size_t(plan.w) * size_t(stripRows));
                double highest_m = -std::numeric_limits<double>::infinity();
                // Both flags are looked at between strips, so after a failure or a cancel each
                // reader finishes at most the strip in hand.
                for (size_t k = nextStrip.fetch_add(1); k < strips.size() && !failed.load() && !cancelled.load();
                     k = nextStrip.fetch_add(1)) {
                    const auto [row, n] = strips[k];
                    if (band->RasterIO(GF_Read, plan.x0, plan.y0 + row, plan.w, n, strip.data(), plan.w, n, type, 0,
                                       0, nullptr)
                        != CE_None) {
                        failed.store(true);
                        break;
                    }
                    const size_t stripCells = size_t(n) * size_t(plan.w);
                    if constexpr (std::is_same_v<Cell, int16_t>) {
                        // Branch-free, so that it runs in vector registers: our no-data is the
                        // lowest int16, below every cell with data.
                        int16_t highest = noData;
                        for (size_t c = 0; c < stripCells; ++c) {
                            const int16_t v = isFileNoData(strip[c]) ? noData : strip[c];
                            strip[c] = v;
                            highest = std::max(highest, v);
                        }
                        if (!IsNoData(highest))
                            highest_m = std::max(highest_m, double(highest));
                    } else {
                        for (size_t c = 0; c < stripCells; ++c)
                            if (isFileNoData(strip[c]))
                                strip[c] = noData;
                            else if (!IsNoData(strip[c]))
                                highest_m = std::max(highest_m, double(strip[c]));
                    }
                    constexpr int run = tileSide;
                    // The rest of a row that fills no whole tile is copied separately, since a
                    // full run from there would read past the row's end.
                    const int wholeRuns = plan.w / run * run;
                    for (int j = 0; j < n; ++j) {
                        const Cell* from = strip.data() + size_t(j) * size_t(plan.w);
                        for (int i = 0; i < wholeRuns; i += run)
                            std::copy_n(from + i, run, cells.data() + TerrainDetail::TiledIndex(i, row + j, plan.w));
                        if (wholeRuns < plan.w)
                            std::copy_n(from + wholeRuns, plan.w - wholeRuns,
                                        cells.data() + TerrainDetail::TiledIndex(wholeRuns, row + j, plan.w));
                    }
                    // fetch_add returns the count before this strip, hence the added n. The count
                    // runs on across layers and readers.
                    const qint64 done = rowsDone.fetch_add(n) + n;
                    // Only the thread that called Load reports, so the callback needn't be ready
                    // for calls from helpers. If a helper finishes last, the final fraction
                    // reported stays below 1.
                    if (reporting && progress && !progress(double(done) / double(std::max<qint64>(totalRows, 1))))
                        cancelled.store(true);
                }
                // Each reader keeps its own maximum while reading and merges it once, so the lock
                // isn't taken for every strip.
                const std::lock_guard<std::mutex> lock(highestLock);
                wd.highest_m = std::max(wd.highest_m, highest_m);
            };
            std::vector<std::thread> helpers;
            // Counts from 1 because the calling thread is itself a reader, using the layer's own
            // dataset.
            for (int t = 1; t < readers; ++t)
                helpers.emplace_back([&] {
                    // A GDAL dataset isn't for two threads at once, so each helper opens the file
                    // for itself and closes it when done.
                    const DatasetPointer own(
                        GDALDataset::Open(PathBytes(layer.path).constData(), GDAL_OF_RASTER | GDAL_OF_READONLY));
                    read(own.get(), false);
                });
            read(layer.dataset.get(), true);
            // Must come before each return below: the helpers work on this function's locals by
            // reference, and the flags are final only once they have ended.
            for (std::thread& t : helpers)
                t.join();
            if (cancelled.load())
                return TerrainFailure{TerrainMessages::cancelled()};
            if (failed.load())
                return TerrainFailure{TerrainMessages::notReadable(layer.name)};
            return std::nullopt;
        };
        if (layer.small16) {
            // A no-data value beyond int16 cannot be in an int16 band's cells.
            const bool hasNoData
                = layer.noData && double(int16_t(std::clamp(*layer.noData, -32768.0, 32767.0))) == *layer.noData;
            // A value of −9999 is used as it is; −99999 is clamped to −32768, differs from itself
            // and is dropped. Without a usable value our own marker stands in, so the replacement
            // changes nothing.
            const int16_t fileNoData = hasNoData ? int16_t(*layer.noData) : noDataCell16;
            wd.levels16.emplace_back();
            if (auto failure = readRows(wd.levels16.back(), GDT_Int16, [=](int16_t v) { return v == fileNoData; }))
                return failure;
            // Built only after the file's markers have become ours, or they would enter the maxima
            // as heights.
            BuildPyramid(wd.levels16, wd.widths, wd.heights, wd.cell_m, widestSpacing_m);
        } else {
            // NaN, the default, equals nothing: NaN cells are no data of their own.
            const float fileNoData = layer.noData ? float(*layer.noData) : std::numeric_limits<float>::quiet_NaN();
            wd.levelsFloat.emplace_back();
            // The file's value was narrowed to float like the cells, so that one with more digits
            // than a float holds still compares equal.
            if (auto failure = readRows(wd.levelsFloat.back(), GDT_Float32, [=](float v) { return v == fileNoData; }))
                return failure;
            BuildPyramid(wd.levelsFloat, wd.widths, wd.heights, wd.cell_m, widestSpacing_m);
        }
        loaded.push_back(std::move(window));
    }
    // Set last, so that only a finished load counts. A box beside the layers is remembered as
    // well, with no windows, and isn't planned again.
    loadedBox = box;
    return std::nullopt;
}
