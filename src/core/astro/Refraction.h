#pragma once
// Atmospheric refraction of a sun or moon seen near the horizon.
//
// Notation: h is the true (airless) altitude of the body's centre, R the
// refraction that raises it to the apparent altitude h + R; degrees unless
// a name says otherwise. P pressure (hPa), T temperature (°C).

/// The air at the viewpoint.
struct Atmosphere {
    double pressure_hPa;   ///< 0 for no refraction
    double temperature_C;  ///< above absolute zero
};

/// Temperature assumed when none is given (°C).
constexpr double defaultTemperature_C = 10;

/// Pressure of the standard atmosphere at an elevation (hPa, above 0 for every finite elevation).
double StandardPressure_hPa(double elevation_m);

/// Refraction by Sæmundsson's formula R = 1.02′ / tan(h + 10.3/(h + 5.11)) ·
/// (P/1010) · (283/(273 + T)), for any true altitude: below the formula's
/// turning point (about −1.8°) it keeps the value there, so h + R never
/// decreases and never meets the formula's pole at −5.11°.
double Refraction_deg(double trueAltitude_deg, const Atmosphere& atmosphere);

/// The apparent altitude of a true one: h + R (degrees).
inline double ApparentAltitude_deg(double trueAltitude_deg, const Atmosphere& atmosphere)
{
    return trueAltitude_deg + Refraction_deg(trueAltitude_deg, atmosphere);
}
