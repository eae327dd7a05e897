#include "data/DataFileReader.h"

#include "sight/AngleText.h"
#include "text/NumericText.h"

#include <algorithm>

namespace {

constexpr QChar fieldBlank = u' ';
constexpr QStringView ignoreCharacters = u";M- \u3000:";
constexpr QChar pointMark = u'&';
constexpr QChar viewpointMark = u'X';
constexpr qsizetype pointNumberLength = 3;

// Character counts taken from the latitude and longitude fields.
constexpr qsizetype latitudeDmsLength = 7;
constexpr qsizetype latitudeTextLength = 8;
constexpr qsizetype longitudeDmsLength = 8;
constexpr qsizetype longitudeTextLength = 9;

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

void StoreReadPoint(PointRecord& record, const LeadingFields& fields)
{
    const QStringView latitude = fields.latitude;
    const QStringView longitude = fields.longitude;
    record.latDms = LeadingNumber(latitude.left(latitudeDmsLength));
    record.latTenths = LeadingNumber(latitude.mid(latitudeDmsLength, 1));
    record.lonDms = LeadingNumber(longitude.left(longitudeDmsLength));
    record.lonTenths = LeadingNumber(longitude.mid(longitudeDmsLength, 1));
    record.elevation = LeadingNumber(fields.elevation);
    record.latitude = DmsToDegrees(record.latDms, record.latTenths);
    record.longitude = DmsToDegrees(record.lonDms, record.lonTenths);
    if (record.pointName != fields.name)  // a redraw of the same file keeps its names
        record.pointName = fields.name.toString();
    record.latText = float(LeadingNumber(latitude.left(latitudeTextLength)));
    record.lonText = float(LeadingNumber(longitude.left(longitudeTextLength)));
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
    if (mark < 0)
        return std::nullopt;
    const QStringView digits = line.mid(mark + 1, pointNumberLength).trimmed();
    if (digits.isEmpty())
        return std::nullopt;
    int number = 0;
    for (QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        number = number * 10 + (c.unicode() - u'0');
    }
    return number;
}

LineReadStatus ReadPointLines(const QString& path, PointTable& table,
                              const std::function<void(int number)>& onPointStored)
{
    return ForEachShiftJisLine(path, [&](const QString& line) {
        if (IsIgnoredLine(line))
            return;
        const std::optional<int> number = PointNumberOf(line);  // nothing without an "&" too
        const std::optional<LeadingFields> fields = SplitLeadingFields(line);
        if (!number || !fields)
            return;
        StoreReadPoint(table[*number], *fields);
        onPointStored(*number);
    });
}

ViewpointScan ScanViewpointLines(const QString& path)
{
    ViewpointScan scan;
    const LineReadStatus read = ForEachShiftJisLine(path, [&](const QString& line) {
        if (scan.status != ViewpointScan::Status::Read)
            return;  // the pass ended at a broken viewpoint line
        if (IsIgnoredLine(line) || IndexOf(line, viewpointMark) < 0)
            return;
        const std::optional<LeadingFields> fields = SplitLeadingFields(line);
        if (!fields) {
            scan.status = ViewpointScan::Status::UnsplittableLine;
            return;
        }
        scan.lastViewpoint = ViewpointTexts{fields->latitude.left(latitudeTextLength).toString(),
                                            fields->longitude.left(longitudeTextLength).toString(),
                                            fields->elevation.toString(), fields->name.toString()};
    });
    if (read != LineReadStatus::Read)
        scan.status = ViewpointScan::Status::Unreadable;
    return scan;
}
