#pragma once
// Points of another program's file written as a data file: names mended so
// that the reader takes each line as meant, coordinates packed so that they
// read back to a twentieth of a second, numbers laid out in the hundreds.

#include "convert/SourcePoint.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>
#include <vector>

/// A name as the data file can hold it, and whether characters were lost.
struct MendedName {
    QString text;
    bool lostCharacters = false;  ///< some were not in Shift-JIS and became 〓
};

/// The name made one field the reader keeps whole: blanks inside become
/// "_"; a first character that makes the line ignored, "&" and "X" take
/// their full-width forms; characters Shift-JIS lacks and control characters
/// become 〓, one for each (the usual other forms of 〜, −, ‖ and a few more
/// become the codec's own).
MendedName DataFileName(QStringView name);

/// The latitude field DD.MMSSs of a point line (0 to 90 degrees), rounded to the tenth of a second.
QString PackedLatitudeText(double latitude_deg);
/// The longitude field DDD.MMSSs of a point line (0 to 180 degrees).
QString PackedLongitudeText(double longitude_deg);

/// The viewpoint's fields, which read their whole text as the packed value:
/// a tenths digit of 5 or more is written one second lower, as it is read.
QString ViewpointLatitudeText(double latitude_deg);
QString ViewpointLongitudeText(double longitude_deg);

/// The viewpoint line to write.
struct ConvertViewpoint {
    double latitude_deg = 0;
    double longitude_deg = 0;
    double elevation_m = 0;
    QString name;
};

enum class PointOrder { Input, Azimuth, Distance };

struct DataFileRequest {
    std::optional<ConvertViewpoint> viewpoint;
    std::optional<double> within_km;       ///< only with a viewpoint
    PointOrder order = PointOrder::Input;  ///< Azimuth and Distance only with a viewpoint
    int firstNumber = 0;                   ///< 0 to 999
    bool join = false;                     ///< consecutive numbers, one drawn line
    QString sourceName;                    ///< named in the comment line
    QDate date;                            ///< of the conversion, in the comment line
};

struct DataFileOutput {
    QByteArray bytes;   ///< Shift-JIS, CR LF
    QStringList notes;  ///< points left out and names mended, one line each
    int written = 0;    ///< point lines
};

/// The data file of `points`: a comment line, the viewpoint line, then one
/// point line each. A point without an elevation is left out with a note; one
/// south or west of 0 degrees, or more points than the hundred of the first
/// number holds, is a failure.
[[nodiscard]] std::variant<DataFileOutput, ConvertFailure> WriteDataFileText(const std::vector<SourcePoint>& points,
                                                                             const DataFileRequest& request);
