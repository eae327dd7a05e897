#include "data/DataFileReader.h"

#include "data/Limits.h"
#include "text/AngleText.h"
#include "text/NumericText.h"
#include "text/Sse2.h"

#include <QFile>
#include <QStringAlgorithms>

#include <algorithm>
#include <bit>
#include <cstdint>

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

// Sets `scan.fields` to the four leading fields, each up to and including its
// blank, the blanks after it skipped: `blankFrom(i)` is the first blank at or
// after i (−1 for none), `nonBlankFrom(i)` the first other character (the
// line's size for none). Written where the caller keeps them: a copy was read
// back before the halves of each field had been stored.
template <typename BlankFrom, typename NonBlankFrom>
void CutFields(QStringView line, LineScan& scan, const BlankFrom& blankFrom, const NonBlankFrom& nonBlankFrom)
{
    LeadingFields& fields = scan.fields.emplace();
    qsizetype i = 0;
    auto take = [&](QStringView& field) {
        const qsizetype blank = blankFrom(i);
        if (blank < 0)
            return false;
        field = line.sliced(i, blank + 1 - i);
        i = nonBlankFrom(blank + 1);
        return true;
    };
    // Field by field in plain code: written through an array of pointers, the fields were read back
    // before their halves had been stored.
    if (!take(fields.name) || !take(fields.latitude) || !take(fields.longitude)) {
        scan.fields.reset();
        return;
    }
    (void)take(fields.elevation);  // empty when no blank follows it
}

// The marks by Qt's search and the blanks by a plain one, for any line.
void ScanBySearch(QStringView line, LineScan& scan)
{
    scan.point = FindCharacter(line, pointMark);
    scan.viewpoint = FindCharacter(line, viewpointMark);
    if (scan.point < 0 && scan.viewpoint < 0)
        return;
    const char16_t* const text = line.utf16();
    const qsizetype size = line.size();
    CutFields(
        line, scan,
        [&](qsizetype from) {
            const qsizetype blank = IndexOf(line.sliced(from), fieldBlank);
            return blank < 0 ? -1 : from + blank;
        },
        [&](qsizetype from) {
            while (from < size && text[from] == fieldBlank.unicode())
                ++from;
            return from;
        });
}

#if KZPANO_SSE2

// Where a line has its blanks and marks, as bit masks, bit i for character i,
// sixteen characters a step: the line's three searches, and the blank searches
// of its fields, were most of its reading.
struct LineMasks {
    std::uint64_t blanks = 0;
    std::uint64_t points = 0;
    std::uint64_t viewpoints = 0;
};

constexpr qsizetype charactersPerStep = 16;
// Every bit of a line within one mask, and every shift of one below 64.
constexpr qsizetype longestMaskedLine = 63;

LineMasks MasksOf(const char16_t* text, qsizetype size)
{
    const __m128i blank = _mm_set1_epi16(short(fieldBlank.unicode()));
    const __m128i point = _mm_set1_epi16(short(pointMark.unicode()));
    const __m128i viewpoint = _mm_set1_epi16(short(viewpointMark.unicode()));
    LineMasks masks;
    auto add = [&](qsizetype at) {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at + charactersPerStep / 2));
        // A compared character is all ones or all zeros: packed to bytes, each gives one bit.
        auto where = [&](__m128i c) {
            const int bits = _mm_movemask_epi8(_mm_packs_epi16(_mm_cmpeq_epi16(low, c), _mm_cmpeq_epi16(high, c)));
            return std::uint64_t(unsigned(bits)) << at;
        };
        masks.blanks |= where(blank);
        masks.points |= where(point);
        masks.viewpoints |= where(viewpoint);
    };
    for (qsizetype at = 0; at + charactersPerStep <= size; at += charactersPerStep)
        add(at);
    add(size - charactersPerStep);  // the last characters, some again: a bit set twice stays set
    return masks;
}

qsizetype LowestBit(std::uint64_t mask) { return std::countr_zero(mask); }

// Fills `scan`, which the caller made empty, for `line`.
void ScanLine(QStringView line, LineScan& scan)
{
    const qsizetype size = line.size();
    if (size < charactersPerStep || size > longestMaskedLine) {
        ScanBySearch(line, scan);
        return;
    }
    const LineMasks masks = MasksOf(line.utf16(), size);
    scan.point = masks.points ? LowestBit(masks.points) : -1;
    scan.viewpoint = masks.viewpoints ? LowestBit(masks.viewpoints) : -1;
    if (scan.point < 0 && scan.viewpoint < 0)
        return;
    const std::uint64_t blanks = masks.blanks;
    const std::uint64_t others = ~blanks & ((std::uint64_t{1} << size) - 1);
    CutFields(
        line, scan,
        [&](qsizetype from) {
            const std::uint64_t ahead = blanks >> from;
            return ahead ? from + LowestBit(ahead) : -1;
        },
        [&](qsizetype from) {
            const std::uint64_t ahead = others >> from;
            return ahead ? from + LowestBit(ahead) : size;
        });
}

#else

void ScanLine(QStringView line, LineScan& scan) { ScanBySearch(line, scan); }

#endif

// Stands for no number where a line's reading passes one on: an optional
// number, stored in two parts and read back whole, stalled every line.
constexpr int noNumber = -1;

// The number from the (at most) three characters after the "&" at `mark`; noNumber for none.
int NumberAfterMark(QStringView line, qsizetype mark)
{
    static_assert(pointNumberLength == 3);
    if (const char16_t* const d = line.utf16() + mark + 1;
        line.size() - (mark + 1) >= pointNumberLength && IsAsciiDigit(d[0]) && IsAsciiDigit(d[1]) && IsAsciiDigit(d[2]))
        return (d[0] - u'0') * 100 + (d[1] - u'0') * 10 + (d[2] - u'0');  // the usual "&123"
    QStringView digits = line.mid(mark + 1, pointNumberLength);
    if (!std::all_of(digits.begin(), digits.end(), IsAsciiDigit))
        digits = digits.trimmed();
    if (digits.isEmpty() || !std::all_of(digits.begin(), digits.end(), IsAsciiDigit))
        return noNumber;
    int number = 0;
    for (QChar c : digits)
        number = number * 10 + (c.unicode() - u'0');
    return number;
}

std::optional<int> OptionalNumber(int number) { return number == noNumber ? std::nullopt : std::optional(number); }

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
    return mark < 0 ? std::nullopt : OptionalNumber(NumberAfterMark(line, mark));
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
    LineScan scan;
    ScanLine(line, scan);
    if (scan.point < 0 && scan.viewpoint < 0)
        return read;
    read.fields = scan.fields;
    if (scan.viewpoint >= 0)
        read.viewpoint = TakeViewpoint(viewpoints, read.fields);
    if (scan.point < 0)
        return read;
    read.number = OptionalNumber(NumberAfterMark(line, scan.point));
    if (read.number && read.fields) {
        read.values = ReadPointFields(*read.fields);
        read.stored = StoreReadPoint(table[*read.number], *read.fields, *read.values);
    }
    return read;
}

namespace {

// ReadDataLine with only what a reading keeps: the number stored, noNumber for none.
int StoreDataLine(QStringView line, PointTable& table, ViewpointScan& viewpoints)
{
    if (IsIgnoredLine(line))
        return noNumber;
    LineScan scan;
    ScanLine(line, scan);
    if (scan.viewpoint >= 0)
        TakeViewpoint(viewpoints, scan.fields);
    if (scan.point < 0 || !scan.fields)
        return noNumber;
    const int number = NumberAfterMark(line, scan.point);
    if (number == noNumber || !StoreReadPoint(table[number], *scan.fields, ReadPointFields(*scan.fields)))
        return noNumber;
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
            if (const int stored = StoreDataLine(line, table, result.viewpoints); stored != noNumber)
                onPointStored(stored);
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
