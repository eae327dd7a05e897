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

namespace {

// One transform between the two datums, made once; PROJ's transforms are not for two threads at once.
class DatumShift {
public:
    DatumShift(int fromEpsg, int toEpsg)
    {
        OGRSpatialReference from;
        OGRSpatialReference to;
        from.importFromEPSG(fromEpsg);
        to.importFromEPSG(toEpsg);
        from.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
        to.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
        CPLPushErrorHandler(CPLQuietErrorHandler);
        transform_.reset(OGRCreateCoordinateTransformation(&from, &to));
        CPLPopErrorHandler();
    }

    std::optional<LatitudeLongitude> Move(double latitude_deg, double longitude_deg)
    {
        if (!transform_)
            return std::nullopt;
        const std::lock_guard<std::mutex> lock(use_);
        double x = longitude_deg;
        double y = latitude_deg;
        if (!transform_->Transform(1, &x, &y))
            return std::nullopt;
        return LatitudeLongitude{y, x};
    }

private:
    std::unique_ptr<OGRCoordinateTransformation> transform_;
    std::mutex use_;
};

}  // namespace

std::optional<LatitudeLongitude> TokyoToJgd2011(double latitude_deg, double longitude_deg)
{
    // Without the survey's grid (TKY2JGD, not in Debian's PROJ data) PROJ's best
    // operation is "Tokyo to JGD2000 (1)" + "JGD2000 to JGD2011 (2)": a
    // three-parameter Helmert shift (−146.414, 507.337, 680.507 m) between the
    // Bessel and GRS80 geocentres, good to about 10 m; near Tokyo it moves a
    // point some 460 m north-west.
    static DatumShift shift(tokyoDatumEpsg, jgd2011Epsg);
    return shift.Move(latitude_deg, longitude_deg);
}

std::optional<LatitudeLongitude> Jgd2011ToTokyo(double latitude_deg, double longitude_deg)
{
    static DatumShift shift(jgd2011Epsg, tokyoDatumEpsg);
    return shift.Move(latitude_deg, longitude_deg);
}
