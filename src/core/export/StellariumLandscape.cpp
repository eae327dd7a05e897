/*
 * Builds the files of a Stellarium landscape in memory from a computed skyline and the table of
 * surveyed points. StellariumLandscape works out the altitude of the empty horizon and the sorted
 * target list once and hands them to one writer per file, so horizon, labels and descriptions
 * agree. HorizonList turns the skyline samples into vertices in ascending azimuth with no wide gap
 * between them. The ini file and the horizon list are written in Latin-1, so the landscape's name
 * is cut down to ASCII; the gazetteers and descriptions are UTF-8. DefaultTimeZone and
 * IsKnownTimeZone stand apart and serve the choice of the time zone.
 */
#include "export/StellariumLandscape.h"

#include "data/PointNames.h"
#include "text/NumberText.h"
#include "text/NumericText.h"
#include "text/OutputText.h"
#include "text/Units.h"
#include "visibility/Coverage.h"
#include "visibility/EarthCurvature.h"

#include <QStringList>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

namespace {

// The horizon list is written to this many decimals of a degree.
constexpr int listDecimals = 5;
// Ten to the power of listDecimals; change both together, or OnTheList rounds to another grid than
// ListNumber writes.
constexpr double listStepsPerDegree = 1e5;
constexpr double listResolution_deg = 1 / listStepsPerDegree;
// Stellarium joins the vertices by straight lines; they stand no farther apart than this.
constexpr double widestListGap_deg = 0.5;

// Labels stand this far above their point, staggered over a few heights so that neighbours stay apart.
constexpr double labelRise_deg = 1;
// With four steps the rises run 1, 1.5, 2, 2.5 degrees and then start again at 1.
constexpr double labelStagger_deg = 0.5;
constexpr int labelStaggerSteps = 4;

// Where a viewpoint keeps Japan Standard Time: Japan and the seas around it.
constexpr double japanSouth_deg = 20;
constexpr double japanNorth_deg = 46;
constexpr double japanWest_deg = 122;
constexpr double japanEast_deg = 154;
constexpr char16_t japanTimeZone[] = u"Asia/Tokyo";

// Red, green and blue, each from 0 to 1.
constexpr char16_t groundColour[] = u".15,.25,.10";
constexpr char16_t horizonLineColour[] = u".80,.20,.20";

const QString newline = QStringLiteral("\n");

// The nearest value the list can write, so that what is written reads back the same.
double OnTheList(double azimuth_deg) { return std::round(azimuth_deg * listStepsPerDegree) / listStepsPerDegree; }

QString ListNumber(double value) { return QString::number(value, 'f', listDecimals); }

// The ASCII letters, digits and a few marks of a text, for the ini file's name.
QString AsciiPart(const QString& text)
{
    // simplified() trims the ends and joins runs of spaces, which dropped characters can leave
    // behind: "富士 A-1" becomes "A-1".
    QString ascii;
    for (const QChar c : text)
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || IsAsciiDigit(c) || c == u'-' || c == u'_'
            || c == u'.' || c == u' ')
            ascii += c;
    return ascii.simplified();
}

// The data file's name without its folder; empty for standard input.
QString BaseName(const QString& fileName)
{
    // Without a slash lastIndexOf gives -1, and mid(0) keeps the whole name.
    return fileName == u"-" ? QString() : fileName.mid(fileName.lastIndexOf(u'/') + 1);
}

// A file "data/Ridge 2.KZD" gives "kzpano Ridge 2". Standard input, or a name with no ASCII part,
// falls back to the viewpoint's coordinates, so the name is never blank after "kzpano".
QString LandscapeName(const LandscapeSource& source)
{
    QString base = BaseName(source.fileName);
    if (base.endsWith(QStringLiteral(".kzd"), Qt::CaseInsensitive))
        base.chop(4);
    const QString ascii = AsciiPart(base);
    if (!ascii.isEmpty())
        return QStringLiteral("kzpano ") + ascii;
    return QStringLiteral("kzpano %1 %2")
        .arg(QString::number(source.viewpoint.latitude_deg, 'f', 4),
             QString::number(source.viewpoint.longitude_deg, 'f', 4));
}

// An angle as the Japanese texts write it: 35°37′31.0″.
QString JapaneseAngle(double degrees)
{
    // The sign is dropped, since the caller says north or south, east or west in words.
    // StellariumAngle gives +35d37'31.0" here; mid(1) removes the plus before the marks are
    // exchanged.
    QString text = StellariumAngle(std::fabs(degrees)).mid(1);
    text.replace(u'd', u'°').replace(u'\'', u'′').replace(u'"', u'″');
    return text;
}

// One row of the gazetteer and of the Japanese table; verdict is empty when the source has none
// for the point.
struct Target {
    int number;
    QString name;
    double azimuth_deg;
    double elevation_deg;
    std::optional<Verdict> verdict;
};

// The target points in ascending azimuth.
std::vector<Target> TargetsOf(const LandscapeSource& source)
{
    std::vector<Target> targets;
    // The verdicts carry on in step with the non-empty points, in ascending number, and are
    // matched by position alone.
    auto verdict = source.verdicts.begin();
    for (int number = 0; number < pointTableSize; ++number) {
        const PointRecord& p = (*source.table)[number];
        if (p.isEmpty())
            continue;
        std::optional<Verdict> v;
        // Must advance for obstacles too, hence before the target test; if it came after, each
        // target behind a skipped point would get another point's verdict.
        if (verdict != source.verdicts.end())
            v = (verdict++)->verdict;
        if (!IsTargetNumber(number))
            continue;
        QString name = DataFileText(DisplayName(p));
        name.replace(u'|', u'｜');  // the gazetteer's field separator
        targets.push_back({number, name, CanonicalAzimuth_deg(p.azimuth),
                           ElevationAngle_deg(SightSlope(p, number, source.heights)), v});
    }
    // Stable, so that targets at the same azimuth stay in the order of their numbers.
    std::stable_sort(targets.begin(), targets.end(),
                     [](const Target& x, const Target& y) { return x.azimuth_deg < y.azimuth_deg; });
    return targets;
}

// The description line holds only numbers and English text, and the name has passed through
// AsciiPart, so both survive the conversion to Latin-1.
QByteArray Ini(const LandscapeSource& source)
{
    const double k = RefractionCoefficientOfDivisor(source.heights.refractionDivisor);
    const QString description
        = QStringLiteral("Skyline of surveyed points seen from latitude %1, longitude %2, %3 m, computed by kzpano "
                         "with refraction divisor %4 (k = %5) and tree height %6 m.")
              .arg(QString::number(source.viewpoint.latitude_deg, 'f', 6),
                   QString::number(source.viewpoint.longitude_deg, 'f', 6),
                   ShortestForm(source.heights.viewpointElevation_m), ShortestForm(source.heights.refractionDivisor),
                   QString::number(k, 'f', 3), ShortestForm(source.heights.treeHeight_m));
    QStringList lines = {
        QStringLiteral("[landscape]"),
        QStringLiteral("name = ") + LandscapeName(source),
        QStringLiteral("type = polygonal"),
        QStringLiteral("author = kzpano"),
        QStringLiteral("description = ") + description,
        QStringLiteral("polygonal_horizon_list = horizon.txt"),
        QStringLiteral("polygonal_horizon_list_mode = azDeg_altDeg"),
        QStringLiteral("polygonal_angle_rotatez = 0"),
        QStringLiteral("ground_color = ") + QString::fromUtf16(groundColour),
        QStringLiteral("horizon_line_color = ") + QString::fromUtf16(horizonLineColour),
        QString(),
        QStringLiteral("[location]"),
        QStringLiteral("planet = Earth"),
        QStringLiteral("latitude = ") + StellariumAngle(source.viewpoint.latitude_deg),
        QStringLiteral("longitude = ") + StellariumAngle(source.viewpoint.longitude_deg),
        QStringLiteral("altitude = ") + ShortestForm(source.heights.viewpointElevation_m),
    };
    // An empty time zone leaves the key out altogether instead of writing it without a value.
    if (!source.timeZone.isEmpty())
        lines << QStringLiteral("timezone = ") + source.timeZone;
    return (lines.join(newline) + newline).toLatin1();
}

// With the sea horizon as fill, a skyline below it is raised to it. With a fill of zero the bound
// is -90, so lines below 0° keep their altitude.
QByteArray HorizonText(const LandscapeSource& source, double fill_deg)
{
    // Below the sea horizon lies the sea, or land that stands higher: nothing the eye sees is lower.
    const double lowest_deg = source.fill == HorizonFill::SeaHorizonDip ? fill_deg : -90;
    QString text = QStringLiteral("# azimuth altitude (degrees): the skyline of ") + LandscapeName(source) + newline;
    for (const HorizonVertex& v : HorizonList(source.skyline, fill_deg, lowest_deg))
        text += ListNumber(v.azimuth_deg) + u' ' + ListNumber(v.altitude_deg) + newline;
    return text.toLatin1();
}

// Writes five fields per target, parted by bars: azimuth, elevation, label rise, azimuth shift and
// label. The targets must already be sorted by azimuth, as the stagger goes by position in the
// list and only then sets neighbours at different heights.
QByteArray Gazetteer(const std::vector<Target>& targets)
{
    QString text = QStringLiteral("# 方位 | 仰角 | ラベルの高さ | 方位のずれ | 名前") + newline;
    for (size_t i = 0; i < targets.size(); ++i) {
        const Target& t = targets[i];
        // The seventh target has i = 6, and 6 % 4 = 2 gives 1 + 0.5 * 2 = 2 degrees.
        const double rise_deg = labelRise_deg + labelStagger_deg * double(i % labelStaggerSteps);
        QString label = t.name;
        if (t.verdict)
            label += QStringLiteral("（") + VerdictWord(*t.verdict) + QStringLiteral("）");
        text += QStringList{QString::number(t.azimuth_deg, 'f', 4), QString::number(t.elevation_deg, 'f', 4),
                            QString::number(rise_deg, 'f', 1), QStringLiteral("0"), label}
                    .join(QStringLiteral(" | "))
            + newline;
    }
    return text.toUtf8();
}

// Names from the data file are HTML-escaped before they go into the markup; numbers and fixed
// words go in as they are.
QByteArray JapaneseDescription(const LandscapeSource& source, const std::vector<Target>& targets, double fill_deg)
{
    const QString place = DataFileText(PlaceName(source.viewpointName)).toHtmlEscaped();
    const ViewpointDegrees& v = source.viewpoint;
    QString html = QStringLiteral("<h2>%1からの眺望</h2>").arg(place) + newline;
    // All nine values go in through a single arg call, which replaces the markers in one pass. In
    // chained calls, a "%2" inside a file name would be taken for a marker.
    html
        += QStringLiteral("<p>%1 の測点から kzpano が求めたスカイラインです。眺望位置 %2 %3 %4 %5、標高 %6 m。"
                          "気差係数 %7（k = %8）、樹木の高さ %9 m。</p>")
               .arg(source.fileName == u"-" ? QStringLiteral("標準入力")
                                            : DataFileText(BaseName(source.fileName)).toHtmlEscaped(),
                    v.latitude_deg < 0 ? QStringLiteral("南緯") : QStringLiteral("北緯"), JapaneseAngle(v.latitude_deg),
                    v.longitude_deg < 0 ? QStringLiteral("西経") : QStringLiteral("東経"),
                    JapaneseAngle(v.longitude_deg), ShortestForm(source.heights.viewpointElevation_m),
                    ShortestForm(source.heights.refractionDivisor),
                    QString::number(RefractionCoefficientOfDivisor(source.heights.refractionDivisor), 'f', 3),
                    ShortestForm(source.heights.treeHeight_m))
        + newline;
    html += (source.fill == HorizonFill::Zero ? QStringLiteral("<p>線のない方位の地平は 0° です。</p>")
                                              : QStringLiteral("<p>線のない方位と線が海の地平線より低い方位の地平は、"
                                                               "海の地平線の伏角 %1° です。</p>")
                                                    .arg(QString::number(fill_deg, 'f', 3)))
        + newline;
    // The heading depends on whether there are verdicts at all, each row's cell on its own target;
    // the columns line up as long as every non-empty point has a verdict.
    const bool judged = !source.verdicts.empty();
    html += QStringLiteral("<table><tr><th>番号</th><th>名前</th><th>方位</th><th>仰角</th>%1</tr>")
                .arg(judged ? QStringLiteral("<th>見え方</th>") : QString())
        + newline;
    for (const Target& t : targets) {
        html += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3°</td><td>%4°</td>%5</tr>")
                    .arg(QString::number(t.number), t.name.toHtmlEscaped(), QString::number(t.azimuth_deg, 'f', 2),
                         QString::number(t.elevation_deg, 'f', 2),
                         t.verdict ? QStringLiteral("<td>") + VerdictWord(*t.verdict) + QStringLiteral("</td>")
                                   : QString())
            + newline;
    }
    html += QStringLiteral("</table>") + newline;
    return html.toUtf8();
}

// The name needs no escaping here: LandscapeName lets through letters, digits, spaces and a few
// marks, none of them special in HTML.
QByteArray EnglishDescription(const LandscapeSource& source)
{
    return (QStringLiteral("<h2>%1</h2>").arg(LandscapeName(source)) + newline
            + QStringLiteral("<p>The skyline of a list of surveyed points, computed by kzpano. The labels name the "
                             "target points at their azimuth and elevation angle.</p>")
            + newline)
        .toUtf8();
}

}  // namespace

// Works in two passes: the samples are rounded, sorted and freed of duplicates, then wide gaps are
// filled and the list is sorted and freed of duplicates again. Altitudes are held at lowest_deg or
// above. Samples whose rounded azimuth lies outside 0 up to 360 are left out, so azimuths should
// be canonical beforehand.
std::vector<HorizonVertex> HorizonList(const std::vector<SkylineSample>& skyline, double fill_deg, double lowest_deg)
{
    // Canonical first: on the list's resolution, off 0° and 180°, each azimuth once.
    std::vector<HorizonVertex> vertices;
    vertices.reserve(skyline.size());
    auto add = [&](double azimuth_deg, double altitude_deg) {
        // The tests come after rounding, because rounding can itself land on a barred value:
        // 179.999998 becomes 180 and is moved to 180.00001, while 359.999998 becomes 360 and is
        // dropped.
        double a = OnTheList(azimuth_deg);
        if (a == 0 || a == 180)
            a += listResolution_deg;
        if (a >= 0 && a < 360)
            vertices.push_back({a, altitude_deg});
    };
    // A sample with no top has no line in that direction and takes the fill altitude.
    for (const SkylineSample& s : skyline)
        add(s.azimuth_deg, std::max(lowest_deg, s.top ? s.top->elevation_deg : fill_deg));
    // Without samples one vertex at 0.00001 is enough: the gap pass sees a gap of 360° from it to
    // itself and adds 720 more at the same altitude.
    if (vertices.empty())
        add(0, std::max(lowest_deg, fill_deg));
    auto byAzimuth = [](const HorizonVertex& x, const HorizonVertex& y) { return x.azimuth_deg < y.azimuth_deg; };
    std::stable_sort(vertices.begin(), vertices.end(), byAzimuth);
    // unique removes only neighbours, hence the sort before it. It keeps the first of equals, and
    // the stable sort makes that the earlier sample.
    vertices.erase(
        std::unique(vertices.begin(), vertices.end(),
                    [](const HorizonVertex& x, const HorizonVertex& y) { return x.azimuth_deg == y.azimuth_deg; }),
        vertices.end());

    // Then no wide gap, the one across north included: vertices on the straight line Stellarium draws anyway.
    const std::vector<HorizonVertex> given = vertices;
    for (size_t i = 0; i < given.size(); ++i) {
        // from and to refer to the copy, because add() appends to vertices and may move its
        // elements in memory.
        const HorizonVertex& from = given[i];
        const HorizonVertex& to = given[(i + 1) % given.size()];
        // The last vertex is paired with the first, a full turn on: from 359.8 to 0.1 the gap is
        // 0.1 + 360 - 359.8 = 0.3.
        const double gap_deg
            = i + 1 < given.size() ? to.azimuth_deg - from.azimuth_deg : to.azimuth_deg + 360 - from.azimuth_deg;
        if (gap_deg <= widestListGap_deg)
            continue;
        // Pieces a little narrower, so that rounding an inserted vertex or moving it off 180° keeps the gap.
        const int pieces = int(std::ceil(gap_deg / (widestListGap_deg - 2 * listResolution_deg)));
        // From 10° to 11.2° the gap of 1.2 makes three pieces, so vertices go in at 10.4 and 10.8,
        // a third and two thirds of the way between the two altitudes.
        for (int k = 1; k < pieces; ++k) {
            const double f = double(k) / pieces;
            // fmod brings azimuths past north back into range: 360.1 becomes 0.1.
            add(std::fmod(from.azimuth_deg + f * gap_deg, 360.0),
                from.altitude_deg + f * (to.altitude_deg - from.altitude_deg));
        }
    }
    // Inserted vertices were appended at the end, so the list must be sorted again. Where an
    // inserted one meets a given one, the given one comes first and stays.
    std::stable_sort(vertices.begin(), vertices.end(), byAzimuth);
    vertices.erase(
        std::unique(vertices.begin(), vertices.end(),
                    [](const HorizonVertex& x, const HorizonVertex& y) { return x.azimuth_deg == y.azimuth_deg; }),
        vertices.end());
    return vertices;
}

// The borders count as inside. Elsewhere there is no answer, and the caller has to settle the zone
// another way.
std::optional<QString> DefaultTimeZone(const ViewpointDegrees& viewpoint)
{
    if (viewpoint.latitude_deg >= japanSouth_deg && viewpoint.latitude_deg <= japanNorth_deg
        && viewpoint.longitude_deg >= japanWest_deg && viewpoint.longitude_deg <= japanEast_deg)
        return QString::fromUtf16(japanTimeZone);
    return std::nullopt;
}

bool IsKnownTimeZone(const QString& name)
{
    // Not isValid(), which takes any text that reads as a POSIX rule ("Tokyo"); Stellarium asks this too.
    return QTimeZone::isTimeZoneIdAvailable(name.toUtf8());
}

// Writes sign, degrees, minutes and seconds with one decimal: 35.6253 is 1282511 tenths of a
// second, which gives +35d37'31.1".
QString StellariumAngle(double degrees)
{
    constexpr long long tenthsPerDegree = 36000, tenthsPerMinute = 600;
    // Rounds once, in whole tenths of a second, before splitting; rounding the seconds last could
    // write 60.0 instead of carrying into the minutes.
    const long long tenths = std::llround(std::fabs(degrees) * tenthsPerDegree);
    // A tiny negative angle that rounds to zero gets a plus, so "-0d" is never written. The
    // seconds are padded to four characters, as in 05.0.
    return QStringLiteral("%1%2d%3'%4\"")
        .arg(degrees < 0 && tenths != 0 ? QStringLiteral("-") : QStringLiteral("+"),
             QString::number(tenths / tenthsPerDegree),
             QString::number(tenths % tenthsPerDegree / tenthsPerMinute).rightJustified(2, u'0'),
             QString::number(double(tenths % tenthsPerMinute) / 10, 'f', 1).rightJustified(4, u'0'));
}

std::vector<LandscapeFile> StellariumLandscape(const LandscapeSource& source)
{
    // The altitude for directions without a line; both the horizon list and the Japanese
    // description use this one value.
    const double fill_deg = source.fill == HorizonFill::Zero
        ? 0
        : SeaHorizonDip_deg(source.heights.viewpointElevation_m, source.heights.refractionDivisor);
    const std::vector<Target> targets = TargetsOf(source);
    const QByteArray gazetteer = Gazetteer(targets);
    return {
        {QStringLiteral("landscape.ini"), Ini(source)},
        {QStringLiteral("horizon.txt"), HorizonText(source, fill_deg)},
        {QStringLiteral("gazetteer.ja.utf8"), gazetteer},
        // Stellarium falls back to the English files in other languages: the names are the same there.
        {QStringLiteral("gazetteer.en.utf8"), gazetteer},
        {QStringLiteral("description.ja.utf8"), JapaneseDescription(source, targets, fill_deg)},
        {QStringLiteral("description.en.utf8"), EnglishDescription(source)},
    };
}
