#include "visibility/EarthCurvature.h"

#include "text/Units.h"

#include <cmath>
#include <numbers>

namespace {

// R = refractionScale_km / (1 − k): twice the earth's radius, over the metres per kilometre of the drop.
constexpr double refractionScale = 2 * earthRadius_km / metresPerKilometre;

}  // namespace

double RefractionDivisorOfCoefficient(double k) { return refractionScale / (1 - k); }

double RefractionCoefficientOfDivisor(double refractionDivisor) { return 1 - refractionScale / refractionDivisor; }

double SeaHorizonDip_deg(double eyeHeight_m, double refractionDivisor)
{
    if (eyeHeight_m <= 0 || refractionDivisor <= 0)
        return 0;
    const double stretchedRadius_km = earthRadius_km / (1 - RefractionCoefficientOfDivisor(refractionDivisor));
    return -std::acos(stretchedRadius_km / (stretchedRadius_km + eyeHeight_m / metresPerKilometre)) * degreesPerRadian;
}
