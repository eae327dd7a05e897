/*
 * Checks the coordinates and the elevation of a single line and builds findings with a column and
 * a Japanese message. Columns come from pointer differences, so the fields passed in must be views
 * into that same line. The values arrive already converted, which lets the checks judge both what
 * was written and what was read from it. The Check functions return an empty vector when nothing
 * is wrong, while the Missing functions locate a lacking blank and leave the code to their caller.
 */
#include "lint/FieldChecks.h"

#include "data/Limits.h"
#include "text/AngleText.h"
#include "text/NumberText.h"
#include "text/NumericText.h"
#include "text/Units.h"

#include <cmath>

// The number of degree digits is exact, not a maximum: a latitude written 5.3000 has one digit and
// gets KZ105, while 05.3000 passes.
const CoordinateField latitudeField{u"緯度", 2, largestLatitude_deg, u"DD.MMSSs"};
const CoordinateField longitudeField{u"経度", 3, largestLongitude_deg, u"DDD.MMSSs"};

namespace {

// Heights on this earth (m): its highest summit and its lowest dry land.
constexpr double highestSummit_m = 8849;
constexpr double lowestLand_m = -430;

// Minutes and seconds of a packed angle stay below this.
constexpr double sexagesimalBase = 60;
// Decimals of D.MMSSs: minutes, seconds, tenths.
constexpr qsizetype packedDecimals = 5;

QStringView WithoutBlank(QStringView field) { return field.endsWith(fieldBlank) ? field.chopped(1) : field; }

QStringView SkipBlanks(QStringView text)
{
    while (!text.isEmpty() && text.front() == fieldBlank)
        text = text.mid(1);
    return text;
}

// Whether a field is DD.MMSSs (DDD.MMSSs for a longitude) or shorter in its decimals.
bool HasPackedLayout(QStringView field, qsizetype degreeDigits)
{
    qsizetype i = 0;
    while (i < field.size() && IsAsciiDigit(field[i]))
        ++i;
    if (i != degreeDigits)
        return false;
    if (i == field.size())
        return true;
    // At most five digits may follow the point: 139.44287 passes, 139.442871 fails, and a bare
    // ending point passes with no decimals.
    const QStringView decimals = field.mid(i + 1);
    return field[i] == u'.' && decimals.size() <= packedDecimals
        && std::all_of(decimals.begin(), decimals.end(), IsAsciiDigit);
}

// Decimal degrees as 36°00′12.5″.
QString DmsText(double degrees)
{
    constexpr double tenthsPerDegree = secondsPerDegree * 10;
    // Written as a negation so that NaN takes this branch too. The limit keeps the product below,
    // under 3.6e13 tenths, well inside long long.
    if (!(std::fabs(degrees) < 1e9))
        return GeneralForm(degrees) + u'°';
    // Rounding to whole tenths comes before the split, so a carry reaches the minutes: 59.96″
    // becomes 600 tenths, shown as 1′00.0″ and not as 60.0″. For 36°00′12.5″ the count is 1296125,
    // giving 36 degrees, 2160 % 60 = 0 minutes and 125 tenths.
    const auto tenths = static_cast<long long>(std::llround(std::fabs(degrees) * tenthsPerDegree));
    const long long tenthsPerMinute = 600;
    return QStringLiteral("%1%2°%3′%4.%5″")
        .arg(degrees < 0 ? QStringLiteral("-") : QString(),
             QString::number(tenths / static_cast<long long>(tenthsPerDegree)),
             QString::number(tenths / tenthsPerMinute % 60).rightJustified(2, u'0'),
             QString::number(tenths % tenthsPerMinute / 10).rightJustified(2, u'0'), QString::number(tenths % 10));
}

// Appends up to three findings for one field, in the order layout, minutes and seconds, range, all
// at the field's first column. `swapped` silences the layout finding and adds a question to the
// range finding.
void CheckCoordinate(std::vector<FieldFinding>& findings, QStringView line, const CoordinateReading& c, bool swapped,
                     const QString& consequence)
{
    const qsizetype column = ColumnOf(c.text, line);
    const QStringView name(c.field.name);
    // Messages are made only for a finding: most fields have none.
    const auto written = [&] { return Excerpt(WithoutBlank(c.text)); };
    const bool finite = std::isfinite(c.degrees);
    if (!swapped && !HasPackedLayout(WithoutBlank(c.text), c.field.degreeDigits))
        findings.push_back(
            {column, LintSeverity::Warning, u"KZ105",
             QStringLiteral("%1「%2」は %3 の形（度 %4 桁、小数 %5 桁まで）ではありません。"
                            "文字の位置で読まれるため %6 になります")
                 .arg(name, written(), QString::fromUtf16(c.field.layout), QString::number(c.field.degreeDigits),
                      QString::number(packedDecimals), DmsText(c.degrees))});

    const PackedDmsParts& parts = c.parts;
    const bool minutesOver = parts.minutes >= sexagesimalBase;
    const bool secondsOver = parts.seconds >= sexagesimalBase;
    if (HasSexagesimalFault(parts))
        findings.push_back({column, LintSeverity::Error, u"KZ101",
                            QStringLiteral("%1「%2」の%3が 60 以上です（%4 度 %5 分 %6 秒）。%7 として読まれます")
                                .arg(name, written(),
                                     minutesOver && secondsOver ? QStringLiteral("分と秒")
                                         : minutesOver          ? QStringLiteral("分")
                                                                : QStringLiteral("秒"),
                                     GeneralForm(parts.degrees), GeneralForm(parts.minutes), GeneralForm(parts.seconds),
                                     DmsText(c.degrees))});

    if (!IsWithin(c.degrees, c.field.largest_deg))
        findings.push_back(
            {column, LintSeverity::Error, u"KZ103",
             (finite ? QStringLiteral("%1「%2」は %3° と読まれ、-%4～%4 の範囲外のため、%5")
                           .arg(name, written(), QString::number(c.degrees, 'f', 4), GeneralForm(c.field.largest_deg),
                                consequence)
                     : QStringLiteral("%1「%2」は数として大きすぎるため、%3").arg(name, written(), consequence))
                 + (swapped ? QStringLiteral("。緯度と経度が入れ替わっていませんか") : QString())});
}

}  // namespace

// Exactly 60 is already a fault: 35.6030 splits into 35 degrees, 60 minutes and 30 seconds and is
// reported.
bool HasSexagesimalFault(const PackedDmsParts& parts)
{
    return parts.minutes >= sexagesimalBase || parts.seconds >= sexagesimalBase;
}

QString Excerpt(QStringView text)
{
    constexpr qsizetype longestExcerpt = 40;
    // Controls are left to the output, which shows them by its own rule.
    QString excerpt = text.left(longestExcerpt).toString();
    if (text.size() > longestExcerpt)
        excerpt += u'…';
    return excerpt;
}

std::vector<FieldFinding> CheckCoordinates(QStringView line, const CoordinateReading& latitude,
                                           const CoordinateReading& longitude, const QString& consequence)
{
    // A longitude in the latitude field reads beyond ±90 but within ±180, and the other way round;
    // then that is the one thing to say about their layout.
    const bool looksSwapped = !IsWithin(latitude.degrees, latitudeField.largest_deg)
        && IsWithin(latitude.degrees, longitudeField.largest_deg)
        && IsWithin(longitude.degrees, latitudeField.largest_deg);
    std::vector<FieldFinding> findings;
    // Latitude 139.7 with longitude 35.7 looks swapped: 139.7 is beyond 90 but within 180, and
    // 35.7 is within 90. The question about the swap then appears on the latitude's KZ103 alone,
    // since the longitude is in range.
    CheckCoordinate(findings, line, latitude, looksSwapped, consequence);
    CheckCoordinate(findings, line, longitude, looksSwapped, consequence);
    return findings;
}

// Gives one finding at most. The draw's limit is tested first, so an elevation beyond it is not
// also compared with the summit or the lowest land. Those two bounds themselves pass: 8849 and
// -430 give nothing, 8850 and -431 get KZ110.
std::vector<FieldFinding> CheckElevationValue(qsizetype column, double elevation_m, const QString& consequence)
{
    if (!IsWithin(elevation_m, largestElevation_m))
        return {{column, LintSeverity::Error, u"KZ111",
                 QStringLiteral("標高 %1 m は描画の範囲（-%2～%2 m）を超えるため、%3")
                     .arg(GeneralForm(elevation_m), GeneralForm(largestElevation_m), consequence)}};
    if (elevation_m > highestSummit_m)
        return {{column, LintSeverity::Warning, u"KZ110",
                 QStringLiteral("標高 %1 m は %2 m（最も高い山）を超えています。フィートで書かれていませんか")
                     .arg(GeneralForm(elevation_m), GeneralForm(highestSummit_m))}};
    if (elevation_m < lowestLand_m)
        return {{column, LintSeverity::Warning, u"KZ110",
                 QStringLiteral("標高 %1 m は %2 m（最も低い陸地）より低くなっています")
                     .arg(GeneralForm(elevation_m), GeneralForm(lowestLand_m))}};
    return {};
}

std::vector<FieldFinding> CheckPointElevation(QStringView line, const LeadingFields& fields, double elevation_m,
                                              const QString& consequence)
{
    std::vector<FieldFinding> findings;
    qsizetype column;
    if (fields.elevation.isEmpty()) {
        FieldFinding missing = MissingElevationBlank(line, fields);
        column = missing.column;
        missing.severity = LintSeverity::Warning;
        missing.code = u"KZ106";
        // The phrase so far ends in がない, and this clause joins onto it to make one sentence.
        missing.message += QStringLiteral("ため、標高は 0 m として読まれます");
        findings.push_back(missing);
    } else {
        column = ColumnOf(fields.elevation, line);
        // Both tests are needed: a plain 0 is numeric and rightly 0 m, and a text that still
        // yields a nonzero leading number is not read as 0 m.
        if (!IsNumericText(fields.elevation) && LeadingNumber(fields.elevation) == 0)
            findings.push_back({column, LintSeverity::Warning, u"KZ106",
                                QStringLiteral("標高「%1」が数として読めないため、0 m として読まれます")
                                    .arg(Excerpt(WithoutBlank(fields.elevation)))});
    }
    for (FieldFinding& f : CheckElevationValue(column, elevation_m, consequence))
        findings.push_back(std::move(f));
    return findings;
}

// Stops at the first of name, latitude and longitude that is absent or has no blank after it. In
// "A001 36.1 139.1&001" the longitude runs to the end of the line without one, so the column is
// 11. The empty braces make the code null instead of the struct's default, so a caller must set it
// before use.
FieldFinding MissingFieldBlank(QStringView line)
{
    // The walk of SplitLeadingFields, told where it stops.
    QStringView rest = line;
    for (const char16_t* name : {u"名前", u"緯度", u"経度"}) {
        const QString field = QString::fromUtf16(name);
        if (rest.isEmpty())
            return {line.size() + 1, {}, {}, field + QStringLiteral("がない")};
        const qsizetype blank = rest.indexOf(fieldBlank);
        if (blank < 0)
            return {ColumnOf(rest, line),
                    {},
                    {},
                    field + QStringLiteral("「%1」の後に区切りの半角空白がない").arg(Excerpt(rest))};
        rest = SkipBlanks(rest.mid(blank + 1));
    }
    return {line.size() + 1, {}, {}, {}};  // the line splits
}

FieldFinding MissingElevationBlank(QStringView line, const LeadingFields& fields)
{
    const QStringView rest = SkipBlanks(line.mid(ColumnOf(fields.longitude, line) - 1 + fields.longitude.size()));
    // The empty test comes first because front() needs a character. A mark found here means the
    // elevation was left out; other text is an elevation that runs on without its blank.
    if (rest.isEmpty() || rest.front() == pointMark || rest.front() == viewpointMark)
        return {ColumnOf(rest, line), {}, {}, QStringLiteral("標高がない")};
    return {ColumnOf(rest, line), {}, {}, QStringLiteral("標高「%1」の後に区切りの半角空白がない").arg(Excerpt(rest))};
}
