/*
 * Turns the bytes of one survey DEM XML file into a tile of elevations, or into a failure that
 * carries the user's message. One pass over the XML collects corners, grid limits, order, start
 * cell and the raw cell list as text. The header is judged only after that pass, so the elements
 * may come in whatever order, and the grid is allocated only once its size has been checked. The
 * cell list is then cut into lines that fill the tile from the start cell onward. Cells no line
 * reaches stay NaN.
 */
#include "terrain/DemXml.h"

#include "terrain/TerrainMessages.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

#include <cmath>
#include <limits>
#include <optional>

namespace {

// The tiles the survey issues hold under a million cells (DEM10: 1125 × 750);
// this is room for any of them and refuses a header that asks for gigabytes.
constexpr qint64 largestTileCells = 25'000'000;

// The one order the survey writes.
const QString surveyOrder = QStringLiteral("+x-y");

// The kind the survey gives a sea cell, whose value is 0 m whatever it says.
const QString seaLevelKind = QStringLiteral("海水面");

// The value the survey writes for a cell without an elevation.
constexpr double noElevationValue = -9999;

// Two numbers of a "first second" text, and whether the text held them.
template <typename Number> struct Two {
    Number first{};
    Number second{};
    bool given = false;
};

Two<double> TwoNumbers(QStringView text)
{
    // Runs of spaces count as one separator, so "35  139" gives two parts, while a third number
    // makes the whole text count as not given.
    const QList<QStringView> parts = text.trimmed().split(u' ', Qt::SkipEmptyParts);
    if (parts.size() != 2)
        return {};
    bool ok1 = false;
    bool ok2 = false;
    const double a = parts[0].toDouble(&ok1);
    const double b = parts[1].toDouble(&ok2);
    if (!ok1 || !ok2 || !std::isfinite(a) || !std::isfinite(b))
        return {};
    return {a, b, true};
}

Two<qint64> TwoIntegers(QStringView text)
{
    const QList<QStringView> parts = text.trimmed().split(u' ', Qt::SkipEmptyParts);
    if (parts.size() != 2)
        return {};
    bool ok1 = false;
    bool ok2 = false;
    const qint64 a = parts[0].toLongLong(&ok1);
    const qint64 b = parts[1].toLongLong(&ok2);
    if (!ok1 || !ok2)
        return {};
    return {a, b, true};
}

}  // namespace

bool IsDemXmlName(const QString& fileName)
{
    // Matches the bare file name, not a path: the pattern is anchored at FG-GML-. It is static so
    // that it is compiled once for the many names of a folder.
    static const QRegularExpression name(QStringLiteral("^FG-GML-.*-DEM(5A|5B|5C|10A|10B)-.*\\.xml$"),
                                         QRegularExpression::CaseInsensitiveOption);
    return name.match(fileName).hasMatch();
}

std::variant<DemTile, TerrainFailure> ReadDemXml(const QByteArray& bytes, const QString& name)
{
    Two<double> lower;
    Two<double> upper;
    Two<qint64> low;
    Two<qint64> high;
    // Without a startPoint element the cells begin at "0 0", hence `given` is true from the
    // outset, unlike for the other pairs.
    Two<qint64> start{0, 0, true};
    QString order = surveyOrder;
    QString tuples;
    bool sawDem = false;
    bool sawTuples = false;

    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        // The local name has no prefix, so gml:lowerCorner arrives here as lowerCorner whatever
        // prefix the file binds.
        const QStringView local = xml.name();
        if (local == u"DEM") {
            sawDem = true;
        } else if (local == u"lowerCorner") {
            lower = TwoNumbers(xml.readElementText());
        } else if (local == u"upperCorner") {
            upper = TwoNumbers(xml.readElementText());
        } else if (local == u"low") {
            low = TwoIntegers(xml.readElementText());
        } else if (local == u"high") {
            high = TwoIntegers(xml.readElementText());
        } else if (local == u"sequenceRule") {
            // An element without the attribute leaves an empty order, which is refused below; a
            // file without the element keeps the survey's order.
            order = xml.attributes().value(QStringLiteral("order")).toString();
        } else if (local == u"startPoint") {
            start = TwoIntegers(xml.readElementText());
            if (!start.given)
                return TerrainFailure{TerrainMessages::notDem(name)};
        } else if (local == u"tupleList") {
            tuples = xml.readElementText();
            // A list broken off in mid-text must not count as read.
            sawTuples = !xml.hasError();
        }
    }
    if (xml.hasError()) {
        // Only a document that had already shown its DEM element is reported as cut short; one
        // that ends sooner might be anything.
        if (xml.error() == QXmlStreamReader::PrematureEndOfDocumentError && sawDem)
            return TerrainFailure{TerrainMessages::demCutShort(name)};
        return TerrainFailure{TerrainMessages::notDem(name)};
    }
    if (!sawDem || !lower.given || !upper.given || !low.given || !high.given || !sawTuples)
        return TerrainFailure{TerrainMessages::notDem(name)};
    if (order != surveyOrder)
        return TerrainFailure{TerrainMessages::demUnsupportedOrder(name, order)};

    // Now the grid is columns × rows ≥ 1 × 1 and fits in memory, the corners span it.
    const qint64 columns = high.first - low.first + 1;
    // Both ends are inclusive: low "0 0" and high "1124 749" make 1125 columns and 750 rows.
    const qint64 rows = high.second - low.second + 1;
    // Each side is bounded before the product is formed, so the multiplication cannot overflow 64
    // bits.
    if (columns < 1 || rows < 1 || columns > largestTileCells || rows > largestTileCells
        || columns * rows > largestTileCells)
        return TerrainFailure{TerrainMessages::notDem(name)};
    DemTile tile;
    tile.south_deg = lower.first;
    tile.west_deg = lower.second;
    tile.north_deg = upper.first;
    tile.east_deg = upper.second;
    if (!(tile.north_deg > tile.south_deg && tile.east_deg > tile.west_deg) || tile.south_deg < -90
        || tile.north_deg > 90 || tile.west_deg < -180 || tile.east_deg > 360)
        return TerrainFailure{TerrainMessages::notDem(name)};
    tile.columns = int(columns);
    tile.rows = int(rows);
    tile.elevations_m.assign(size_t(columns * rows), std::numeric_limits<float>::quiet_NaN());

    // With 1125 columns, low "0 0" and start "10 2", the first listed cell is 2 × 1125 + 10 =
    // 2260.
    qint64 index = (start.second - low.second) * columns + (start.first - low.first);
    // An index equal to the cell count is let through: the loop then doesn't run and the tile is
    // all no data.
    if (index < 0 || index > columns * rows)
        return TerrainFailure{TerrainMessages::notDem(name)};
    const QStringView all(tuples);
    qsizetype from = 0;
    // Lines beyond the last cell are ignored, and a list that ends early leaves the remaining
    // cells NaN.
    while (from < all.size() && index < columns * rows) {
        qsizetype to = all.indexOf(u'\n', from);
        if (to < 0)
            to = all.size();
        const QStringView line = all.mid(from, to - from).trimmed();
        from = to + 1;
        if (line.isEmpty())
            continue;
        const qsizetype comma = line.indexOf(u',');
        if (comma < 0)
            return TerrainFailure{TerrainMessages::notDem(name)};
        const QStringView kind = line.left(comma).trimmed();
        bool ok = false;
        const double value = line.mid(comma + 1).trimmed().toDouble(&ok);
        if (!ok)
            return TerrainFailure{TerrainMessages::notDem(name)};
        float& cell = tile.elevations_m[size_t(index)];
        // The sea's number is replaced by 0, but it must still have parsed as a number above.
        if (kind == seaLevelKind)
            cell = 0;
        else if (value != noElevationValue && std::abs(value) <= std::numeric_limits<float>::max())
            cell = float(value);  // a number no float holds is no elevation either: no data
        // A cell without an elevation takes its place in the grid too; skipping it would shift
        // those after it.
        ++index;
    }
    return tile;
}
