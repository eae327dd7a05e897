#pragma once
// The checks of one line's fields that point lines and the viewpoint line
// share: how a coordinate or an elevation is read, and where a field blank
// is missing.

#include "data/DataFileReader.h"
#include "lint/DataFileLint.h"
#include "text/NumericText.h"

#include <QString>
#include <QStringView>

#include <vector>

/// A finding within a line, before it knows the line.
struct FieldFinding {
    qsizetype column = 0;  ///< from 1
    LintSeverity severity = LintSeverity::Error;
    const char16_t* code = u"";
    QString message;
};

/// A written value as a message quotes it: at most a few dozen characters.
QString Excerpt(QStringView text);

/// Column (from 1) of a view into `line`.
inline qsizetype ColumnOf(QStringView part, QStringView line) { return part.data() - line.data() + 1; }

/// How a latitude or a longitude field is written and what it may hold.
struct CoordinateField {
    const char16_t* name;  ///< "緯度"
    qsizetype degreeDigits;
    double largest_deg;
    const char16_t* layout;  ///< "DD.MMSSs"
};
extern const CoordinateField latitudeField;
extern const CoordinateField longitudeField;

/// One coordinate as the draw read it.
struct CoordinateReading {
    const CoordinateField& field;
    QStringView text;      ///< the field in its line, with the blank that ends it
    PackedDmsParts parts;  ///< of the D.MMSS value taken from it, as the conversion reads it
    double degrees;        ///< after the packed-angle conversion
};

/// Whether the minutes or the seconds of a packed angle are 60 or more.
bool HasSexagesimalFault(const PackedDmsParts& parts);

/// The layout, the minutes and seconds, and the range of both coordinates;
/// `consequence` says what a coordinate out of range does.
std::vector<FieldFinding> CheckCoordinates(QStringView line, const CoordinateReading& latitude,
                                           const CoordinateReading& longitude, const QString& consequence);

/// A missing elevation field, and an elevation beyond what the earth has or the draw takes.
std::vector<FieldFinding> CheckPointElevation(QStringView line, const LeadingFields& fields, double elevation_m,
                                              const QString& consequence);

/// An elevation beyond what the earth has or the draw takes.
std::vector<FieldFinding> CheckElevationValue(qsizetype column, double elevation_m, const QString& consequence);

/// Where a line that SplitLeadingFields refuses lacks its field blank: the
/// column and a phrase such as "経度「139.1&001」の後に区切りの半角空白がない".
FieldFinding MissingFieldBlank(QStringView line);

/// Where the elevation of a split line lacks its blank, phrased as above.
FieldFinding MissingElevationBlank(QStringView line, const LeadingFields& fields);
