#include "terrain/Datum.h"

#include <cpl_error.h>
#include <gdal.h>
#include <ogr_spatialref.h>

#include <memory>
#include <mutex>

namespace {

constexpr int tokyoDatumEpsg = 4301;
constexpr int jgd2011Epsg = 6668;

}  // namespace

std::optional<LatitudeLongitude> TokyoToJgd2011(double latitude_deg, double longitude_deg)
{
    // Without the survey's grid (TKY2JGD, not in Debian's PROJ data) PROJ's best
    // operation is "Tokyo to JGD2000 (1)" + "JGD2000 to JGD2011 (2)": a
    // three-parameter Helmert shift (−146.414, 507.337, 680.507 m) between the
    // Bessel and GRS80 geocentres, good to about 10 m; near Tokyo it moves a
    // point some 460 m north-west.
    static std::once_flag once;
    static std::unique_ptr<OGRCoordinateTransformation> transform;
    static std::mutex use;
    std::call_once(once, [] {
        OGRSpatialReference tokyo;
        OGRSpatialReference jgd2011;
        tokyo.importFromEPSG(tokyoDatumEpsg);
        jgd2011.importFromEPSG(jgd2011Epsg);
        tokyo.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
        jgd2011.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
        CPLPushErrorHandler(CPLQuietErrorHandler);
        transform.reset(OGRCreateCoordinateTransformation(&tokyo, &jgd2011));
        CPLPopErrorHandler();
    });
    if (!transform)
        return std::nullopt;
    const std::lock_guard<std::mutex> lock(use);
    double x = longitude_deg;
    double y = latitude_deg;
    if (!transform->Transform(1, &x, &y))
        return std::nullopt;
    return LatitudeLongitude{y, x};
}
