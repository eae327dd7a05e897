#include "export/HorizonCsv.h"

#include "text/NumberText.h"
#include "text/Units.h"

#include <QString>
#include <QStringList>

QByteArray HorizonCsv(const std::vector<SkylineSample>& skyline)
{
    const QString lineEnd = QStringLiteral("\r\n");
    QString csv = QStringLiteral("azimuth_deg,elevation_deg,distance_m,segment") + lineEnd;
    for (const SkylineSample& sample : skyline) {
        if (!sample.top)
            continue;
        const SkylineTop& top = *sample.top;
        csv += QStringList{ShortestForm(sample.azimuth_deg), ShortestForm(top.elevation_deg),
                           ShortestForm(top.distance_km * metresPerKilometre),
                           QString::number(top.fromNumber) + u'-' + QString::number(top.toNumber)}
                   .join(u',')
            + lineEnd;
    }
    return csv.toUtf8();
}
