#pragma once
// The skyline as a polygonal landscape that Stellarium loads as it is: a
// folder with landscape.ini, the horizon list, the labels of the target
// points (gazetteer) and a description.
//
// Altitudes are the refracted ones, atan(g) with the draw's divisor R: what
// the eye sees, which is what Stellarium draws.

#include "io/FolderReplace.h"
#include "text/AngleText.h"
#include "visibility/Skyline.h"
#include "visibility/Visibility.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

/// What the horizon list holds where no drawn line covers the azimuth.
enum class HorizonFill {
    Zero,           ///< the horizontal
    SeaHorizonDip,  ///< the sea horizon below the eye, −acos(R′ / (R′ + hV)), and nothing lower anywhere
};

/// Everything one landscape is made from.
struct LandscapeSource {
    QString fileName;       ///< the data file's name, for the texts
    QString viewpointName;  ///< from the file's viewpoint line; may be empty
    ViewpointDegrees viewpoint{};
    HeightParameters heights{};
    const PointTable* table = nullptr;
    std::vector<SkylineSample> skyline;
    /// One per non-empty point in ascending number, or empty for no verdicts.
    std::vector<PointVisibility> verdicts;
    /// The dip by default: with the horizontal Stellarium draws no ground where no line is.
    HorizonFill fill = HorizonFill::SeaHorizonDip;
    QString timeZone;  ///< an IANA name for [location]; empty for none
};

/// One file of the landscape folder: "landscape.ini", "horizon.txt", …
using LandscapeFile = FolderFile;

/// The files of the landscape folder.
std::vector<LandscapeFile> StellariumLandscape(const LandscapeSource& source);

/// A vertex of the horizon list (degrees).
struct HorizonVertex {
    double azimuth_deg = 0;
    double altitude_deg = 0;
};

/// The horizon list of a skyline, as written (to 1e-5 degrees): the whole
/// circle in ascending azimuth with no gap over 0.5°, `fill_deg` where the
/// skyline is undefined, no vertex below `lowest_deg`, and no vertex exactly
/// at 0° or 180° (moved on by 1e-5°), which Stellarium's polygon does not take.
std::vector<HorizonVertex> HorizonList(const std::vector<SkylineSample>& skyline, double fill_deg,
                                       double lowest_deg = -90);

/// The time zone of a landscape whose viewpoint lies within latitude 20–46°
/// and longitude 122–154° (Japan and its seas): Asia/Tokyo; none elsewhere.
std::optional<QString> DefaultTimeZone(const ViewpointDegrees& viewpoint);

/// Whether the system's zone data list `name`, an IANA name such as Asia/Tokyo.
bool IsKnownTimeZone(const QString& name);

/// An angle in Stellarium's form: +35d37'31.0" (tenths of a second, rounded).
QString StellariumAngle(double degrees);
