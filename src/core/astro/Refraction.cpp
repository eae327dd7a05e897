#include "astro/Refraction.h"

#include "text/Units.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Sæmundsson's constants: R in arc-minutes at 1010 hPa and 10 °C.
constexpr double refractionScale_arcmin = 1.02;
constexpr double altitudeTerm_deg2 = 10.3;
constexpr double altitudePole_deg = 5.11;
constexpr double formulaPressure_hPa = 1010;
constexpr double formulaTemperature_K = 283;
constexpr double celsiusZero_K = 273;
// Where h + 10.3/(h + 5.11) is smallest: below it the formula turns back towards its pole.
const double turningAltitude_deg = std::sqrt(altitudeTerm_deg2) - altitudePole_deg;

// The standard atmosphere: a troposphere cooling at 6.5 K/km to 11 km, isothermal above.
constexpr double seaLevelPressure_hPa = 1013.25;
constexpr double seaLevelTemperature_K = 288.15;
constexpr double lapseRate_K_per_m = 0.0065;
constexpr double barometricExponent = 5.25588;  // g·M / (R*·L)
constexpr double tropopause_m = 11000;
constexpr double stratosphereScaleHeight_m = 6341.62;  // R*·T / (g·M) at 216.65 K

double TropospherePressure_hPa(double elevation_m)
{
    return seaLevelPressure_hPa
        * std::pow(1 - lapseRate_K_per_m * elevation_m / seaLevelTemperature_K, barometricExponent);
}

}  // namespace

double StandardPressure_hPa(double elevation_m)
{
    if (elevation_m <= tropopause_m)
        return TropospherePressure_hPa(elevation_m);
    return TropospherePressure_hPa(tropopause_m) * std::exp(-(elevation_m - tropopause_m) / stratosphereScaleHeight_m);
}

double Refraction_deg(double trueAltitude_deg, const Atmosphere& atmosphere)
{
    const double h = std::max(trueAltitude_deg, turningAltitude_deg);
    const double argument_deg = h + altitudeTerm_deg2 / (h + altitudePole_deg);
    const double r_arcmin = refractionScale_arcmin / std::tan(argument_deg * radiansPerDegree);
    const double airFactor = atmosphere.pressure_hPa / formulaPressure_hPa * formulaTemperature_K
        / (celsiusZero_K + atmosphere.temperature_C);
    return r_arcmin * airFactor / minutesPerDegree;
}
