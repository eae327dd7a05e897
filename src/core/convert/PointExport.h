#pragma once
// The points of a data file written for a map: GeoJSON, KML, GPX or CSV
// through GDAL's vector drivers, with their sight and verdict when a
// viewpoint is known.

#include "convert/SourcePoint.h"
#include "data/DrawSettings.h"
#include "visibility/Visibility.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>
#include <variant>
#include <vector>

class QIODevice;

enum class ExportFormat { GeoJson, Kml, Gpx, Csv };

/// Where a point lies from the viewpoint.
struct ExportedSight {
    double azimuth_deg = 0;  ///< 0 to 360, clockwise from north
    double distance_m = 0;
    double elevationAngle_deg = 0;  ///< above the horizontal
};

struct ExportedVerdict {
    Verdict verdict = Verdict::Uncovered;
    std::optional<double> clearance_m;  ///< none when no nearer line counts
};

struct ExportedPoint {
    int number = 0;
    QString name;  ///< without the blank that ends it
    double latitude_deg = 0;
    double longitude_deg = 0;
    double elevation_m = 0;
    std::optional<ExportedSight> sight;         ///< with a viewpoint, for a point not on it
    std::optional<ExportedVerdict> visibility;  ///< with --visibility, for a point not on the viewpoint
};

struct ExportedViewpoint {
    QString name;
    double latitude_deg = 0;
    double longitude_deg = 0;
    double elevation_m = 0;
};

struct PointExport {
    std::vector<ExportedPoint> points;  ///< by number
    std::optional<ExportedViewpoint> viewpoint;
    bool withVisibility = false;
};

struct ExportRequest {
    /// Latitude, longitude and elevation texts in place of the file's viewpoint line.
    std::optional<std::array<QString, 3>> viewpoint;
    QString treeHeightText = DefaultTreeHeightText();
    QString refractionDivisorText = DefaultRefractionDivisorText();
    std::optional<double> margin_m;  ///< the verdicts with this margin; none: no verdicts
};

/// The points of the data file read from `dataFile` (open), and, with a
/// viewpoint (given or the file's), the sight of each and its verdict as a
/// draw computes them. Verdicts without any viewpoint, or a viewpoint the
/// draw refuses, are failures.
[[nodiscard]] std::variant<PointExport, ConvertFailure> ReadPointExport(QIODevice& dataFile,
                                                                        const ExportRequest& request);

/// The points in `format`, UTF-8. Columns, in this order: number, kind,
/// name, latitude_deg, longitude_deg, elevation_m, then with a viewpoint
/// azimuth_deg, distance_m, elevation_angle_deg, and with verdicts verdict,
/// clearance_m. KML adds the targets and each hundred of obstacles as lines
/// in the picture's colours and the viewpoint as its own placemark; GPX
/// writes waypoints whose description carries the verdict.
[[nodiscard]] std::variant<QByteArray, ConvertFailure> WritePointExport(const PointExport& points, ExportFormat format);
