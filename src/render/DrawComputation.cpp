#include "render/DrawComputation.h"

#include "data/DataFileReader.h"
#include "sight/AngleText.h"
#include "sight/Sight.h"
#include "text/NumericText.h"

DrawResult ComputeDraw(ProgramState& state, const DrawInputs& inputs)
{
    const double zoomFactor = ZoomFactor(state.zoomCode);
    PointTable& table = state.pointTable;
    table.clear();

    DrawResult result;
    auto stop = [&](DrawStatus status) {
        table.clear();
        result.status = status;
        return result;
    };
    if (!state.dataFileOpened)
        return stop(DrawStatus::NoDataFile);
    if (!IsNumericText(inputs.latitudeText) || !IsNumericText(inputs.longitudeText)
        || !IsNumericText(inputs.elevationText))
        return stop(DrawStatus::ViewpointMissing);

    const ViewpointDegrees viewpoint = ViewpointToDegrees(inputs.latitudeText, inputs.longitudeText);
    const double viewpointElevation_m = LeadingNumber(inputs.elevationText);

    const LineReadStatus read = ReadPointLines(state.dataFilePath, table, [&](int number) {
        StoreSight(table[number], viewpoint.latitude_deg, viewpoint.longitude_deg);
    });
    if (read != LineReadStatus::Read)
        return stop(DrawStatus::DataFileUnreadable);

    const double refractionDivisor = LeadingNumber(inputs.refractionDivisorText);
    if (refractionDivisor == 0)
        return stop(DrawStatus::ZeroRefractionDivisor);

    const double referenceDistance_km = ReferenceDistance(table);
    if (referenceDistance_km != 0)
        result.referenceDistance_km = referenceDistance_km;
    StoreApparentHeights(
        table, {viewpointElevation_m, referenceDistance_km, refractionDivisor, LeadingNumber(inputs.treeHeightText)});

    result.picture = LayOutPanorama(table, zoomFactor);
    return result;
}
