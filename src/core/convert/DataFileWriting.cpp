/*
 * Builds the text of a data file from points and encodes it as Shift-JIS. WriteDataFileText first
 * checks and filters the points, then orders them, then makes sure that their numbers fit, and
 * only after that writes lines, so a failure never leaves partial output. Names go through
 * DataFileName and coordinates through integer tenths of a second. Points and the viewpoint are
 * packed differently because the reader takes the viewpoint's last digit in another way.
 */
#include "convert/DataFileWriting.h"

#include "data/DataFileReader.h"
#include "data/Limits.h"
#include "data/PointTable.h"
#include "sight/Sight.h"
#include "text/NumberText.h"
#include "text/Units.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <cmath>

namespace {

constexpr long long tenthsPerSecond = 10;
constexpr long long tenthsPerMinute = 60 * tenthsPerSecond;
constexpr long long tenthsPerDegree = 60 * tenthsPerMinute;
// The viewpoint reads a tenths digit from this one on as a second more.
constexpr long long firstRaisingTenth = 5;
constexpr int latitudeDegreeDigits = 2;
constexpr int longitudeDegreeDigits = 3;
constexpr double elevationTenthsPerMetre = 10;
constexpr int numbersPerHundred = obstacleGroupSize;

constexpr char16_t replacementCharacter = u'〓';
constexpr char16_t nameBlankReplacement = u'_';
constexpr char16_t unnamed[] = u"無名";
constexpr char16_t unnamedViewpoint[] = u"視点";
// Half-width ASCII to its full-width form.
constexpr char16_t fullWidthOffset = 0xFEE0;

// Other code points of the same characters that the codec writes under its own.
constexpr std::pair<char16_t, char16_t> codecForms[] = {
    {u'\u301C', u'\uFF5E'},  // 〜 wave dash → ～
    {u'\u2212', u'\uFF0D'},  // − minus → －
    {u'\u2016', u'\u2225'},  // ‖ → ∥
    {u'\u2014', u'\u2015'},  // — em dash → ―
    {u'\u00A2', u'\uFFE0'},  // ¢
    {u'\u00A3', u'\uFFE1'},  // £
    {u'\u00AC', u'\uFFE2'},  // ¬
};

QStringEncoder ShiftJisEncoder() { return QStringEncoder("Shift_JIS", QStringEncoder::Flag::Stateless); }

// Whether the reader decodes the character back from what the codec makes of it.
bool ShiftJisHolds(QStringView character)
{
    // Encoding without an error is not enough: a character may come back as a different one, so
    // the decoded text must equal the original.
    QStringEncoder encoder = ShiftJisEncoder();
    const QByteArray bytes = encoder.encode(character);
    if (encoder.hasError())
        return false;
    QStringDecoder decoder("Shift_JIS", QStringDecoder::Flag::Stateless);
    const QString back = decoder.decode(bytes);
    return !decoder.hasError() && back == character;
}

// Tenths of a second, rounded; the caller keeps the value within 0 to 180 degrees.
long long TenthsOf(double degrees) { return std::llround(degrees * double(tenthsPerDegree)); }

QString Padded(long long value, qsizetype digits) { return QString::number(value).rightJustified(digits, u'0'); }

// Splits whole tenths into digits, so rounding has already carried into seconds, minutes and
// degrees and a field never shows 60. For example, 1282512 tenths are 35 degrees, 37 minutes, 31
// seconds and 2 tenths, written 35.37312.
QString PackedText(long long tenths, int degreeDigits)
{
    return QStringLiteral("%1.%2%3%4")
        .arg(Padded(tenths / tenthsPerDegree, degreeDigits), Padded(tenths / tenthsPerMinute % 60, 2),
             Padded(tenths / tenthsPerSecond % 60, 2), QString::number(tenths % tenthsPerSecond));
}

// Writes the digits that read back as the wanted value, not the value's own digits. A tenths digit
// of 0 to 4 needs no change. Just after a whole minute, 0.5″ to 0.7″ become 0.4″, and 0.8″ and
// 0.9″ become 1.0″; this is the only case where the value itself moves, by at most 0.3″.
QString ViewpointText(double degrees, int degreeDigits)
{
    long long tenths = TenthsOf(degrees);
    const long long digit = tenths % tenthsPerSecond;
    if (digit < firstRaisingTenth)
        return PackedText(tenths, degreeDigits);
    // With a second to take away the value survives: 31.7″ is written as 30.7″, which the reader
    // raises to 31.7″.
    if (tenths / tenthsPerSecond % 60 > 0)
        return PackedText(tenths - tenthsPerSecond, degreeDigits);  // read a second higher
    // At a whole minute there is no second lower to write: the nearest of x.4″ and the next second.
    tenths = digit - (firstRaisingTenth - 1) <= tenthsPerSecond - digit ? tenths - digit + firstRaisingTenth - 1
                                                                        : tenths - digit + tenthsPerSecond;
    return PackedText(tenths, degreeDigits);
}

QString ElevationText(double elevation_m)
{
    // Rounded to a tenth of a metre with halves away from zero, so 12.34 is written as 12.3 and
    // -0.25 as -0.3.
    return ShortestForm(std::round(elevation_m * elevationTenthsPerMetre) / elevationTenthsPerMetre);
}

// The full-width space is left out because it may stay inside a name; the others would split the
// name into two fields.
bool IsNameBlank(QChar c) { return c != u'\u3000' && (c.isSpace() || c == fieldBlank); }

// The characters of `text` that Shift-JIS holds, 〓 for each other one and for each control character.
QString HeldText(QStringView text, bool& lostCharacters)
{
    QString held;
    // Whole characters: a surrogate pair is one character Shift-JIS lacks.
    for (qsizetype i = 0; i < text.size();) {
        // A high surrogate at the very end of the text counts as one unit, which keeps the slice
        // within the text.
        const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QStringView character = text.sliced(i, length);
        // A control character is kept as one mark too, never dropped.
        const bool holds = character.front().category() != QChar::Other_Control && ShiftJisHolds(character);
        held += holds ? character : QStringView(&replacementCharacter, 1);
        // The flag is only ever raised, so a caller can pass the same one through several texts.
        lostCharacters |= !holds;
        i += length;
    }
    return held;
}

// A comment line says nothing the reader or the data check would take as a point or a viewpoint.
QString CommentText(QString text)
{
    text.replace(pointMark, QChar(u'＆')).replace(viewpointMark, QChar(u'Ｘ'));
    // The loss is not passed on, since a comment line names no point.
    bool lost = false;
    return HeldText(text, lost);
}

// The index counts from 0 in the input, before filtering or sorting, and is shown from 1, so an
// unnamed point can be found in its source.
QString PointLabel(const SourcePoint& point, qsizetype index)
{
    return point.name.trimmed().isEmpty() ? QStringLiteral("%1 番目の点").arg(QString::number(index + 1))
                                          : QStringLiteral("点「%1」").arg(point.name.trimmed());
}

QString Line(const QString& name, const QString& latitude, const QString& longitude, const QString& elevation,
             const QString& mark)
{
    return QStringList{name, latitude, longitude, elevation, mark}.join(fieldBlank);
}

}  // namespace

// The order of the steps matters. Equivalent characters are exchanged before the Shift-JIS test,
// or they would be lost as 〓; blanks and marks are replaced one for one, and the emptiness test
// comes before the first character is looked at.
MendedName DataFileName(QStringView name)
{
    MendedName mended;
    QString text = name.trimmed().toString();
    while (text.startsWith(u'\u3000'))
        text.remove(0, 1);
    for (QChar& c : text) {
        for (const auto& [other, own] : codecForms)
            if (c == other)
                c = own;
        // The reader splits a line at blanks and looks for the two marks, so none of them may
        // remain in a name. Adding the offset turns & (0x26) into ＆ (0xFF06).
        if (IsNameBlank(c))
            c = nameBlankReplacement;
        else if (c == pointMark || c == viewpointMark)
            c = QChar(char16_t(c.unicode() + fullWidthOffset));
    }
    QString held = HeldText(text, mended.lostCharacters);
    if (held.isEmpty())
        held = QString::fromUtf16(unnamed);
    // The whole name is tested because it begins the line. Only its first character is widened,
    // which is enough for the line to be read.
    if (IsIgnoredLine(held))
        held[0] = QChar(char16_t(held[0].unicode() + fullWidthOffset));
    mended.text = held;
    return mended;
}

QString PackedLatitudeText(double latitude_deg) { return PackedText(TenthsOf(latitude_deg), latitudeDegreeDigits); }
QString PackedLongitudeText(double longitude_deg) { return PackedText(TenthsOf(longitude_deg), longitudeDegreeDigits); }
QString ViewpointLatitudeText(double latitude_deg) { return ViewpointText(latitude_deg, latitudeDegreeDigits); }
QString ViewpointLongitudeText(double longitude_deg) { return ViewpointText(longitude_deg, longitudeDegreeDigits); }

// Returns at the first point that cannot be written, while points without an elevation are merely
// noted.
std::variant<DataFileOutput, ConvertFailure> WriteDataFileText(const std::vector<SourcePoint>& points,
                                                               const DataFileRequest& request)
{
    DataFileOutput output;
    struct Kept {
        const SourcePoint* point;
        Sight sight;
    };
    // Holds pointers into the caller's points, so sorting moves small records and not names; they
    // are valid only while `points` is unchanged.
    std::vector<Kept> kept;
    for (size_t i = 0; i < points.size(); ++i) {
        const SourcePoint& p = points[i];
        // Comes before the distance filter, so a point south or west of 0 degrees fails the
        // conversion even when it lies outside the wanted radius. The negated form also refuses
        // NaN.
        if (!(p.latitude_deg >= 0 && p.latitude_deg <= largestLatitude_deg && p.longitude_deg >= 0
              && p.longitude_deg <= largestLongitude_deg))
            return ConvertFailure{PointLabel(p, qsizetype(i))
                                  + QStringLiteral("の座標（緯度 %1、経度 %2）はデータファイルに書けません。"
                                                   "北緯・東経（0 度以上）の点だけを変換できます")
                                        .arg(ShortestForm(p.latitude_deg), ShortestForm(p.longitude_deg))};
        // Without a viewpoint each sight stays zero, so a sort by azimuth or distance would find
        // all points equal and keep the input order.
        Sight sight{0, 0};
        if (request.viewpoint) {
            const ConvertViewpoint& v = *request.viewpoint;
            sight = ComputeSight(v.latitude_deg, v.longitude_deg, p.latitude_deg, p.longitude_deg);
            // Points beyond the radius are dropped without a note, and before the elevation is
            // looked at, so a far point cannot add a note or fail on its height. A point exactly
            // at the limit stays.
            if (request.within_km && sight.distance_m > *request.within_km * metresPerKilometre)
                continue;
        }
        if (!p.elevation_m) {
            output.notes << PointLabel(p, qsizetype(i)) + QStringLiteral("は標高がないため除きました");
            continue;
        }
        if (!IsWithin(*p.elevation_m, largestElevation_m))
            return ConvertFailure{PointLabel(p, qsizetype(i))
                                  + QStringLiteral("の標高 %1 m は範囲（-%2～%2 m）を超えています")
                                        .arg(ShortestForm(*p.elevation_m), GeneralForm(largestElevation_m))};
        kept.push_back({&p, sight});
    }
    // The sort is stable so that points with equal azimuth or distance keep their input order and
    // the same input gives the same numbers.
    if (request.order == PointOrder::Azimuth)
        std::stable_sort(kept.begin(), kept.end(),
                         [](const Kept& a, const Kept& b) { return a.sight.azimuth_deg < b.sight.azimuth_deg; });
    else if (request.order == PointOrder::Distance)
        std::stable_sort(kept.begin(), kept.end(),
                         [](const Kept& a, const Kept& b) { return a.sight.distance_m < b.sight.distance_m; });

    // Numbers stay within the first number's hundred: past it a target would become an obstacle, or
    // one line of obstacles join the next.
    const int step = request.join ? 1 : 2;
    // Integer division finds the hundred: a first number of 195 gives 199 as the last. Every other
    // number then fits (199 - 195) / 2 + 1 = 3 points, 195, 197 and 199, while joined points fit
    // 5.
    const int lastOfHundred = request.firstNumber / numbersPerHundred * numbersPerHundred + numbersPerHundred - 1;
    const int fitting = (lastOfHundred - request.firstNumber) / step + 1;
    if (qsizetype(kept.size()) > fitting)
        return ConvertFailure{QStringLiteral("点が %1 個ありますが、%2 番から %3 番までに%4番号を振れるのは %5 個です")
                                  .arg(QString::number(kept.size()), Padded(request.firstNumber, pointNumberLength),
                                       Padded(lastOfHundred, pointNumberLength),
                                       request.join ? QStringLiteral("続けて") : QStringLiteral("一つおきに"),
                                       QString::number(fitting))};

    const QString lineEnd = QStringLiteral("\r\n");
    QString text = QStringLiteral("; kzpano-convert で %1 から変換（%2）")
                       .arg(CommentText(request.sourceName), request.date.toString(Qt::ISODate))
        + lineEnd;
    if (request.viewpoint) {
        const ConvertViewpoint& v = *request.viewpoint;
        // The viewpoint's name is mended like a point's, since its line is split into the same
        // fields.
        const MendedName name = DataFileName(v.name.isEmpty() ? QString::fromUtf16(unnamedViewpoint) : v.name);
        text += Line(name.text, ViewpointLatitudeText(v.latitude_deg), ViewpointLongitudeText(v.longitude_deg),
                     ElevationText(v.elevation_m), QString(viewpointMark))
            + lineEnd;
    }
    // Counted over the kept points only, so a point left out makes no gap. The step of 2 keeps
    // neighbours from being consecutive and so from being drawn as one line.
    int number = request.firstNumber;
    for (const Kept& k : kept) {
        const SourcePoint& p = *k.point;
        const MendedName name = DataFileName(p.name);
        if (name.lostCharacters)
            output.notes << QStringLiteral("点「%1」の名前の Shift-JIS にない文字を「〓」にしました: %2")
                                .arg(p.name.trimmed(), name.text);
        // The elevation can be read without a test here because points lacking one were never
        // kept.
        text += Line(name.text, PackedLatitudeText(p.latitude_deg), PackedLongitudeText(p.longitude_deg),
                     ElevationText(*p.elevation_m), QString(pointMark) + Padded(number, pointNumberLength))
            + lineEnd;
        number += step;
        ++output.written;
    }
    // Names and the source name have already been reduced to characters the codec holds, so
    // encoding needs no substitutes for them.
    QStringEncoder encoder = ShiftJisEncoder();
    output.bytes = encoder.encode(text);
    return output;
}
