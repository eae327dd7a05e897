#include "command/TableCommand.h"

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
                   "[--visibility [--margin M]]"),
    QStringLiteral("Prints the table a draw computes from FILE (\"-\": standard input) as CSV (UTF-8, CR LF);\n"
                   "the reference distance goes to standard error. With --visibility, each point's verdict\n"
                   "(visible, marginal, hidden, uncovered, beyond_horizon) and its occluder follow.\n\n")
        + DrawOptionsHelp() + VisibilityOptionsHelp()
        + QStringLiteral("  --help                    show this help\n"
                         "  --version                 show the version\n"),
};

namespace {

    const QString header = QStringLiteral("number,kind,name,latitude_deg,longitude_deg,elevation_m,distance_m,azimuth_"
                                          "deg,apparent_height_m,plot_x,plot_y");
    const QString visibilityHeader
        = QStringLiteral(",elevation_angle_deg,verdict,occluder,occluder_distance_m,clearance_m,"
                         "clearance_deg,verdict_k010,verdict_k013,verdict_k017");

    // The verdict's columns; the occluder's are empty when no segment counts.
    QStringList VisibilityColumns(const PointVisibility& v)
    {
        QStringList columns = {Shortest(v.elevationAngle_deg), VerdictCode(v.verdict)};
        if (const std::optional<Occluder>& o = v.occluder)
            columns << QString::number(o->fromNumber) + u'-' + QString::number(o->toNumber)
                    << Shortest(o->distance_km * metresPerKilometre) << Shortest(o->clearance_m)
                    << Shortest(o->clearance_deg);
        else
            columns << QString() << QString() << QString() << QString();
        for (Verdict k : v.verdictsByCoefficient)
            columns << VerdictCode(k);
        return columns;
    }

    // `verdicts` holds one entry per non-empty point in ascending number, or none at all.
    QString TableCsv(const PointTable& table, const std::vector<PointVisibility>& verdicts)
    {
        const QString lineEnd = QString::fromUtf16(csvLineEnd);
        QString csv = header + (verdicts.empty() ? QString() : visibilityHeader) + lineEnd;
        auto verdict = verdicts.begin();
        for (int number = 0; number < pointTableSize; ++number) {
            const PointRecord& p = table[number];
            if (p.isEmpty())
                continue;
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
            if (verdict != verdicts.end())
                csv += u',' + VisibilityColumns(*verdict++).join(u',');
            csv += lineEnd;
        }
        return csv;
    }

}  // namespace

int RunTableCommand(const QStringList& arguments, Streams& streams)
{
    const auto call
        = BeginRun(tableProgram, arguments, DrawOptionSpecs() + VisibilityOptionSpecs(), FileArguments::One, streams);
    if (const int* ended = std::get_if<int>(&call))
        return *ended;
    const ParsedArguments& given = std::get<ParsedArguments>(call);

    const auto options = DrawOptionsOf(given);
    if (const auto* failure = std::get_if<Failure>(&options))
        return Fail(tableProgram, streams, *failure);
    const auto margin = VisibilityMarginOf(given);
    if (const auto* failure = std::get_if<Failure>(&margin))
        return Fail(tableProgram, streams, *failure);
    const auto loaded = LoadDraw(given.positional.front(), std::get<DrawOptions>(options), streams);
    if (const auto* failure = std::get_if<Failure>(&loaded))
        return Fail(tableProgram, streams, *failure);
    const Draw& draw = std::get<Draw>(loaded);

    std::vector<PointVisibility> verdicts;
    if (const std::optional<double> margin_m = std::get<std::optional<double>>(margin))
        verdicts = VerdictsOf(draw, *margin_m);
    if (const std::optional<Failure> failure
        = WriteOutput(QStringLiteral("-"), TableCsv(draw.points, verdicts).toUtf8(), streams))
        return Fail(tableProgram, streams, *failure);
    const QString referenceLine = QStringLiteral("reference distance: ")
        + Shortest(draw.referenceDistance_km.value_or(0)) + QStringLiteral(" km\n");
    streams.err.write(referenceLine.toUtf8());
    return exitSuccess;
}

}  // namespace Command
