/*
 * Turns a data file and the typed texts into a finished draw, or into the status that says why
 * there is none. DrawDataFile parses the texts, reads the file into a table and hands both to
 * ComputeDraw, which fills that one table in stages: sights, reference distance, apparent heights,
 * picture. Each stage uses what the one before stored, so their order is fixed. Results that are
 * not finite are emptied between the stages. Failures travel as DrawStatus values, which MessageOf
 * turns into text.
 */
#include "draw/Draw.h"

#include "data/DataFileReader.h"
#include "data/Limits.h"
#include "text/Messages.h"
#include "text/NumericText.h"

#include <cmath>
#include <utility>

namespace {

// Empties an entry whose computed values are not all finite: nothing of it may be stored or drawn.
void DropIfNotFinite(PointRecord& point)
{
    if (std::isfinite(point.distanceKm) && std::isfinite(point.azimuth) && std::isfinite(point.apparentHeight))
        return;
    // PointRecord::isEmpty tests for a distance of 0, so this empties the entry; name, coordinates
    // and elevation keep their values.
    point.distanceKm = point.azimuth = point.apparentHeight = 0;
    point.distanceM = 0;
}

// A limit as the messages name it: in full, never as an exponent.
QString LimitText(double limit, int decimals = 0) { return QString::number(limit, 'f', decimals); }

// Beyond the limits of data/Limits.h, named as the user reads them.
QString ViewpointOutOfRange()
{
    return QStringLiteral("眺望位置の値が範囲外のため計算できません。緯度は -%1～%1、経度は -%2～%2、"
                          "標高は -%3～%3 の値を設定して下さい")
        .arg(LimitText(largestLatitude_deg), LimitText(largestLongitude_deg), LimitText(largestElevation_m));
}

QString TreeHeightOutOfRange()
{
    return QStringLiteral("樹木の高さが範囲外のため計算できません。-%1～%1 の値を設定して下さい")
        .arg(LimitText(largestElevation_m));
}

QString RefractionDivisorOutOfRange()
{
    constexpr int divisorDecimals = 6;  // as many as the smallest divisor has
    // Without the decimals, 1e-6 would print as "0"; with six it reads "0.000001".
    return QStringLiteral("気差係数が範囲外のため計算できません。絶対値が %1 以上の値を設定して下さい")
        .arg(LimitText(smallestRefractionDivisor, divisorDecimals));
}

}  // namespace

std::optional<DrawStatusMessage> MessageOf(DrawStatus status)
{
    switch (status) {
    case DrawStatus::Drawn:
    case DrawStatus::Cancelled:
        return std::nullopt;
    case DrawStatus::NoDataFile:
        return DrawStatusMessage{Messages::noDataFile(), true};
    case DrawStatus::ViewpointMissing:
        return DrawStatusMessage{Messages::missingInput(), true};
    case DrawStatus::DataFileUnreadable:
        return DrawStatusMessage{Messages::dataFileNotOpened(), false};
    case DrawStatus::ZeroRefractionDivisor:
        return DrawStatusMessage{Messages::zeroRefractionDivisor(), false};
    case DrawStatus::ViewpointOutOfRange:
        return DrawStatusMessage{ViewpointOutOfRange(), false};
    case DrawStatus::TreeHeightOutOfRange:
        return DrawStatusMessage{TreeHeightOutOfRange(), false};
    case DrawStatus::RefractionDivisorOutOfRange:
        return DrawStatusMessage{RefractionDivisorOutOfRange(), false};
    }
    return std::nullopt;
}

std::variant<DrawParameters, DrawStatus> ParseDrawParameters(const DrawInputs& texts, int16_t zoomCode)
{
    // Only the viewpoint texts must be numeric. The two options go straight to LeadingNumber, so
    // an empty divisor reads as 0 and is refused below as zero.
    if (!IsNumericText(texts.latitudeText) || !IsNumericText(texts.longitudeText)
        || !IsNumericText(texts.elevationText))
        return DrawStatus::ViewpointMissing;
    DrawParameters parameters;
    parameters.viewpoint = ViewpointToDegrees(texts.latitudeText, texts.longitudeText);
    parameters.viewpointElevation_m = LeadingNumber(texts.elevationText);
    // IsWithin is false for NaN as well, since both comparisons fail, so these checks also keep
    // out values that are not finite.
    if (!IsWithin(parameters.viewpoint.latitude_deg, largestLatitude_deg)
        || !IsWithin(parameters.viewpoint.longitude_deg, largestLongitude_deg)
        || !IsWithin(parameters.viewpointElevation_m, largestElevation_m))
        return DrawStatus::ViewpointOutOfRange;
    parameters.refractionDivisor = LeadingNumber(texts.refractionDivisorText);
    // Zero has its own status, so it is tested before the range: "0" ends here, "0.0000001" ends
    // at the next check, and "-14.7" passes because only the magnitude counts.
    if (parameters.refractionDivisor == 0)
        return DrawStatus::ZeroRefractionDivisor;
    if (!std::isfinite(parameters.refractionDivisor)
        || std::fabs(parameters.refractionDivisor) < smallestRefractionDivisor)
        return DrawStatus::RefractionDivisorOutOfRange;
    parameters.treeHeight_m = LeadingNumber(texts.treeHeightText);
    if (!IsWithin(parameters.treeHeight_m, largestElevation_m))
        return DrawStatus::TreeHeightOutOfRange;
    parameters.zoomCode = zoomCode;
    parameters.texts = texts;
    return parameters;
}

Draw ComputeDraw(PointTable points, const PointNumbers& stored, const DrawParameters& parameters)
{
    // Made with the points: a table made first and then replaced would be a fresh one each time.
    Draw draw{QString(), QString(), parameters, std::move(points), std::nullopt, HeightParameters{}, PanoramaPicture{},
              std::nullopt};
    PointTable& table = draw.points;
    // Within the limits every sight and height is finite; the check after each is the guarantee.
    StoreSights(table, stored, parameters.viewpoint.latitude_deg, parameters.viewpoint.longitude_deg);
    // A distance that is not finite must be gone before ReferenceDistance reads the table.
    for (int number = 0; number < pointTableSize; ++number)
        if (stored.test(size_t(number)))
            DropIfNotFinite(table[number]);

    // 0 stands for no reference distance: the draw's optional then stays empty, while the height
    // parameters still receive the 0.
    const double referenceDistance_km = ReferenceDistance(table);
    if (referenceDistance_km != 0)
        draw.referenceDistance_km = referenceDistance_km;
    draw.heights = {parameters.viewpointElevation_m, referenceDistance_km, parameters.refractionDivisor,
                    parameters.treeHeight_m};
    StoreApparentHeights(table, draw.heights);
    // The heights are new since the first check, so the whole table is tested again before the
    // layout reads it.
    for (int number = 0; number < pointTableSize; ++number)
        DropIfNotFinite(table[number]);

    draw.picture = LayOutPanorama(table, ZoomFactor(parameters.zoomCode));
    return draw;
}

std::variant<Draw, DrawStatus> DrawDataFile(const QString& path, const DrawInputs& texts, int16_t zoomCode,
                                            const ReadProgress& progress)
{
    const std::variant<DrawParameters, DrawStatus> parsed = ParseDrawParameters(texts, zoomCode);
    // A viewpoint problem returns before the file is opened; any other parse failure waits in
    // `parsed`.
    if (const auto* status = std::get_if<DrawStatus>(&parsed); status && IsViewpointProblem(*status))
        return *status;

    PointTable points;
    PointNumbers stored;
    // A number that occurs on several lines sets the same bit again, so it counts once, like its
    // overwritten record.
    const DataFileRead read = ReadDataFile(
        path, points, [&](int number) { stored.set(size_t(number)); }, progress);
    // Tested ahead of the general failure, which would otherwise report a cancelled reading as an
    // unreadable file.
    if (read.status == LineReadStatus::Cancelled)
        return DrawStatus::Cancelled;
    if (read.status != LineReadStatus::Read)
        return DrawStatus::DataFileUnreadable;
    // The options are refused only once the file has been read, as they always were.
    if (const auto* status = std::get_if<DrawStatus>(&parsed))
        return *status;
    // std::get cannot throw here, because every status held in `parsed` has returned by now.
    Draw draw = ComputeDraw(std::move(points), stored, std::get<DrawParameters>(parsed));
    draw.file = path;
    return draw;
}

// Reuse needs exactly the same margin and no terrain; otherwise the verdicts are computed anew on
// each call, and the const draw does not keep them.
std::vector<PointVisibility> VerdictsOf(const Draw& draw, double margin_m, const TerrainSights& terrain)
{
    // The verdicts the draw holds were judged over its lines alone.
    if (terrain.empty() && draw.verdicts && draw.verdicts->margin_m == margin_m)
        return draw.verdicts->points;
    return ComputeVisibility(draw.points, draw.picture.segments, draw.heights, margin_m, terrain);
}
