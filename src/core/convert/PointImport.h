#pragma once
// The points of another program's file, read through GDAL's vector drivers:
// GPX waypoints, KML/KMZ placemarks, GeoJSON and any point layer, CSV
// columns, and the peaks and volcanoes of an OpenStreetMap extract.

#include "convert/SourcePoint.h"

#include <QByteArray>
#include <QString>

#include <variant>
#include <vector>

struct ImportOptions {
    QString layer;        ///< only this layer; empty: the format's points
    bool tracks = false;  ///< GPX: the track points after the waypoints
    /// CSV column names; an empty one is found by its usual header names.
    QString latitudeColumn;
    QString longitudeColumn;
    QString nameColumn;
    QString elevationColumn;
};

/// Every point of the file at `path`, in file order, in WGS84 degrees. A CSV
/// takes decimal degrees or degrees, minutes and seconds as text; an `ele`
/// such as "599 m" reads as its leading number. A file that cannot be
/// opened, an unknown layer, no point at all, CSV without the coordinate
/// columns or with a value that is no angle: each a failure of its own.
[[nodiscard]] std::variant<std::vector<SourcePoint>, ConvertFailure> ReadSourcePoints(const QString& path,
                                                                                      const ImportOptions& options
                                                                                      = {});

/// As above for the bytes of a file that has no name (standard input), its format told by its content;
/// `label` names it in the messages.
[[nodiscard]] std::variant<std::vector<SourcePoint>, ConvertFailure> ReadSourcePoints(const QByteArray& bytes,
                                                                                      const QString& label,
                                                                                      const ImportOptions& options
                                                                                      = {});

/// The leading number of an elevation text ("599 m", "3776.2"); nothing without one.
std::optional<double> ElevationOfText(QStringView text);
