#pragma once
// Elevation models made in a test: GeoTIFFs written by GDAL from a function
// of latitude and longitude, and the survey's DEM XML written by hand.

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

/// The ground of a test: elevation (m) at a latitude and longitude (degrees), nothing for no data.
using Ground = std::function<std::optional<double>(double latitude_deg, double longitude_deg)>;

/// A north-up geographic grid (EPSG:4326) whose north-west corner is at (north, west).
struct GeographicGrid {
    double north_deg = 0;
    double west_deg = 0;
    double cell_deg = 0;
    int columns = 0;
    int rows = 0;
};

/// Writes the ground sampled at the cell centres as a GeoTIFF (Float32, nodata −9999).
void WriteGeographicTiff(const QString& path, const GeographicGrid& grid, const Ground& ground);

/// Writes the ground as a GeoTIFF in UTM zone `zone` north (WGS84) with square cells, over
/// the given box (metres of the projection).
void WriteUtmTiff(const QString& path, int zone, double west_m, double north_m, double cell_m, int columns, int rows,
                  const Ground& ground);

/// The UTM coordinates (zone `zone` north, WGS84) of a position.
void UtmOf(int zone, double latitude_deg, double longitude_deg, double& east_m, double& north_m);

/// Writes a GeoTIFF without any CRS.
void WriteTiffWithoutCrs(const QString& path);

/// Writes `bytes` into the zip `zipPath` under `entryName` (the zip is made when missing).
void AddToZip(const QString& zipPath, const QString& entryName, const QByteArray& bytes);

/// A DEM XML text with the survey's layout: corners, grid envelope, start point and tuples.
QByteArray DemXmlText(double south_deg, double west_deg, double north_deg, double east_deg, int columns, int rows,
                      int startX, int startY, const QStringList& tuples);

/// A geodesic position from a start (GRS80).
void Destination(double latitude_deg, double longitude_deg, double azimuth_deg, double distance_m,
                 double& toLatitude_deg, double& toLongitude_deg);
