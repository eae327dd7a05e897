/*
 * Turns the user's number-and-pixel pairs into solver matches, and a solved camera into CSV, JSON
 * and a one-line caption. ResolveMatches supplies the list the solver works from; the writers
 * afterwards only format what they are handed. Matches and residuals are paired by index, so the
 * CSV and JSON writers need the same match list, in the same order, that the solution was computed
 * from.
 */
#include "camera/OverlayReport.h"

#include "text/NumberText.h"
#include "text/OutputText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QString CsvField(QString text)
{
    // Quotes are doubled before the field is wrapped, so the outer pair stays single: 5" peak
    // becomes "5"" peak".
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\r') && !text.contains(u'\n'))
        return text;
    text.replace(u'"', QStringLiteral("\"\""));
    return u'"' + text + u'"';
}

}  // namespace

std::variant<std::vector<CameraMatch>, int> ResolveMatches(const PointTable& table, const HeightParameters& heights,
                                                           const std::vector<MatchRequest>& requests)
{
    std::vector<CameraMatch> matches;
    for (const MatchRequest& request : requests) {
        // The check comes first because PointDirection indexes the table without testing the
        // number. Returning here discards the matches gathered so far.
        if (!IsDrawnPoint(table, request.number))
            return request.number;
        matches.push_back({request.number, PointDirection(table, request.number, heights), request.pixel});
    }
    return matches;
}

QByteArray OverlayPointsCsv(const OverlayScene& scene, const PointTable& table, const std::vector<CameraMatch>& matches,
                            const CameraSolution& solution)
{
    QString csv = QStringLiteral("number,name,x_px,y_px,in_frame,residual_px\r\n");
    for (const OverlayPoint& point : scene.points) {
        QString residual;
        // Joined by point number, not by position. A point without a match keeps an empty
        // residual; if a number was matched twice, the later match's residual is written.
        for (size_t i = 0; i < matches.size(); ++i)
            if (matches[i].number == point.number)
                residual = ShortestForm(solution.residuals_px[i]);
        // A point without a pixel leaves both coordinate fields empty but keeps their commas, so
        // the columns stay aligned.
        csv += QString::number(point.number) + u',' + CsvField(DataFileText(table[point.number].pointName.trimmed()))
            + u',' + (point.pixel ? ShortestForm(point.pixel->x_px) : QString()) + u','
            + (point.pixel ? ShortestForm(point.pixel->y_px) : QString()) + u',' + (point.inFrame ? u'1' : u'0') + u','
            + residual + QStringLiteral("\r\n");
    }
    return csv.toUtf8();
}

QByteArray CameraJson(const CameraSolution& solution, const ImageSize& image, const std::vector<CameraMatch>& matches)
{
    const CameraPose& c = solution.camera;
    QJsonArray matchArray;
    for (size_t i = 0; i < matches.size(); ++i)
        matchArray.append(QJsonObject{{QStringLiteral("number"), matches[i].number},
                                      {QStringLiteral("x_px"), matches[i].pixel.x_px},
                                      {QStringLiteral("y_px"), matches[i].pixel.y_px},
                                      {QStringLiteral("residual_px"), solution.residuals_px[i]}});
    const QJsonObject camera{{QStringLiteral("yaw_deg"), c.yaw_deg},
                             {QStringLiteral("pitch_deg"), c.pitch_deg},
                             {QStringLiteral("roll_deg"), c.roll_deg},
                             {QStringLiteral("focal_px"), c.focal_px},
                             {QStringLiteral("hfov_deg"), HorizontalFieldOfView_deg(c, image)},
                             {QStringLiteral("vfov_deg"), VerticalFieldOfView_deg(c, image)},
                             {QStringLiteral("k1"), c.k1},
                             {QStringLiteral("rms_px"), solution.rms_px},
                             {QStringLiteral("matches"), matchArray}};
    return QJsonDocument(camera).toJson(QJsonDocument::Indented);
}

QString OverlayCaption(const QString& viewpointName, const QString& latitudeText, const QString& longitudeText,
                       const QString& elevationText, const CameraSolution& solution, const ImageSize& image)
{
    const CameraPose& c = solution.camera;
    const QString place = (viewpointName.isEmpty() ? QString() : viewpointName + u' ') + latitudeText.trimmed() + u' '
        + longitudeText.trimmed() + u' ' + elevationText.trimmed() + QStringLiteral(" m");
    // The arg calls bind to the literal alone, before the place is prepended, so a percent sign in
    // a viewpoint name is not taken for a placeholder. Each call fills the lowest number left, so
    // their order must follow %1 to %7.
    return place
        + QStringLiteral("　方位 %1°　仰角 %2°　回転 %3°　焦点距離 %4 px　画角 %5°×%6°　残差 %7 px")
              .arg(c.yaw_deg, 0, 'f', 2)
              .arg(c.pitch_deg, 0, 'f', 2)
              .arg(c.roll_deg, 0, 'f', 2)
              .arg(c.focal_px, 0, 'f', 0)
              .arg(HorizontalFieldOfView_deg(c, image), 0, 'f', 1)
              .arg(VerticalFieldOfView_deg(c, image), 0, 'f', 1)
              .arg(solution.rms_px, 0, 'f', 2);
}
