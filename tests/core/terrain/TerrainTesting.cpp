/*
 * Builds the elevation fixtures that tests read back: GeoTIFFs, zip entries, a DEM XML text and
 * geodesic end points. Both ground writers take one path: a one-band Float32 dataset is created,
 * given its transform and CRS, filled with ground heights sampled at the cell centres from the
 * north row down, and written in one call. The dataset is closed when its owning pointer leaves
 * scope, so a file is ready to read once its writer has returned. Creating or writing a raster
 * throws std::runtime_error on failure, as does opening a zip entry.
 */
#include "TerrainTesting.h"

#include <cpl_vsi.h>
#include <gdal_priv.h>
#include <geodesic.h>
#include <ogr_spatialref.h>

#include <array>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

// The same value is declared on the band and stored in empty cells, so the two can't drift apart.
// A float holds -9999 exactly, so the cast when cells are filled keeps it equal to the declared
// value.
constexpr double noData = -9999;

// Closing is what flushes GDAL's cached blocks to disk, so the file is complete only after this
// deleter has run.
struct Closer {
    void operator()(GDALDataset* d) const { GDALClose(GDALDataset::ToHandle(d)); }
};

std::unique_ptr<GDALDataset, Closer> CreateTiff(const QString& path, int columns, int rows)
{
    // Drivers must be registered before the lookup below can find GTiff; GDAL tolerates the
    // repeated registration on later calls.
    GDALAllRegister();
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("GTiff");
    std::unique_ptr<GDALDataset, Closer> d(
        driver->Create(path.toUtf8().constData(), columns, rows, 1, GDT_Float32, nullptr));
    if (!d)
        throw std::runtime_error("cannot create a GeoTIFF");
    d->GetRasterBand(1)->SetNoDataValue(noData);
    return d;
}

// Expects columns × rows values, row by row from the north; RasterIO reads that many from the
// buffer, so a shorter vector would be overrun.
void WriteCells(GDALDataset& d, const std::vector<float>& cells)
{
    // RasterIO takes a non-const buffer even when it writes to the file, hence the copy.
    std::vector<float> copy = cells;
    // The buffer has the raster's own size, so nothing is resampled; the two zero spacings mean
    // tightly packed values.
    if (d.GetRasterBand(1)->RasterIO(GF_Write, 0, 0, d.GetRasterXSize(), d.GetRasterYSize(), copy.data(),
                                     d.GetRasterXSize(), d.GetRasterYSize(), GDT_Float32, 0, 0, nullptr)
        != CE_None)
        throw std::runtime_error("cannot write a GeoTIFF");
}

}  // namespace

void WriteGeographicTiff(const QString& path, const GeographicGrid& g, const Ground& ground)
{
    auto d = CreateTiff(path, g.columns, g.rows);
    // GDAL's order is x origin, x step, rotation, y origin, rotation, y step. The y step is
    // negative because row 0 is the northernmost.
    std::array<double, 6> gt = {g.west_deg, g.cell_deg, 0, g.north_deg, 0, -g.cell_deg};
    d->SetGeoTransform(gt.data());
    OGRSpatialReference crs;
    crs.importFromEPSG(4326);
    d->SetSpatialRef(&crs);
    // Each factor is widened before the product, so a large grid can't overflow int.
    std::vector<float> cells(size_t(g.columns) * size_t(g.rows));
    for (int j = 0; j < g.rows; ++j)
        for (int i = 0; i < g.columns; ++i) {
            // The half-cell shift moves from the cell's corner to its centre: with north 36, west
            // 138 and cells of 0.5, cell (0, 0) is sampled at 35.75, 138.25.
            const auto h = ground(g.north_deg - (j + 0.5) * g.cell_deg, g.west_deg + (i + 0.5) * g.cell_deg);
            cells[size_t(j) * size_t(g.columns) + size_t(i)] = float(h.value_or(noData));
        }
    WriteCells(*d, cells);
}

// Cells are laid out in metres, so each centre is projected back to latitude and longitude before
// the ground is asked for its height.
void WriteUtmTiff(const QString& path, int zone, double west_m, double north_m, double cell_m, int columns, int rows,
                  const Ground& ground)
{
    auto d = CreateTiff(path, columns, rows);
    std::array<double, 6> gt = {west_m, cell_m, 0, north_m, 0, -cell_m};
    d->SetGeoTransform(gt.data());
    OGRSpatialReference utm;
    // EPSG numbers the northern WGS84 UTM zones from 32601, so zone 54 becomes 32654.
    utm.importFromEPSG(32600 + zone);
    d->SetSpatialRef(&utm);
    OGRSpatialReference geographic;
    geographic.importFromEPSG(4326);
    // EPSG:4326 puts latitude first by default; this order makes x the longitude and y the
    // latitude.
    geographic.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    utm.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    std::unique_ptr<OGRCoordinateTransformation> toGeographic(OGRCreateCoordinateTransformation(&utm, &geographic));
    std::vector<float> cells(size_t(columns) * size_t(rows));
    std::vector<double> x(static_cast<size_t>(columns));
    std::vector<double> y(static_cast<size_t>(columns));
    for (int j = 0; j < rows; ++j) {
        for (int i = 0; i < columns; ++i) {
            x[size_t(i)] = west_m + (i + 0.5) * cell_m;
            y[size_t(i)] = north_m - (j + 0.5) * cell_m;
        }
        // The transform works in place, turning eastings into longitudes and northings into
        // latitudes, so both arrays are refilled for each row.
        toGeographic->Transform(columns, x.data(), y.data());
        for (int i = 0; i < columns; ++i)
            cells[size_t(j) * size_t(columns) + size_t(i)] = float(ground(y[size_t(i)], x[size_t(i)]).value_or(noData));
    }
    WriteCells(*d, cells);
}

void UtmOf(int zone, double latitude_deg, double longitude_deg, double& east_m, double& north_m)
{
    OGRSpatialReference utm;
    utm.importFromEPSG(32600 + zone);
    OGRSpatialReference geographic;
    geographic.importFromEPSG(4326);
    geographic.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    utm.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    std::unique_ptr<OGRCoordinateTransformation> toUtm(OGRCreateCoordinateTransformation(&geographic, &utm));
    // The outputs double as the transform's in-place buffers: longitude and latitude go in as x
    // and y, easting and northing come out.
    east_m = longitude_deg;
    north_m = latitude_deg;
    toUtm->Transform(1, &east_m, &north_m);
}

void WriteTiffWithoutCrs(const QString& path)
{
    auto d = CreateTiff(path, 4, 4);
    // Sixteen equal heights fill the 4 × 4 raster; no geotransform is set either.
    WriteCells(*d, std::vector<float>(16, 100));
}

void AddToZip(const QString& zipPath, const QString& entryName, const QByteArray& bytes)
{
    // The two-argument form of arg fills both places in one pass, so a percent sign in the zip's
    // path isn't taken for a place marker.
    const QByteArray vsi = QStringLiteral("/vsizip/%1/%2").arg(zipPath, entryName).toUtf8();
    VSILFILE* f = VSIFOpenL(vsi.constData(), "wb");
    if (!f)
        throw std::runtime_error("cannot write into a zip");
    VSIFWriteL(bytes.constData(), 1, size_t(bytes.size()), f);
    // The entry is completed on closing, so this must happen before the zip is read or another
    // entry is added.
    VSIFCloseL(f);
}

QByteArray DemXmlText(double south_deg, double west_deg, double north_deg, double east_deg, int columns, int rows,
                      int startX, int startY, const QStringList& tuples)
{
    // Each arg call fills the lowest marker left, so the calls must follow the numbering. The
    // tuples go in at %7 and are scanned again by the two later calls, so they must hold no
    // percent sign followed by a digit. Corners are written latitude first, and the grid's high is
    // the last index, not a count: 225 columns give 224.
    const QString text
        = QStringLiteral(
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<Dataset xsi:schemaLocation=\"http://fgd.gsi.go.jp/spec/2008/FGD_GMLSchema FGD_GMLSchema.xsd\" "
              "xmlns:gml=\"http://www.opengis.net/gml/3.2\" xmlns=\"http://fgd.gsi.go.jp/spec/2008/FGD_GMLSchema\" "
              "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" gml:id=\"Dataset1\">\n"
              "<gml:description>基盤地図情報メタデータ ID=fmdid:15-3101</gml:description>\n"
              "<DEM gml:id=\"DEM001\">\n<fid>fgoid:10-00100-15-60101-53394640</fid>\n<type>5mメッシュ（標高）</type>\n"
              "<mesh>53394640</mesh>\n<coverage gml:id=\"DEM001-3\">\n"
              "<gml:boundedBy>\n<gml:Envelope srsName=\"fguuid:jgd2011.bl\">\n"
              "<gml:lowerCorner>%1 %2</gml:lowerCorner>\n<gml:upperCorner>%3 %4</gml:upperCorner>\n"
              "</gml:Envelope>\n</gml:boundedBy>\n"
              "<gml:gridDomain>\n<gml:Grid dimension=\"2\" gml:id=\"DEM001-4\">\n<gml:limits>\n<gml:GridEnvelope>\n"
              "<gml:low>0 0</gml:low>\n<gml:high>%5 %6</gml:high>\n</gml:GridEnvelope>\n</gml:limits>\n"
              "<gml:axisLabels>x y</gml:axisLabels>\n</gml:Grid>\n</gml:gridDomain>\n"
              "<gml:rangeSet>\n<gml:DataBlock>\n<gml:rangeParameters>\n<gml:QuantityList uom=\"DEM構成点\"/>\n"
              "</gml:rangeParameters>\n<gml:tupleList>\n%7\n</gml:tupleList>\n</gml:DataBlock>\n</gml:rangeSet>\n"
              "<gml:coverageFunction>\n<gml:GridFunction>\n<gml:sequenceRule order=\"+x-y\">Linear</gml:sequenceRule>\n"
              "<gml:startPoint>%8 %9</gml:startPoint>\n</gml:GridFunction>\n</gml:coverageFunction>\n"
              "</coverage>\n</DEM>\n</Dataset>\n")
              .arg(south_deg, 0, 'f', 9)
              .arg(west_deg, 0, 'f', 9)
              .arg(north_deg, 0, 'f', 9)
              .arg(east_deg, 0, 'f', 9)
              .arg(columns - 1)
              .arg(rows - 1)
              .arg(tuples.join(u'\n'))
              .arg(startX)
              .arg(startY);
    // The bytes must match the UTF-8 declared in the prolog, since the template holds Japanese
    // text.
    return text.toUtf8();
}

void Destination(double latitude_deg, double longitude_deg, double azimuth_deg, double distance_m,
                 double& toLatitude_deg, double& toLongitude_deg)
{
    geod_geodesic g{};
    // Semi-major axis in metres and flattening; geod_direct needs the ellipsoid prepared here
    // first. Azimuths count clockwise from north.
    geod_init(&g, 6378137, 1 / 298.257222101);
    // The null pointer declines the azimuth at the end point.
    geod_direct(&g, latitude_deg, longitude_deg, azimuth_deg, distance_m, &toLatitude_deg, &toLongitude_deg, nullptr);
}
