/*
 * Checks the computed places of the sun and moon against independent calculations and known
 * events. InstantOf turns ISO text into the UtcInstant that the other calls take, and Observed
 * sends a direction through ERFA to an azimuth and altitude. With these, ObservedPlace is compared
 * with a moon direction built by vectors, and its lit fraction with the dates of the phases.
 * DayEphemeris is then held against ObservedPlace hour by hour. The remaining tests cover the
 * warnings for far dates and the conversion between Qt's dates and ERFA's two-part Julian dates.
 */
#include "astro/BodyPlace.h"

#include <erfa.h>
#include <erfam.h>

#include <QTimeZone>

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double arcsecond_deg = 1.0 / 3600;
constexpr double degreesPerRadian = ERFA_DR2D;

// NAOJ's point for Tokyo (the former Tokyo Observatory at Azabu), at sea level.
const Site tokyo{35 + 39 / 60.0 + 27.7 / 3600, 139 + 44 / 60.0 + 29.27 / 3600, 0};
// Zero pressure switches refraction off, to match the ERFA calls in these tests, which are given
// zero pressure as well.
const Atmosphere noAir{0, 10};

// Uses EXPECT because ASSERT needs a function that returns void; after a failure the caller goes
// on with a default instant.
UtcInstant InstantOf(const char* isoDateTime)
{
    TimeWarnings warnings;
    const std::optional<UtcInstant> instant
        = UtcInstantOf(QDateTime::fromString(QString::fromLatin1(isoDateTime), Qt::ISODate), warnings);
    EXPECT_TRUE(instant) << isoDateTime;
    return instant.value_or(UtcInstant{});
}

// Observed azimuth and altitude (degrees, no refraction) of an ICRS direction without parallax.
std::pair<double, double> Observed(const double direction[3], UtcInstant instant, const Site& site)
{
    // eraC2s takes a pointer to modifiable values, so the constant direction is copied.
    double p[3] = {direction[0], direction[1], direction[2]};
    double ra, dec, aob, zob, hob, dob, rob, eo;
    eraC2s(p, &ra, &dec);
    // eraC2s may return a negative right ascension, which eraAnp brings into 0 to 2π. The zeros
    // after dec stand for no proper motion, parallax or radial velocity: the caller's direction
    // must already start at the right point.
    eraAtco13(eraAnp(ra), dec, 0, 0, 0, 0, instant.jd1, instant.jd2, 0, site.longitude_deg / degreesPerRadian,
              site.latitude_deg / degreesPerRadian, site.elevation_m, 0, 0, 0, 10, 0, 0.55, &aob, &zob, &hob, &dob,
              &rob, &eo);
    // ERFA gives the distance from the zenith, so an altitude of 30° arrives as 60°.
    return {aob * degreesPerRadian, 90 - zob * degreesPerRadian};
}

// Builds the vector from the viewpoint to the moon and compares its direction and length with
// ObservedPlace. A second check derives the parallax from the view from the earth's centre.
TEST(ObservedPlace, TheMoonsParallaxGivesTheDirectTopocentricDirection)
{
    for (const char* at : {"2006-10-07T08:14:46Z", "2006-10-07T15:00:00Z", "2006-10-07T20:24:06Z"}) {
        const UtcInstant instant = InstantOf(at);
        double tai1, tai2, tt1, tt2;
        eraUtctai(instant.jd1, instant.jd2, &tai1, &tai2);
        eraTaitt(tai1, tai2, &tt1, &tt2);
        double heliocentric[2][3], earth[2][3], geocentric[2][3];
        // The ephemerides run on terrestrial time, hence the steps from UTC through TAI to TT
        // above.
        eraEpv00(tt1, tt2, heliocentric, earth);
        eraMoon98(tt1, tt2, geocentric);
        eraASTROM astrom;
        double eo;
        eraApco13(instant.jd1, instant.jd2, 0, tokyo.longitude_deg / degreesPerRadian,
                  tokyo.latitude_deg / degreesPerRadian, tokyo.elevation_m, 0, 0, 0, 10, 0, 0.55, &astrom, &eo);
        // From the viewpoint to where the moon was when its light left.
        double fromViewpoint[3];
        // The earth's barycentric position plus the moon's geocentric one gives the moon from the
        // barycentre; astrom.eb is the observer from the same origin. All are in astronomical
        // units.
        for (int k = 0; k < 3; ++k)
            fromViewpoint[k] = earth[0][k] + geocentric[0][k] - astrom.eb[k];
        // ERFA_DC is the speed of light in au per day. At 0.00257 au the light takes about
        // 0.0000148 days, or 1.3 seconds.
        const double lightTime_days = eraPm(fromViewpoint) / ERFA_DC;
        // Index 1 holds velocities in au per day, so this moves the moon back to where it was that
        // long ago.
        for (int k = 0; k < 3; ++k)
            fromViewpoint[k] -= (earth[1][k] + geocentric[1][k]) * lightTime_days;

        TimeWarnings warnings;
        const BodyPlace place = ObservedPlace(Body::Moon, instant, tokyo, noAir, warnings);
        const auto [azimuth_deg, altitude_deg] = Observed(fromViewpoint, instant, tokyo);
        EXPECT_NEAR(place.altitude_deg, altitude_deg, 0.05 * arcsecond_deg) << at;
        // A step in azimuth covers less sky the higher the body stands, so the cosine of the
        // altitude turns it into a true angle; the remainder guards the jump at 360°.
        EXPECT_NEAR(std::remainder(place.azimuth_deg - azimuth_deg, 360) * std::cos(altitude_deg / degreesPerRadian), 0,
                    0.05 * arcsecond_deg)
            << at;
        EXPECT_NEAR(place.distance_km, eraPm(fromViewpoint) * ERFA_DAU / 1000, 0.01) << at;

        // Seen from the earth's centre the moon stands higher by its parallax in altitude.
        const double geocentricDistance_km = eraPm(geocentric[0]) * ERFA_DAU / 1000;
        const double meanEarthRadius_km = 6371;
        // For a moon on the horizon at 384400 km this gives asin(6371 / 384400), about 0.95°.
        const double parallax_deg
            = std::asin(meanEarthRadius_km / geocentricDistance_km * std::cos(place.altitude_deg / degreesPerRadian))
            * degreesPerRadian;
        // The wider tolerance of 0.02° allows for treating the earth as a sphere of mean radius.
        EXPECT_NEAR(Observed(geocentric[0], instant, tokyo).second - place.altitude_deg, parallax_deg, 0.02) << at;
    }
}

// One DayEphemeris is made per reference instant and asked for both bodies at 25 hourly offsets,
// from 12 hours before to 12 hours after. ObservedPlace computed afresh for each instant is the
// measure.
TEST(DayEphemeris, StaysWithinArcSecondsOfTheFullComputationForHalfADay)
{
    const Site takao{35 + 37 / 60.0 + 31.0 / 3600, 139 + 14 / 60.0 + 37.0 / 3600, 599};
    const Atmosphere air{StandardPressure_hPa(takao.elevation_m), 10};
    for (const char* reference : {"2026-12-21T03:00:00Z", "2026-06-21T03:00:00Z", "2006-10-07T03:00:00Z"}) {
        const UtcInstant noon = InstantOf(reference);
        TimeWarnings warnings;
        const DayEphemeris day(noon, takao, air, warnings);
        for (Body body : {Body::Sun, Body::Moon}) {
            for (int hour = -12; hour <= 12; ++hour) {
                const double offset_days = hour / 24.0;
                const BodyPlace quick = day.placeAt(body, offset_days);
                // Offsets are in days, so 6 hours adds 0.25. Adding to the second part of the date
                // leaves the first unchanged.
                const BodyPlace full = ObservedPlace(body, {noon.jd1, noon.jd2 + offset_days}, takao, air, warnings);
                const std::string where
                    = std::string(reference) + (body == Body::Sun ? " sun " : " moon ") + std::to_string(hour) + " h";
                EXPECT_NEAR(quick.altitude_deg, full.altitude_deg, 0.5 * arcsecond_deg) << where;
                EXPECT_NEAR(std::remainder(quick.azimuth_deg - full.azimuth_deg, 360)
                                * std::cos(full.altitude_deg / degreesPerRadian),
                            0, 0.5 * arcsecond_deg)
                    << where;
                EXPECT_NEAR(quick.semidiameter_arcmin, full.semidiameter_arcmin, 0.001) << where;
                EXPECT_NEAR(quick.illuminatedFraction, full.illuminatedFraction, 1e-5) << where;
            }
        }
    }
}

// Both bounds are inclusive, so a full moon may reach exactly 1.
struct PhaseCase {
    const char* noon;  // local noon in Tokyo of the day of the phase
    const char* phase;
    double leastFraction, greatestFraction;
};

TEST(ObservedPlace, TheMoonsLitFractionFollowsItsPhases)
{
    // The days of the phases in September and October 2006 as NAOJ's rise-and-set
    // notes list them; the fraction moves by at most 0.06 in the half day either side.
    for (const PhaseCase& c : {PhaseCase{"2006-09-22T12:00:00+09:00", "new", 0, 0.01},
                               PhaseCase{"2006-09-30T12:00:00+09:00", "first quarter", 0.43, 0.57},
                               PhaseCase{"2006-10-07T12:00:00+09:00", "full", 0.99, 1},
                               PhaseCase{"2006-10-14T12:00:00+09:00", "last quarter", 0.43, 0.57}}) {
        TimeWarnings warnings;
        const BodyPlace moon = ObservedPlace(Body::Moon, InstantOf(c.noon), tokyo, noAir, warnings);
        // Half a disc with 0.06 of drift lies between 0.44 and 0.56; the bounds 0.43 and 0.57 for
        // the quarters leave 0.01 beyond that.
        EXPECT_GE(moon.illuminatedFraction, c.leastFraction) << c.phase;
        EXPECT_LE(moon.illuminatedFraction, c.greatestFraction) << c.phase;
    }
}

struct WarningCase {
    const char* at;
    bool utcUncertain;
    bool ephemerisStretched;
};

// The first two cases stand either side of the turn of the year in UTC: 23:00 in Japan on 31
// December 2026 is 14:00 UTC that day, and noon on 1 January 2027 is 03:00 UTC. The date of 1955
// shows that an uncertain UTC does not imply a stretched ephemeris.
TEST(TimeWarnings, FlagDatesBeyondTheLeapSecondTableAndTheEphemerides)
{
    for (const WarningCase& c :
         {WarningCase{"2026-12-31T23:00:00+09:00", false, false}, WarningCase{"2027-01-01T12:00:00+09:00", true, false},
          WarningCase{"1955-06-01T12:00:00Z", true, false}, WarningCase{"1850-06-01T12:00:00Z", true, true},
          WarningCase{"2150-06-01T12:00:00Z", true, true}}) {
        // Each case starts with fresh warnings, and the same object goes through both calls before
        // its flags are read.
        TimeWarnings warnings;
        const std::optional<UtcInstant> instant
            = UtcInstantOf(QDateTime::fromString(QString::fromLatin1(c.at), Qt::ISODate), warnings);
        ASSERT_TRUE(instant) << c.at;
        const BodyPlace sun = ObservedPlace(Body::Sun, *instant, tokyo, noAir, warnings);
        // A date beyond the range must still give a usable number along with its warning.
        EXPECT_TRUE(std::isfinite(sun.altitude_deg)) << c.at;
        EXPECT_EQ(warnings.utcUncertain, c.utcUncertain) << c.at;
        EXPECT_EQ(warnings.ephemerisStretched, c.ephemerisStretched) << c.at;
    }
}

TEST(DateTimeOf, RoundsToTheSecondAndCarriesALeapSecondIntoTheNextMinute)
{
    UtcInstant instant;
    // 45.6 seconds round up to 46.
    eraDtf2d("UTC", 2006, 10, 7, 8, 14, 45.6, &instant.jd1, &instant.jd2);
    EXPECT_EQ(DateTimeOf(instant), QDateTime(QDate(2006, 10, 7), QTime(8, 14, 46), QTimeZone::utc()));
    // The last minute of 2016 had a second numbered 60, which QTime cannot hold, so 60.2 has to
    // become midnight of the next day.
    eraDtf2d("UTC", 2016, 12, 31, 23, 59, 60.2, &instant.jd1, &instant.jd2);
    EXPECT_EQ(DateTimeOf(instant), QDateTime(QDate(2017, 1, 1), QTime(0, 0), QTimeZone::utc()));

    // 1 BC is Qt's year -1 and ERFA's year 0: its last day is the day before AD 1, there and back.
    const QDateTime lastDayBc(QDate(-1, 12, 31), QTime(12, 0), QTimeZone::utc());
    TimeWarnings warnings;
    const UtcInstant bc = UtcInstantOf(lastDayBc, warnings).value();
    const UtcInstant ad = UtcInstantOf(lastDayBc.addDays(1), warnings).value();
    // The parts are subtracted pairwise to keep their digits. If Qt's year -1 went to ERFA
    // unchanged, the whole leap year 0 would lie between the two dates and the difference would be
    // 367 days.
    EXPECT_DOUBLE_EQ((ad.jd1 - bc.jd1) + (ad.jd2 - bc.jd2), 1);
    EXPECT_EQ(DateTimeOf(bc), lastDayBc);
}

}  // namespace
