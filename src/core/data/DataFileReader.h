#pragma once
// The data file (KZD): line kinds, the four leading fields, and the two
// reading passes: the draw command's point lines and the viewpoint lines.

#include "data/PointTable.h"
#include "text/AngleText.h"
#include "text/ShiftJisLines.h"

#include <QString>
#include <QStringView>

#include <functional>
#include <optional>

/// The characters that give a line its kind and its fields.
constexpr QChar fieldBlank = u' ';          ///< ends each of the four leading fields
constexpr QChar pointMark = u'&';           ///< a point line; the number follows it
constexpr QChar viewpointMark = u'X';       ///< a viewpoint line
constexpr qsizetype pointNumberLength = 3;  ///< characters of the number after the mark

/// The four leading fields of a point or viewpoint line, each as written with
/// the blank that ends it; views into the line, valid while it lives.
struct LeadingFields {
    QStringView name;
    QStringView latitude;
    QStringView longitude;
    QStringView elevation;  ///< empty when no blank follows it
};

/// Whether the line is empty or starts with one of ";", "M", "-", " ", "　", ":".
bool IsIgnoredLine(QStringView line);

/// Splits the four leading fields; nothing when the blank after the name, the
/// latitude or the longitude is missing.
[[nodiscard]] std::optional<LeadingFields> SplitLeadingFields(QStringView line);

/// The point number from the (at most) three characters after the line's
/// first "&"; nothing when they are not an integer 0-999 (blanks around it
/// allowed) or there is no "&".
[[nodiscard]] std::optional<int> PointNumberOf(QStringView line);

/// The viewpoint as the main window's fields take it: latitude cut to 8
/// characters, longitude to 9, elevation and name whole with their blank.
struct ViewpointTexts {
    QString latitude;
    QString longitude;
    QString elevation;
    QString name;
};

struct ViewpointScan {
    enum class Status {
        Read,              ///< the whole file was read
        Unreadable,        ///< the file could not be opened or read
        UnsplittableLine,  ///< a viewpoint line lacks a field blank; reading stopped there
    };
    Status status = Status::Read;
    /// The last viewpoint line read before the end or the failure, if any.
    std::optional<ViewpointTexts> lastViewpoint;
};

/// Reads the viewpoint lines of the file: not ignored and containing "X".
[[nodiscard]] ViewpointScan ScanViewpointLines(const QString& path);

/// What the draw reads out of a point line's fields, before its limits apply.
struct PointFieldValues {
    PackedField latitude;      ///< from characters 1-8 of the latitude field
    PackedField longitude;     ///< from characters 1-9 of the longitude field
    double elevation = 0;      ///< the elevation field (m); 0 when it is empty
    double latitude_deg = 0;   ///< after the packed-angle conversion
    double longitude_deg = 0;  ///< after the packed-angle conversion
};

/// Reads the values of a point line's fields.
PointFieldValues ReadPointFields(const LeadingFields& fields);

/// What the viewpoint pass made of one line.
enum class ViewpointLine {
    None,          ///< not a viewpoint line
    Taken,         ///< now the scan's last viewpoint
    Unsplittable,  ///< lacks a field blank: the pass takes no more lines
    Unread,        ///< a viewpoint line after the pass stopped
};

/// One line as ReadDataFile takes it.
struct DataLineRead {
    std::optional<int> number;               ///< with "&" and a valid number after it
    std::optional<LeadingFields> fields;     ///< with "&" or "X", and the field blanks
    std::optional<PointFieldValues> values;  ///< with a number and the fields
    bool stored = false;                     ///< within the draw's limits, and now in the table
    ViewpointLine viewpoint = ViewpointLine::None;
};

/// Reads one line as ReadDataFile does: a point line into `table`, a
/// viewpoint line into `viewpoints`.
DataLineRead ReadDataLine(QStringView line, PointTable& table, ViewpointScan& viewpoints);

/// What one reading of a data file gives besides the points.
struct DataFileRead {
    LineReadStatus status = LineReadStatus::Read;
    ViewpointScan viewpoints;  ///< as ScanViewpointLines finds them
};

/// Reads the whole input once: every point line into `table` (later lines
/// overwrite earlier ones), calling `onPointStored` with each stored number
/// right after its read fields and decimal coordinates are in the table, and
/// the viewpoint lines as ScanViewpointLines does. A point line is skipped
/// without a valid number, without the field blanks, or with a coordinate or
/// elevation beyond the draw's limits.
[[nodiscard]] DataFileRead ReadDataFile(QIODevice& device, PointTable& table,
                                        const std::function<void(int number)>& onPointStored,
                                        const LineReadProgress& progress = {});
[[nodiscard]] DataFileRead ReadDataFile(const QString& path, PointTable& table,
                                        const std::function<void(int number)>& onPointStored,
                                        const LineReadProgress& progress = {});
