#include "GeneratedTerrain.h"

#include "command/CommandLine.h"
#include "visibility/Coverage.h"

#include <QBuffer>

#include <cpl_string.h>
#include <gdal_priv.h>
#include <gdal_utils.h>
#include <ogr_spatialref.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <vector>

namespace bench {

namespace {

    struct Closer {
        void operator()(GDALDataset* d) const { GDALClose(GDALDataset::ToHandle(d)); }
    };
    using Dataset = std::unique_ptr<GDALDataset, Closer>;

    constexpr double metresPerDegree = 111'320;
    constexpr double radiansPerDegree = std::numbers::pi / 180;

    // Tiled; compressed for a file to ship, plain as SRTM tiles are for the benchmark.
    Dataset CreateGeographic(const QString& path, int columns, int rows, double west_deg, double north_deg,
                             double cell_deg, bool compressed)
    {
        GDALAllRegister();
        CPLStringList options;
        options.AddNameValue("TILED", "YES");
        if (compressed) {
            options.AddNameValue("COMPRESS", "DEFLATE");
            options.AddNameValue("PREDICTOR", "2");
        }
        GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("GTiff");
        Dataset d(driver->Create(path.toUtf8().constData(), columns, rows, 1, GDT_Int16, options.List()));
        if (!d)
            return nullptr;
        std::array<double, 6> gt = {west_deg, cell_deg, 0, north_deg, 0, -cell_deg};
        d->SetGeoTransform(gt.data());
        OGRSpatialReference crs;
        crs.importFromEPSG(4326);
        d->SetSpatialRef(&crs);
        return d;
    }

    // A smooth bump of `height_m` and radius `radius_m` (0 beyond it).
    double Bump(double r_m, double height_m, double radius_m)
    {
        if (r_m >= radius_m)
            return 0;
        const double c = std::cos(r_m / radius_m * std::numbers::pi / 2);
        return height_m * c * c;
    }

}  // namespace

bool WriteBenchTerrain(const QString& path)
{
    constexpr int cellsPerDegree = 3600;
    constexpr int side = int(benchTerrainSide_deg) * cellsPerDegree + 1;
    constexpr double cell_deg = 1.0 / cellsPerDegree;
    const double west = benchTerrainCentreLongitude_deg - benchTerrainSide_deg / 2 - cell_deg / 2;
    const double north = benchTerrainCentreLatitude_deg + benchTerrainSide_deg / 2 + cell_deg / 2;
    Dataset d = CreateGeographic(path, side, side, west, north, cell_deg, false);
    if (!d)
        return false;
    std::vector<int16_t> row(static_cast<size_t>(side));
    const double eastScale = metresPerDegree * std::cos(benchTerrainCentreLatitude_deg * radiansPerDegree);
    for (int j = 0; j < side; ++j) {
        const double y_m = (north - (j + 0.5) * cell_deg) * metresPerDegree;
        for (int i = 0; i < side; ++i) {
            const double x_m = (west + (i + 0.5) * cell_deg) * eastScale;
            // Ranges of some 20 km, hills of a few, and a gentle tilt up to the north-west.
            const double h = 900 + 700 * std::sin(x_m / 9100) * std::cos(y_m / 12700)
                + 350 * std::sin(x_m / 2300 + y_m / 3100) * std::cos(y_m / 1900)
                + 120 * std::sin(x_m / 610) * std::sin(y_m / 770) + 0.002 * (y_m - x_m) / 10;
            row[size_t(i)] = int16_t(std::clamp(h, 0.0, 3000.0));
        }
        if (d->GetRasterBand(1)->RasterIO(GF_Write, 0, j, side, 1, row.data(), side, 1, GDT_Int16, 0, 0, nullptr)
            != CE_None)
            return false;
    }
    return true;
}

bool WriteListTerrain(const QString& dataFile, const QString& path)
{
    QBuffer in;
    QBuffer out;
    QBuffer err;
    in.open(QIODevice::ReadOnly);
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    Command::Streams streams{in, out, err};
    const auto loaded = Command::LoadDraw(dataFile, Command::DrawOptions{}, streams);
    if (!std::holds_alternative<Draw>(loaded))
        return false;
    const Draw& draw = std::get<Draw>(loaded);
    const PointTable& table = draw.points;
    const ViewpointDegrees eye = draw.parameters.viewpoint;

    // The box over the points and the cones' feet.
    constexpr double cell_deg = 0.001;
    constexpr double margin_deg = 0.15;
    double south = eye.latitude_deg;
    double north = eye.latitude_deg;
    double west = eye.longitude_deg;
    double east = eye.longitude_deg;
    for (int n = 0; n < pointTableSize; ++n)
        if (!table[n].isEmpty()) {
            south = std::min(south, table[n].latitude);
            north = std::max(north, table[n].latitude);
            west = std::min(west, table[n].longitude);
            east = std::max(east, table[n].longitude);
        }
    south -= margin_deg;
    north += margin_deg;
    west -= margin_deg;
    east += margin_deg;
    const int columns = int(std::ceil((east - west) / cell_deg));
    const int rows = int(std::ceil((north - south) / cell_deg));
    Dataset d = CreateGeographic(path, columns, rows, west, north, cell_deg, true);
    if (!d)
        return false;

    const double eastScale = metresPerDegree * std::cos((south + north) / 2 * radiansPerDegree);
    auto metres = [&](double lat, double lon, double lat0, double lon0) {
        return std::hypot((lon - lon0) * eastScale, (lat - lat0) * metresPerDegree);
    };
    struct Hill {
        double latitude, longitude, height_m, radius_m;
        bool cone = false;  // steepest at the top, as a volcano; otherwise rounded
    };
    std::vector<Hill> hills;
    constexpr double targetFootPerMetre = 6;
    for (int n = 0; n < firstObstacleNumber; ++n)
        if (!table[n].isEmpty())
            hills.push_back({table[n].latitude, table[n].longitude, table[n].elevation,
                             table[n].elevation * targetFootPerMetre, true});
    constexpr double eyeHillRadius_m = 1500;
    hills.push_back({eye.latitude_deg, eye.longitude_deg, draw.heights.viewpointElevation_m, eyeHillRadius_m});
    // Made-up hills, the same every time (a fixed linear congruential sequence).
    uint32_t seed = 20261220;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return double(seed >> 8) / double(1u << 24);
    };
    constexpr int madeUpHills = 60;
    for (int k = 0; k < madeUpHills; ++k)
        hills.push_back({south + next() * (north - south), west + next() * (east - west), 300 + 600 * next(),
                         2000 + 3000 * next()});
    struct Ridge {
        double lat0, lon0, lat1, lon1, h0, h1;
    };
    std::vector<Ridge> ridges;
    for (const PlotSegment& s : draw.picture.segments)
        if (s.fromNumber >= firstObstacleNumber) {
            const PointRecord& a = table[s.fromNumber];
            const PointRecord& b = table[s.toNumber];
            ridges.push_back({a.latitude, a.longitude, b.latitude, b.longitude, a.elevation, b.elevation});
        }
    constexpr double ridgeHalfWidth_m = 1500;
    constexpr double base_m = 150;

    std::vector<int16_t> row(static_cast<size_t>(columns));
    for (int j = 0; j < rows; ++j) {
        const double lat = north - (j + 0.5) * cell_deg;
        for (int i = 0; i < columns; ++i) {
            const double lon = west + (i + 0.5) * cell_deg;
            double h = base_m;
            for (const Hill& hill : hills) {
                const double r = metres(lat, lon, hill.latitude, hill.longitude);
                if (r >= hill.radius_m)
                    continue;
                const double fall = 1 - r / hill.radius_m;
                h = std::max(h,
                             base_m
                                 + (hill.cone ? (hill.height_m - base_m) * fall * fall
                                              : Bump(r, hill.height_m - base_m, hill.radius_m)));
            }
            for (const Ridge& ridge : ridges) {
                // Along the segment in the plane of metres: its nearest point and the height there.
                const double ax = (ridge.lon1 - ridge.lon0) * eastScale;
                const double ay = (ridge.lat1 - ridge.lat0) * metresPerDegree;
                const double px = (lon - ridge.lon0) * eastScale;
                const double py = (lat - ridge.lat0) * metresPerDegree;
                const double length2 = ax * ax + ay * ay;
                const double u = length2 > 0 ? std::clamp((px * ax + py * ay) / length2, 0.0, 1.0) : 0;
                const double r = std::hypot(px - u * ax, py - u * ay);
                const double crest = ridge.h0 + u * (ridge.h1 - ridge.h0);
                if (r < ridgeHalfWidth_m)
                    h = std::max(h, crest - (crest - base_m) * r / ridgeHalfWidth_m);
            }
            row[size_t(i)] = int16_t(std::lround(h));
        }
        if (d->GetRasterBand(1)->RasterIO(GF_Write, 0, j, columns, 1, row.data(), columns, 1, GDT_Int16, 0, 0, nullptr)
            != CE_None)
            return false;
    }
    return true;
}

bool WriteUtmCopy(const QString& from, const QString& to, int zone)
{
    GDALAllRegister();
    Dataset source(GDALDataset::Open(from.toUtf8().constData(), GDAL_OF_RASTER | GDAL_OF_READONLY));
    if (!source)
        return false;
    CPLStringList arguments;
    arguments.AddString("-t_srs");
    arguments.AddString(QStringLiteral("EPSG:%1").arg(32600 + zone).toUtf8().constData());
    arguments.AddString("-r");
    arguments.AddString("bilinear");
    arguments.AddString("-co");
    arguments.AddString("TILED=YES");
    GDALWarpAppOptions* options = GDALWarpAppOptionsNew(arguments.List(), nullptr);
    GDALDatasetH handle = GDALDataset::ToHandle(source.get());
    int usageError = 0;
    GDALDatasetH warped = GDALWarp(to.toUtf8().constData(), nullptr, 1, &handle, options, &usageError);
    GDALWarpAppOptionsFree(options);
    if (!warped)
        return false;
    GDALClose(warped);
    return true;
}

}  // namespace bench
