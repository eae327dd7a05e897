/*
 * Writes skylines and ridge lines as CSV text. Both functions build the rows in one string,
 * starting with the header, and convert it to UTF-8 at the end, so empty input gives the header
 * alone.
 */
#include "export/HorizonCsv.h"

#include "text/NumberText.h"
#include "text/Units.h"

#include <QString>
#include <QStringList>

QByteArray RidgesCsv(const std::vector<RidgeLine>& ridges)
{
    const QString lineEnd = QStringLiteral("\r\n");
    QString csv
        = QStringLiteral("line,azimuth_deg,elevation_deg,distance_m,latitude_deg,longitude_deg,elevation_m") + lineEnd;
    // The line number repeats on each vertex of a ridge, so a reader can regroup the rows. A ridge
    // without vertices leaves a gap in the numbering.
    for (size_t line = 0; line < ridges.size(); ++line)
        for (const TerrainVertex& v : ridges[line].vertices)
            csv += QStringList{QString::number(line),      ShortestForm(v.azimuth_deg),  ShortestForm(v.elevation_deg),
                               ShortestForm(v.distance_m), ShortestForm(v.latitude_deg), ShortestForm(v.longitude_deg),
                               ShortestForm(v.elevation_m)}
                       .join(u',')
                + lineEnd;
    return csv.toUtf8();
}

QByteArray HorizonCsv(const std::vector<SkylineSample>& skyline)
{
    const QString lineEnd = QStringLiteral("\r\n");
    QString csv = QStringLiteral("azimuth_deg,elevation_deg,distance_m,segment") + lineEnd;
    for (const SkylineSample& sample : skyline) {
        // A sample without a top gets no row, so the azimuths in the file can have gaps.
        if (!sample.top)
            continue;
        const SkylineTop& top = *sample.top;
        // Skyline distances are in kilometres and the column in metres: 12.5 becomes 12500. A
        // terrain top has no point numbers, hence the word in place of a pair such as 3-4.
        csv += QStringList{ShortestForm(sample.azimuth_deg), ShortestForm(top.elevation_deg),
                           ShortestForm(top.distance_km * metresPerKilometre),
                           top.terrain ? QStringLiteral("terrain")
                                       : QString::number(top.fromNumber) + u'-' + QString::number(top.toNumber)}
                   .join(u',')
            + lineEnd;
    }
    return csv.toUtf8();
}
