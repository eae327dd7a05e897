#pragma once
// The sun and the moon as seen from a viewpoint, through ERFA.
//
// Notation: instants are UTC as ERFA's two-part quasi Julian dates; the
// ephemerides run on TT, and UT1 is taken equal to UTC. Azimuths are
// degrees clockwise from north, 0 to 360; altitudes degrees above the
// horizontal. "True" is without atmospheric refraction, "apparent" with it.

#include "astro/Refraction.h"

#include <QDateTime>

#include <optional>

enum class Body { Sun, Moon };

/// A viewpoint on the earth (geodetic).
struct Site {
    double latitude_deg;   ///< north positive, −90 to 90
    double longitude_deg;  ///< east positive, −180 to 180
    double elevation_m;    ///< above the ellipsoid
};

/// The viewpoint elevations the standard atmosphere is taken for (m): below
/// the Dead Sea shore or above Everest its pressure means nothing.
constexpr double lowestSiteElevation_m = -500;
constexpr double highestSiteElevation_m = 9000;

/// Whether the sun and the moon are computed for a viewpoint at `elevation_m`.
constexpr bool IsSiteElevation(double elevation_m)
{
    return elevation_m >= lowestSiteElevation_m && elevation_m <= highestSiteElevation_m;
}

/// Why a viewpoint beyond those elevations is refused, as the user reads it.
QString SiteElevationRefusal();

/// An instant: UTC as a two-part quasi Julian date (days).
struct UtcInstant {
    double jd1;
    double jd2;
};

/// What ERFA flagged about the instants used, for a warning to the user.
struct TimeWarnings {
    bool utcUncertain = false;        ///< a date outside the leap-second table: UTC − TAI is a guess
    bool ephemerisStretched = false;  ///< outside 1900 to 2100, where the ephemerides lose accuracy
};

/// The UTC instant of a date and time; nothing for one ERFA cannot take.
/// Notes a date outside the leap-second table.
[[nodiscard]] std::optional<UtcInstant> UtcInstantOf(const QDateTime& dateTime, TimeWarnings& warnings);

/// The date and time of an instant, rounded to the second (UTC).
QDateTime DateTimeOf(UtcInstant instant);

/// Where a body is seen, and how large.
struct BodyPlace {
    double azimuth_deg;          ///< 0 to 360
    double altitude_deg;         ///< apparent altitude of the centre
    double trueAltitude_deg;     ///< the same without refraction
    double distance_km;          ///< from the viewpoint
    double semidiameter_arcmin;  ///< of the disc, from that distance
    double illuminatedFraction;  ///< lit part of the disc, 0 to 1 (1 for the sun)
    double hourAngle_rad;        ///< topocentric, westwards from the meridian, without refraction
    double declination_rad;      ///< topocentric, without refraction
};

/// The body's place at an instant, every ERFA quantity taken at that instant.
/// `atmosphere` gives the refraction; ERFA's own is left off.
BodyPlace ObservedPlace(Body body, UtcInstant instant, const Site& site, const Atmosphere& atmosphere,
                        TimeWarnings& warnings);

/// A quicker ObservedPlace for instants within half a day of one reference:
/// precession-nutation is taken at the reference and the earth's orbit is
/// carried on by its velocity, which keeps both bodies within a few
/// arc-seconds of ObservedPlace. The earth's rotation, the viewpoint's
/// motion and the moon are computed at each instant.
class DayEphemeris {
public:
    DayEphemeris(UtcInstant reference, const Site& site, const Atmosphere& atmosphere, TimeWarnings& warnings);

    /// The place `offset_days` after the reference.
    BodyPlace placeAt(Body body, double offset_days) const;

private:
    UtcInstant reference_;
    double tt1_, tt2_;  // TT of the reference
    double earthBarycentric_[2][3];
    double earthHeliocentric_[2][3];
    double cipX_, cipY_, cioLocator_, tioLocator_;
    Site site_;
    Atmosphere atmosphere_;
};
