/*
 * Prints one CSV row for each non-empty point of a draw, with columns for verdicts and terrain
 * elevations when they are asked for. RunTableCommand loads the draw, gets elevations and sight
 * lines from the terrain if one is given, and lets VerdictsOf judge the points with those sight
 * lines. TableCsv then joins everything into one text, where an empty vector stands for columns
 * that were not asked for. The table goes to standard output in one piece, and only after that
 * does the reference distance go to standard error, which keeps the CSV free of other lines.
 */
#include "command/TableCommand.h"

#include "command/TerrainOptions.h"
#include "command/VisibilityOptions.h"
#include "data/PointNames.h"
#include "text/OutputText.h"
#include "text/Units.h"
#include "visibility/Visibility.h"

#include <QIODevice>

namespace Command {

const Program tableProgram{
    QStringLiteral("kzpano-table"),
    QStringLiteral("kzpano-table FILE [--viewpoint LAT LON ELEV] [--tree-height T] [--refraction R] [--zoom CODE] "
                   "[--visibility [--margin M]] [--terrain PATH]..."),
    QStringLiteral("Prints the table a draw computes from FILE (\"-\": standard input) as CSV (UTF-8, CR LF);\n"
                   "the reference distance goes to standard error. With --visibility, each point's verdict\n"
                   "(visible, marginal, hidden, uncovered, beyond_horizon) and its occluder follow. With\n"
                   "--terrain, the model's elevation at each point (terrain_elevation_m) comes last, and the\n"
                   "verdict takes the terrain as an occluder too.\n\n")
        + DrawOptionsHelp() + VisibilityOptionsHelp() + TerrainOptionsHelp()
        + QStringLiteral("  --help                    show this help\n"
                         "  --version                 show the version\n"),
};

namespace {

    // These 11 names have to stay in the order in which TableCsv fills its row.
    const QString header = QStringLiteral("number,kind,name,latitude_deg,longitude_deg,elevation_m,distance_m,azimuth_"
                                          "deg,apparent_height_m,plot_x,plot_y");
    // Starts with a comma because it is appended to the header above. Its nine names match the
    // fields of VisibilityColumns: two for the point, four for the occluder, and the last three
    // for the verdicts by coefficient.
    const QString visibilityHeader
        = QStringLiteral(",elevation_angle_deg,verdict,occluder,occluder_distance_m,clearance_m,"
                         "clearance_deg,verdict_k010,verdict_k013,verdict_k017");

    // The verdict's columns; the occluder's are empty when no segment counts.
    QStringList VisibilityColumns(const PointVisibility& v)
    {
        QStringList columns = {Shortest(v.elevationAngle_deg), VerdictCode(v.verdict)};
        // An occluder other than the terrain is named by the numbers at the two ends of its
        // segment, so one from point 3 to point 4 reads "3-4". Without an occluder four empty
        // fields are added, which keeps the verdicts by coefficient under their own headings.
        if (const std::optional<Occluder>& o = v.occluder)
            columns << (o->terrain ? QStringLiteral("terrain")
                                   : QString::number(o->fromNumber) + u'-' + QString::number(o->toNumber))
                    << Shortest(o->distance_km * metresPerKilometre) << Shortest(o->clearance_m)
                    << Shortest(o->clearance_deg);
        else
            columns << QString() << QString() << QString() << QString();
        // The order of verdictsByCoefficient has to be that of the last three names in
        // visibilityHeader.
        for (Verdict k : v.verdictsByCoefficient)
            columns << VerdictCode(k);
        return columns;
    }

    // `verdicts` holds one entry per non-empty point in ascending number, or none at all;
    // `terrainElevations` one per point number, or none without a terrain.
    QString TableCsv(const PointTable& table, const std::vector<PointVisibility>& verdicts,
                     const std::vector<std::optional<double>>& terrainElevations)
    {
        const QString lineEnd = QString::fromUtf16(csvLineEnd);
        // The terrain column is added to the header by the same test as to the rows below, so both
        // have the same width.
        QString csv = header + (verdicts.empty() ? QString() : visibilityHeader)
            + (terrainElevations.empty() ? QString() : QStringLiteral(",terrain_elevation_m")) + lineEnd;
        // Moves on only when a row is written, while terrainElevations is indexed by the point's
        // number. If only points 0, 2 and 5 are in use, their verdicts are entries 0, 1 and 2, but
        // their elevations are entries 0, 2 and 5.
        auto verdict = verdicts.begin();
        for (int number = 0; number < pointTableSize; ++number) {
            const PointRecord& p = table[number];
            // Skipping here must agree with the points that VerdictsOf leaves out, or later rows
            // would get the verdict of another point.
            if (p.isEmpty())
                continue;
            // The name is the only free text in the row, so it alone passes through CsvField.
            // Distances are held in kilometres and printed in metres: 1.5 becomes 1500.
            const QStringList row = {
                QString::number(number),
                IsTargetNumber(number) ? QStringLiteral("target") : QStringLiteral("obstacle"),
                CsvField(DataFileText(DisplayName(p))),
                Shortest(p.latitude),
                Shortest(p.longitude),
                Shortest(p.elevation),
                Shortest(p.distanceKm * metresPerKilometre),
                Shortest(p.azimuth),
                Shortest(p.apparentHeight),
                QString::number(p.plotX),
                QString::number(p.plotY),
            };
            csv += row.join(u',');
            // The iterator is at its end from the start when there are no verdicts, so the row
            // then gets no extra fields.
            if (verdict != verdicts.end())
                csv += u',' + VisibilityColumns(*verdict++).join(u',');
            if (!terrainElevations.empty()) {
                // Where the terrain has no elevation for the point, the field is left empty but
                // its comma is still written.
                const std::optional<double>& e = terrainElevations[size_t(number)];
                csv += u',' + (e ? Shortest(*e) : QString());
            }
            csv += lineEnd;
        }
        return csv;
    }

}  // namespace

// Returns the exit code of the process. Any failure ends the run before the table is written, so
// an error does not leave half a table behind it, apart from a failed write itself.
int RunTableCommand(const QStringList& arguments, Streams& streams)
{
    const auto call
        = BeginRun(tableProgram, arguments, DrawOptionRules() + VisibilityOptionRules() + TerrainOptionRules(),
                 FileArguments::One, streams);
    if (const int* ended = std::get_if<int>(&call))
        return *ended;
    const ParsedArguments& given = std::get<ParsedArguments>(call);

    const auto options = DrawOptionsOf(given);
    if (const auto* failure = std::get_if<Failure>(&options))
        return Fail(tableProgram, streams, *failure);
    // Has a value only with --visibility, and is the switch for both the sight lines and the
    // verdicts below.
    const auto margin = VisibilityMarginOf(given);
    if (const auto* failure = std::get_if<Failure>(&margin))
        return Fail(tableProgram, streams, *failure);
    const auto loaded = LoadDraw(given.positional.front(), std::get<DrawOptions>(options), streams);
    if (const auto* failure = std::get_if<Failure>(&loaded))
        return Fail(tableProgram, streams, *failure);
    const Draw& draw = std::get<Draw>(loaded);
    // Looked at only after the file has been loaded, so when both are wrong, the file is what gets
    // reported.
    const auto terrainOptions = TerrainOptionsOf(given);
    if (const auto* failure = std::get_if<Failure>(&terrainOptions))
        return Fail(tableProgram, streams, *failure);

    const std::optional<double> margin_m = std::get<std::optional<double>>(margin);
    // Both stay empty without --terrain, which drops the elevation column and gives VerdictsOf no
    // terrain to count.
    std::vector<std::optional<double>> terrainElevations;
    std::vector<std::optional<TerrainSightLine>> terrainSights;
    if (const auto& terrainGiven = std::get<std::optional<TerrainOptions>>(terrainOptions)) {
        auto opened = OpenTerrain(*terrainGiven, draw, tableProgram, streams);
        if (const auto* failure = std::get_if<Failure>(&opened))
            return Fail(tableProgram, streams, *failure);
        Terrain& terrain = std::get<Terrain>(opened);
        terrainElevations = TerrainElevations(terrain, draw.points);
        // The elevations are printed for any terrain, but the sight lines serve the verdicts
        // alone, so they are computed only when those are wanted.
        if (margin_m) {
            auto sights = TerrainSightLines(terrain, draw.points, draw.heights, streams);
            if (const auto* failure = std::get_if<Failure>(&sights))
                return Fail(tableProgram, streams, *failure);
            // The variant is not const so that the vector is really moved out and not copied.
            terrainSights = std::move(std::get<std::vector<std::optional<TerrainSightLine>>>(sights));
        }
    }
    // Left empty without --visibility, and TableCsv then leaves out the verdict columns.
    std::vector<PointVisibility> verdicts;
    if (margin_m)
        verdicts = VerdictsOf(draw, *margin_m, terrainSights);
    // The rows are complete in memory before the first byte goes out. If writing fails, the run
    // ends here and no reference distance is printed.
    if (const std::optional<Failure> failure = WriteOutput(
            QStringLiteral("-"), TableCsv(draw.points, verdicts, terrainElevations).toUtf8(), streams))
        return Fail(tableProgram, streams, *failure);
    // A draw without a reference distance is shown as 0 km, so the line is there after each
    // written table.
    const QString referenceLine = QStringLiteral("reference distance: ")
        + Shortest(draw.referenceDistance_km.value_or(0)) + QStringLiteral(" km\n");
    streams.err.write(referenceLine.toUtf8());
    return exitSuccess;
}

}  // namespace Command
