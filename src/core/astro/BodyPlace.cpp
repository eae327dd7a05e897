#include "astro/BodyPlace.h"

#include "text/Units.h"

#include <erfa.h>
#include <erfam.h>

#include <QString>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

// Positions are ERFA's: barycentric (BCRS) vectors in au, velocities in au/day.
// Each body goes to ERFA as a catalogue direction from the barycentre with a
// parallax of 1 au over its distance: the parallax correction eraAtciq makes
// with the observer's barycentric position then turns it into the
// topocentric direction.

namespace {

static_assert(degreesPerRadian == ERFA_DR2D, "the library's degrees per radian");
constexpr double metresPerAu = ERFA_DAU;

// Mean radii of the discs (km): IAU nominal solar radius, the moon's mean radius.
constexpr double sunRadius_km = 695700;
constexpr double moonRadius_km = 1737.4;

// Wavelength for ERFA's refraction constants, unused with pressure 0 (µm).
constexpr double visibleWavelength_um = 0.55;

// ERFA's status 1 is a warning about the date; below 0 the date is refused.
constexpr int dubiousDate = 1;

// The body's barycentric position and velocity, from the earth's state. (ERFA's
// signatures take no const; the inputs are only read.)
void BodyState(Body body, double tt1, double tt2, double earthBarycentric[2][3], double earthHeliocentric[2][3],
               double pv[2][3])
{
    if (body == Body::Sun) {
        eraPvmpv(earthBarycentric, earthHeliocentric, pv);
        return;
    }
    double geocentric[2][3];
    eraMoon98(tt1, tt2, geocentric);
    eraPvppv(earthBarycentric, geocentric, pv);
}

// The place of a body seen with the star-independent parameters `astrom`.
BodyPlace PlaceSeen(Body body, double bodyPv[2][3], double sunBarycentric[3], eraASTROM& astrom,
                    const Atmosphere& atmosphere)
{
    // Where the body was when the light left it.
    double p[3], towards[3];
    eraPmp(bodyPv[0], astrom.eb, towards);
    eraPpsp(bodyPv[0], -eraPm(towards) / ERFA_DC, bodyPv[1], p);
    eraPmp(p, astrom.eb, towards);

    double r, direction[3];
    eraPn(p, &r, direction);
    double ra, dec;
    eraC2s(direction, &ra, &dec);
    const double parallax_arcsec = 1 / r / ERFA_DAS2R;
    double ri, di, aob, zob, hob, dob, rob;
    eraAtciq(eraAnp(ra), dec, 0, 0, parallax_arcsec, 0, &astrom, &ri, &di);
    eraAtioq(ri, di, &astrom, &aob, &zob, &hob, &dob, &rob);

    BodyPlace place{};
    place.azimuth_deg = eraAnp(aob) * degreesPerRadian;
    place.trueAltitude_deg = 90 - zob * degreesPerRadian;
    place.altitude_deg = ApparentAltitude_deg(place.trueAltitude_deg, atmosphere);
    place.distance_km = eraPm(towards) * metresPerAu / metresPerKilometre;
    const double radius_km = body == Body::Sun ? sunRadius_km : moonRadius_km;
    place.semidiameter_arcmin = std::asin(radius_km / place.distance_km) * degreesPerRadian * minutesPerDegree;
    place.hourAngle_rad = hob;
    place.declination_rad = dob;
    place.illuminatedFraction = 1;
    if (body == Body::Moon) {
        // The phase angle: between the sun and the viewpoint, seen from the moon.
        double toSun[3], toViewpoint[3];
        eraPmp(sunBarycentric, p, toSun);
        eraPmp(astrom.eb, p, toViewpoint);
        place.illuminatedFraction = (1 + std::cos(eraSepp(toSun, toViewpoint))) / 2;
    }
    return place;
}

double Radians(double degrees) { return degrees / degreesPerRadian; }

void NoteEphemeris(int status, TimeWarnings& warnings)
{
    if (status == dubiousDate)
        warnings.ephemerisStretched = true;
}

void NoteUtc(int status, TimeWarnings& warnings)
{
    if (status == dubiousDate)
        warnings.utcUncertain = true;
}

// ERFA counts years astronomically, 0 for 1 BC; Qt has no year 0.
int AstronomicalYear(int qtYear) { return qtYear < 0 ? qtYear + 1 : qtYear; }

// TT of a UTC instant. Its date was checked when the instant was made.
void TerrestrialTime(UtcInstant instant, double& tt1, double& tt2)
{
    double tai1, tai2;
    eraUtctai(instant.jd1, instant.jd2, &tai1, &tai2);
    eraTaitt(tai1, tai2, &tt1, &tt2);
}

}  // namespace

std::optional<UtcInstant> UtcInstantOf(const QDateTime& dateTime, TimeWarnings& warnings)
{
    const QDateTime utc = dateTime.toUTC();
    const QDate date = utc.date();
    const QTime time = utc.time();
    const int year = AstronomicalYear(date.year());
    UtcInstant instant;
    const int status = eraDtf2d("UTC", year, date.month(), date.day(), time.hour(), time.minute(),
                                time.second() + time.msec() / 1000.0, &instant.jd1, &instant.jd2);
    if (status < 0)
        return std::nullopt;
    // eraDtf2d's own status looks at the next day too, for a leap second at
    // the end of this one; the table's last day is not yet beyond it.
    double taiMinusUtc_s;
    NoteUtc(eraDat(year, date.month(), date.day(), 0, &taiMinusUtc_s), warnings);
    return instant;
}

QDateTime DateTimeOf(UtcInstant instant)
{
    int year, month, day, hms[4];
    eraD2dtf("UTC", 0, instant.jd1, instant.jd2, &year, &month, &day, hms);
    // A leap second, 60, runs on into the next minute.
    const int qtYear = year > 0 ? year : year - 1;
    return QDateTime(QDate(qtYear, month, day), QTime(hms[0], hms[1]), QTimeZone::utc()).addSecs(hms[2]);
}

BodyPlace ObservedPlace(Body body, UtcInstant instant, const Site& site, const Atmosphere& atmosphere,
                        TimeWarnings& warnings)
{
    double tt1, tt2;
    TerrestrialTime(instant, tt1, tt2);
    double heliocentric[2][3], barycentric[2][3];
    NoteEphemeris(eraEpv00(tt1, tt2, heliocentric, barycentric), warnings);

    // eraAtco13 in its two halves, keeping the parameters for the distance;
    // pressure 0 leaves ERFA's refraction off.
    eraASTROM astrom;
    double equationOfOrigins;
    eraApco13(instant.jd1, instant.jd2, 0, Radians(site.longitude_deg), Radians(site.latitude_deg), site.elevation_m, 0,
              0, 0, atmosphere.temperature_C, 0, visibleWavelength_um, &astrom, &equationOfOrigins);

    double pv[2][3], sunPv[2][3];
    BodyState(body, tt1, tt2, barycentric, heliocentric, pv);
    BodyState(Body::Sun, tt1, tt2, barycentric, heliocentric, sunPv);
    return PlaceSeen(body, pv, sunPv[0], astrom, atmosphere);
}

DayEphemeris::DayEphemeris(UtcInstant reference, const Site& site, const Atmosphere& atmosphere, TimeWarnings& warnings)
    : reference_(reference)
    , site_(site)
    , atmosphere_(atmosphere)
{
    TerrestrialTime(reference, tt1_, tt2_);
    NoteEphemeris(eraEpv00(tt1_, tt2_, earthHeliocentric_, earthBarycentric_), warnings);
    double bpn[3][3];
    eraPnm06a(tt1_, tt2_, bpn);
    eraBpn2xy(bpn, &cipX_, &cipY_);
    cioLocator_ = eraS06(tt1_, tt2_, cipX_, cipY_);
    tioLocator_ = eraSp00(tt1_, tt2_);
}

BodyPlace DayEphemeris::placeAt(Body body, double offset_days) const
{
    // The earth carried on along its velocity.
    double barycentric[2][3], heliocentric[2][3];
    std::copy(&earthBarycentric_[0][0], &earthBarycentric_[0][0] + 6, &barycentric[0][0]);
    std::copy(&earthHeliocentric_[0][0], &earthHeliocentric_[0][0] + 6, &heliocentric[0][0]);
    eraPvu(offset_days, barycentric, barycentric);
    eraPvu(offset_days, heliocentric, heliocentric);
    // UT1 = UTC; across a leap second the offset is off by that second, well within a search step.
    const double earthRotation = eraEra00(reference_.jd1, reference_.jd2 + offset_days);
    eraASTROM astrom;
    eraApco(tt1_, tt2_ + offset_days, barycentric, heliocentric[0], cipX_, cipY_, cioLocator_, earthRotation,
            Radians(site_.longitude_deg), Radians(site_.latitude_deg), site_.elevation_m, 0, 0, tioLocator_, 0, 0,
            &astrom);

    double pv[2][3];
    BodyState(body, tt1_, tt2_ + offset_days, barycentric, heliocentric, pv);
    double sun[3];
    eraPmp(barycentric[0], heliocentric[0], sun);
    return PlaceSeen(body, pv, sun, astrom, atmosphere_);
}

QString SiteElevationRefusal()
{
    return QStringLiteral("眺望位置の標高が範囲外のため太陽と月の位置を計算できません。%1～%2 の値を設定して下さい")
        .arg(QString::number(lowestSiteElevation_m), QString::number(highestSiteElevation_m));
}
