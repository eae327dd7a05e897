#include "data/DataFileReader.h"

#include "data/Limits.h"
#include "text/AngleText.h"
#include "text/NumericText.h"

#include <QFile>
#include <QStringAlgorithms>

#include <algorithm>

namespace {

constexpr QStringView ignoreCharacters = u";M- \u3000:";

// Character counts taken from the latitude and longitude fields.
constexpr qsizetype latitudeTextLength = latitudeDmsLength + 1;
constexpr qsizetype longitudeTextLength = longitudeDmsLength + 1;

// A plain scan: lines are short, and a one-character needle needs no string search.
qsizetype IndexOf(QStringView text, QChar c)
{
    const auto end = std::find(text.begin(), text.end(), c);
    return end == text.end() ? -1 : qsizetype(end - text.begin());
}

QStringView SkipLeadingBlanks(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == fieldBlank)
        ++i;
    return text.mid(i);
}

// The field up to and including the next blank, and what follows it.
std::optional<std::pair<QStringView, QStringView>> TakeField(QStringView text)
{
    const qsizetype blank = IndexOf(text, fieldBlank);
    if (blank < 0)
        return std::nullopt;
    return std::pair{text.left(blank + 1), text.mid(blank + 1)};
}

// Makes `name` a copy of `text`, in its own room when it has enough and no one else holds it.
void SetName(QString& name, QStringView text)
{
    if (QStringView(name) == text)  // a redraw of the same file keeps its names
        return;
    if (!name.isDetached() || name.capacity() < text.size()) {
        name = text.toString();
        return;
    }
    name.resize(text.size());
    std::copy(text.begin(), text.end(), name.begin());
}

// Stores the line's read fields and decimal coordinates; false, leaving the
// record as it was, when they lie beyond the draw's limits.
bool StoreReadPoint(PointRecord& record, const LeadingFields& fields, const PointFieldValues& v)
{
    // Within these the texts as written are finite too: a packed value that is not has no degrees.
    if (!IsWithin(v.latitude_deg, largestLatitude_deg) || !IsWithin(v.longitude_deg, largestLongitude_deg)
        || !IsWithin(v.elevation, largestElevation_m))
        return false;
    record.latDms = v.latitude.dms;
    record.latTenths = v.latitude.tenths;
    record.lonDms = v.longitude.dms;
    record.lonTenths = v.longitude.tenths;
    record.elevation = v.elevation;
    record.latitude = v.latitude_deg;
    record.longitude = v.longitude_deg;
    SetName(record.pointName, fields.name);
    record.latText = float(v.latitude.written);
    record.lonText = float(v.longitude.written);
    return true;
}

// Where a line's first "&" and first "X" stand (−1 for none) and, when it has
// either, its leading fields as SplitLeadingFields cuts them.
struct LineScan {
    qsizetype point = -1;
    qsizetype viewpoint = -1;
    std::optional<LeadingFields> fields;
};

// Qt's own search for one character, many at a time: QStringView::indexOf
// takes the character for a string of one and runs the general string search.
qsizetype FindCharacter(QStringView text, QChar c)
{
    const char16_t* const at = QtPrivate::qustrchr(text, c.unicode());
    return at == text.utf16() + text.size() ? -1 : qsizetype(at - text.utf16());
}

// The marks by that search: a line is short, but a character-by-character
// pass for them and the blanks took the most of its reading.
LineScan ScanLine(QStringView line)
{
    LineScan scan;
    scan.point = FindCharacter(line, pointMark);
    scan.viewpoint = FindCharacter(line, viewpointMark);
    if (scan.point < 0 && scan.viewpoint < 0)
        return scan;
    const char16_t* const text = line.utf16();
    const qsizetype size = line.size();
    qsizetype i = 0;
    // A field is a few characters: a plain scan costs less than a call for each.
    auto take = [&](QStringView& field) {
        const qsizetype blank = IndexOf(line.sliced(i), fieldBlank);
        if (blank < 0)
            return false;
        field = line.sliced(i, blank + 1);
        i += blank + 1;
        return true;
    };
    auto skipBlanks = [&] {
        while (i < size && text[i] == fieldBlank.unicode())
            ++i;
    };
    // Field by field in plain code: written through an array of pointers, the fields were read back
    // before their halves had been stored.
    LeadingFields fields;
    if (!take(fields.name))
        return scan;
    skipBlanks();
    if (!take(fields.latitude))
        return scan;
    skipBlanks();
    if (!take(fields.longitude))
        return scan;
    skipBlanks();
    (void)take(fields.elevation);  // empty when no blank follows it
    scan.fields = fields;
    return scan;
}

// The number from the (at most) three characters after the "&" at `mark`.
std::optional<int> NumberAfterMark(QStringView line, qsizetype mark)
{
    static_assert(pointNumberLength == 3);
    if (const char16_t* const d = line.utf16() + mark + 1;
        line.size() - (mark + 1) >= pointNumberLength && IsAsciiDigit(d[0]) && IsAsciiDigit(d[1]) && IsAsciiDigit(d[2]))
        return (d[0] - u'0') * 100 + (d[1] - u'0') * 10 + (d[2] - u'0');  // the usual "&123"
    QStringView digits = line.mid(mark + 1, pointNumberLength);
    if (!std::all_of(digits.begin(), digits.end(), IsAsciiDigit))
        digits = digits.trimmed();
    if (digits.isEmpty() || !std::all_of(digits.begin(), digits.end(), IsAsciiDigit))
        return std::nullopt;
    int number = 0;
    for (QChar c : digits)
        number = number * 10 + (c.unicode() - u'0');
    return number;
}

// A viewpoint line of the pass: once one cannot be split, the pass takes no more.
ViewpointLine TakeViewpoint(ViewpointScan& scan, const std::optional<LeadingFields>& fields)
{
    if (scan.status != ViewpointScan::Status::Read)
        return ViewpointLine::Unread;
    if (!fields) {
        scan.status = ViewpointScan::Status::UnsplittableLine;
        return ViewpointLine::Unsplittable;
    }
    scan.lastViewpoint = ViewpointTexts{fields->latitude.left(latitudeTextLength).toString(),
                                        fields->longitude.left(longitudeTextLength).toString(),
                                        fields->elevation.toString(), fields->name.toString()};
    return ViewpointLine::Taken;
}

}  // namespace

bool IsIgnoredLine(QStringView line)
{
    if (line.isEmpty())
        return true;
    const QChar first = line.front();
    return std::any_of(ignoreCharacters.begin(), ignoreCharacters.end(), [first](QChar c) { return c == first; });
}

std::optional<LeadingFields> SplitLeadingFields(QStringView line)
{
    const auto name = TakeField(line);
    if (!name)
        return std::nullopt;
    const auto latitude = TakeField(SkipLeadingBlanks(name->second));
    if (!latitude)
        return std::nullopt;
    const auto longitude = TakeField(SkipLeadingBlanks(latitude->second));
    if (!longitude)
        return std::nullopt;
    const auto elevation = TakeField(SkipLeadingBlanks(longitude->second));
    return LeadingFields{name->first, latitude->first, longitude->first, elevation ? elevation->first : QStringView()};
}

std::optional<int> PointNumberOf(QStringView line)
{
    const qsizetype mark = IndexOf(line, pointMark);
    return mark < 0 ? std::nullopt : NumberAfterMark(line, mark);
}

namespace {

// LeadingNumber of an elevation as the data files write it, whole digits and
// the blank that ends the field ("1234 "), without a call; nothing for any other.
std::optional<double> UsualElevation(QStringView field)
{
    constexpr qsizetype mostDigits = 9;  // below 2^32
    const qsizetype digits = field.size() - 1;
    if (digits < 1 || digits > mostDigits || field[digits] != fieldBlank)
        return std::nullopt;
    unsigned value = 0;
    bool notDigit = false;
    for (const QChar c : field.first(digits)) {
        const unsigned digit = unsigned(c.unicode()) - unsigned(u'0');
        notDigit |= digit > 9;
        value = value * 10 + digit;
    }
    return notDigit ? std::nullopt : std::optional(double(value));
}

double Elevation(QStringView field)
{
    const std::optional<double> usual = UsualElevation(field);
    return usual ? *usual : LeadingNumber(field);
}

}  // namespace

PointFieldValues ReadPointFields(const LeadingFields& fields)
{
    // Each part made in its place: a copied part was read back before the halves it was made of had been stored.
    PointFieldValues v{ReadPackedField(fields.latitude, latitudeDmsLength),
                       ReadPackedField(fields.longitude, longitudeDmsLength), Elevation(fields.elevation)};
    v.latitude_deg = DmsToDegrees(v.latitude);
    v.longitude_deg = DmsToDegrees(v.longitude);
    return v;
}

DataLineRead ReadDataLine(QStringView line, PointTable& table, ViewpointScan& viewpoints)
{
    DataLineRead read;
    if (IsIgnoredLine(line))
        return read;
    LineScan scan = ScanLine(line);
    if (scan.point < 0 && scan.viewpoint < 0)
        return read;
    read.fields = scan.fields;
    if (scan.viewpoint >= 0)
        read.viewpoint = TakeViewpoint(viewpoints, read.fields);
    if (scan.point < 0)
        return read;
    read.number = NumberAfterMark(line, scan.point);
    if (read.number && read.fields) {
        read.values = ReadPointFields(*read.fields);
        read.stored = StoreReadPoint(table[*read.number], *read.fields, *read.values);
    }
    return read;
}

namespace {

// ReadDataLine with only what a reading keeps: the number stored, if any.
std::optional<int> StoreDataLine(QStringView line, PointTable& table, ViewpointScan& viewpoints)
{
    if (IsIgnoredLine(line))
        return std::nullopt;
    const LineScan scan = ScanLine(line);
    if (scan.viewpoint >= 0)
        TakeViewpoint(viewpoints, scan.fields);
    if (scan.point < 0 || !scan.fields)
        return std::nullopt;
    const std::optional<int> number = NumberAfterMark(line, scan.point);
    if (!number || !StoreReadPoint(table[*number], *scan.fields, ReadPointFields(*scan.fields)))
        return std::nullopt;
    return number;
}

}  // namespace

DataFileRead ReadDataFile(QIODevice& device, PointTable& table, const std::function<void(int number)>& onPointStored,
                          const LineReadProgress& progress)
{
    DataFileRead result;
    result.status = ForEachShiftJisLine(
        device,
        [&](QStringView line) {
            if (const std::optional<int> stored = StoreDataLine(line, table, result.viewpoints))
                onPointStored(*stored);
        },
        progress);
    if (result.status != LineReadStatus::Read)
        result.viewpoints.status = ViewpointScan::Status::Unreadable;
    return result;
}

DataFileRead ReadDataFile(const QString& path, PointTable& table, const std::function<void(int number)>& onPointStored,
                          const LineReadProgress& progress)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {LineReadStatus::CannotOpen, {ViewpointScan::Status::Unreadable, std::nullopt}};
    return ReadDataFile(file, table, onPointStored, progress);
}

ViewpointScan ScanViewpointLines(const QString& path)
{
    ViewpointScan scan;
    const LineReadStatus read = ForEachShiftJisLine(path, [&](QStringView line) {
        if (!IsIgnoredLine(line) && IndexOf(line, viewpointMark) >= 0)
            TakeViewpoint(scan, SplitLeadingFields(line));
    });
    if (read != LineReadStatus::Read)
        scan.status = ViewpointScan::Status::Unreadable;
    return scan;
}
