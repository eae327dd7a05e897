// The whole draw computation on arbitrary input. The input is six lines of
// field texts (UTF-8, LF), then the data file's bytes:
//   latitude, longitude, elevation   (Form1 Text1 to Text3)
//   tree height, refraction divisor  (Form2 Text1, Text2)
//   zoom button                      (a digit; its value modulo 4 picks R, 1, 2 or 3)
// A stopped draw must say why. A finished one must leave only
// finite values in the table and in the view, every line of the picture
// clipped near the drawing area, and no label that names a non-finite value.

#include "FuzzSupport.h"

#include "data/Limits.h"
#include "draw/Draw.h"
#include "layout/PictureLayout.h"

#include <cmath>
#include <variant>

namespace {

struct FuzzInput {
    DrawInputs inputs;
    int16_t zoomCode = zoomCodeFull;
    QByteArray file;
};

FuzzInput Split(const QByteArray& bytes)
{
    FuzzInput in;
    QString* const texts[] = {&in.inputs.latitudeText, &in.inputs.longitudeText, &in.inputs.elevationText,
                              &in.inputs.treeHeightText, &in.inputs.refractionDivisorText};
    qsizetype at = 0;
    auto nextLine = [&] {
        const qsizetype end = bytes.indexOf('\n', at);
        const QByteArray line = bytes.mid(at, end < 0 ? -1 : end - at);
        at = end < 0 ? bytes.size() : end + 1;
        return line;
    };
    for (QString* text : texts)
        *text = QString::fromUtf8(nextLine());
    const QByteArray zoom = nextLine();
    const int16_t codes[] = {zoomCodeFull, zoomCodeOne, zoomCodeTwo, zoomCodeThree};
    in.zoomCode = codes[zoom.isEmpty() ? 0 : static_cast<unsigned char>(zoom[0]) % 4];
    in.file = bytes.mid(at);
    return in;
}

bool Finite(TwipPoint p) { return std::isfinite(p.x_twips) && std::isfinite(p.y_twips); }

// Lines are clipped to the drawing area grown by the clip margin. A clipped end
// of a line from far away carries that distance's rounding: a twip of slack.
bool NearTheDrawingArea(TwipPoint p)
{
    const double slack = 1;
    return p.x_twips >= -clipMargin_twips - slack && p.x_twips <= drawingAreaWidth_twips + clipMargin_twips + slack
        && p.y_twips >= -clipMargin_twips - slack && p.y_twips <= drawingAreaHeight_twips + clipMargin_twips + slack;
}

void RequireViewFinite(const PanoramaView& v)
{
    for (double value :
         {v.heightMinimum_m, v.heightMaximum_m, v.heightRange_m, v.centreHeight_m, v.twipsPerMetre,
          v.azimuthMinimum_deg, v.azimuthMaximum_deg, v.azimuthRange_deg, v.centreAzimuth_deg, v.twipsPerDegree,
          v.zoomFactor, v.upperHeightLabel_m, v.lowerHeightLabel_m, v.leftAzimuthLabel_deg, v.rightAzimuthLabel_deg})
        Require(std::isfinite(value), "every value of the view is finite");
}

void RequireTableSound(const PointTable& table)
{
    for (int number = 0; number < pointTableSize; ++number) {
        const PointRecord& p = table[number];
        if (p.isEmpty())
            continue;
        Require(number <= highestFilePointNumber, "no point is stored beyond 999");
        for (double value : {p.latDms, p.latTenths, p.lonDms, p.lonTenths, p.elevation, p.distanceKm, p.azimuth,
                             p.apparentHeight, p.latitude, p.longitude})
            Require(std::isfinite(value), "every value stored for a point is finite");
        for (float value : {p.latText, p.lonText, p.distanceM})
            Require(std::isfinite(value), "every display value stored for a point is finite");
        Require(p.distanceKm > 0, "a stored distance is positive");
        Require(p.azimuth >= 0 && p.azimuth <= 360, "a stored azimuth lies in 0-360");
        Require(IsWithin(p.latitude, largestLatitude_deg) && IsWithin(p.longitude, largestLongitude_deg),
                "a stored point lies on the earth");
    }
}

void RequirePictureSound(const PanoramaPicture& picture, const PointTable& table)
{
    RequireViewFinite(picture.view);
    for (const PlotSegment& segment : picture.segments)
        Require(!table[segment.fromNumber].isEmpty() && !table[segment.toNumber].isEmpty(),
                "a segment joins two stored points");
    for (const PictureElement& element : picture.elements) {
        if (const auto* line = std::get_if<PictureLine>(&element)) {
            Require(Finite(line->from) && Finite(line->to), "a line's ends are finite");
            Require(NearTheDrawingArea(line->from) && NearTheDrawingArea(line->to),
                    "a line is clipped near the drawing area");
        } else {
            const PictureText& text = std::get<PictureText>(element);
            Require(Finite(text.topLeft), "a text's place is finite");
            Require(!text.text.contains(QStringLiteral("NaN")) && !text.text.contains(QStringLiteral("Infinity")),
                    "no label names a non-finite value");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ScratchFile scratch;
    const FuzzInput in = Split(InputBytes(data, size));

    const std::variant<Draw, DrawStatus> result = DrawDataFile(scratch.write(in.file), in.inputs, in.zoomCode);
    const Draw* draw = std::get_if<Draw>(&result);
    if (!draw) {
        const DrawStatus status = std::get<DrawStatus>(result);
        Require(status != DrawStatus::Drawn && status != DrawStatus::NoDataFile && status != DrawStatus::Cancelled,
                "a chosen file and no progress callback: neither missing nor cancelled");
        Require(MessageOf(status).has_value(), "a stopped draw has its message");
        return 0;
    }
    if (draw->referenceDistance_km)
        Require(std::isfinite(*draw->referenceDistance_km) && *draw->referenceDistance_km > 0,
                "the reference distance is finite and positive");
    RequireTableSound(draw->points);
    RequirePictureSound(draw->picture, draw->points);
    return 0;
}
