#include "astro/Alignment.h"

#include "text/Units.h"

#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <numbers>

// The search runs on offsets t (days) from the local noon of each day, so the
// day is −½ ≤ t < ½. For each body and crossing it predicts the instant from
// the hour angle at which the body's declination reaches the target's
// altitude, moves there and predicts again until the prediction stands still,
// brackets the crossing there and halves the bracket down to a fraction of a
// second. Only crossings predicted near the target's azimuth are refined.

namespace {

constexpr double twoPi = 2 * std::numbers::pi;

// How fast the hour angle grows (radians a day): the sun turns once a solar
// day, the moon once a mean lunar day.
constexpr double meanLunarDay_days = 1.035050;
constexpr double sunHourAngleRate = twoPi;
constexpr double moonHourAngleRate = twoPi / meanLunarDay_days;

constexpr int predictionRounds = 8;
constexpr double predictionSettled_days = 2 / secondsPerDay;
constexpr double firstHalfWidth_days = 60 / secondsPerDay;
constexpr int bracketWidenings = 5;  // up to half an hour either side
constexpr double resolution_days = 0.2 / secondsPerDay;
// How far the azimuth may still move between a prediction and its crossing.
constexpr double azimuthSlack_deg = 1;
constexpr double dayStart = -0.5;
constexpr double dayEnd = 0.5;
// A crossing predicted this far outside the day may still settle inside it.
constexpr double neighbourMargin_days = 0.1;
// Two crossings closer than this are one found twice.
constexpr double sameCrossing_days = 60 / secondsPerDay;

double AzimuthDifference_deg(double from_deg, double to_deg) { return std::remainder(from_deg - to_deg, fullTurn_deg); }

class CrossingSearch {
public:
    CrossingSearch(const DayEphemeris& ephemeris, Body body, Crossing crossing, const AlignRequest& request)
        : ephemeris_(ephemeris)
        , body_(body)
        , request_(request)
        , sign_(crossing == Crossing::Rise ? 1 : -1)
        , hourAngleRate_(body == Body::Sun ? sunHourAngleRate : moonHourAngleRate)
    {
        // The true altitude whose apparent one is the target's, near enough for predicting.
        const double target_deg = request.target.altitude_deg;
        const double firstGuess_deg = target_deg - Refraction_deg(target_deg, request.atmosphere);
        trueTargetAltitude_ = (target_deg - Refraction_deg(firstGuess_deg, request.atmosphere)) / degreesPerRadian;
        latitude_ = request.site.latitude_deg / degreesPerRadian;
    }

    /// The crossings within the day.
    QList<double> inDay() const
    {
        QList<double> found;
        const std::optional<double> nearNoon = Predicted(0);
        if (!nearNoon)
            return found;
        const double period = twoPi / hourAngleRate_;
        for (double start : {*nearNoon - period, *nearNoon, *nearNoon + period}) {
            if (start != *nearNoon
                && (start < dayStart - neighbourMargin_days || start >= dayEnd + neighbourMargin_days))
                continue;
            const std::optional<double> predicted = start == *nearNoon ? nearNoon : Predicted(start);
            if (!predicted || !NearTargetAzimuth(*predicted))
                continue;
            const std::optional<double> crossing = Refined(*predicted);
            if (!crossing || *crossing < dayStart || *crossing >= dayEnd)
                continue;
            if (std::none_of(found.begin(), found.end(),
                             [&](double t) { return std::fabs(t - *crossing) < sameCrossing_days; }))
                found << *crossing;
        }
        return found;
    }

private:
    // The instant of the crossing nearest `t`, by the hour angle at which the
    // body reaches the target's altitude; nothing when it does not settle.
    std::optional<double> Predicted(double t) const
    {
        for (int round = 0; round < predictionRounds; ++round) {
            const BodyPlace place = ephemeris_.placeAt(body_, t);
            const double delta = place.declination_rad;
            const double cosine = (std::sin(trueTargetAltitude_) - std::sin(latitude_) * std::sin(delta))
                / (std::cos(latitude_) * std::cos(delta));
            // Beyond ±1 the body stays above or below: aim at its culmination, and the bracket finds no crossing.
            const double hourAngle = std::acos(std::clamp(std::isnan(cosine) ? 1.0 : cosine, -1.0, 1.0));
            const double wanted = sign_ > 0 ? -hourAngle : hourAngle;
            const double step = std::remainder(wanted - place.hourAngle_rad, twoPi) / hourAngleRate_;
            t += step;
            if (std::fabs(step) < predictionSettled_days)
                return t;
        }
        return std::nullopt;
    }

    bool NearTargetAzimuth(double t) const
    {
        const double azimuth_deg = ephemeris_.placeAt(body_, t).azimuth_deg;
        return std::fabs(AzimuthDifference_deg(azimuth_deg, request_.target.azimuth_deg))
            <= request_.azimuthWindow_deg + azimuthSlack_deg;
    }

    // Below the target before the crossing (for a rise; above for a set): negative.
    double Side(double t) const
    {
        return sign_ * (ephemeris_.placeAt(body_, t).altitude_deg - request_.target.altitude_deg);
    }

    std::optional<double> Refined(double t) const
    {
        double halfWidth = firstHalfWidth_days;
        for (int widening = 0; widening <= bracketWidenings; ++widening, halfWidth *= 2) {
            double before = t - halfWidth, after = t + halfWidth;
            if (!(Side(before) < 0 && Side(after) >= 0))
                continue;
            while (after - before > resolution_days) {
                const double middle = (before + after) / 2;
                (Side(middle) < 0 ? before : after) = middle;
            }
            return (before + after) / 2;
        }
        return std::nullopt;
    }

    const DayEphemeris& ephemeris_;
    Body body_;
    const AlignRequest& request_;
    int sign_;
    double hourAngleRate_;
    double trueTargetAltitude_;  // radians
    double latitude_;            // radians
};

}  // namespace

std::optional<AlignTarget> TargetOfPoint(const PointTable& table, int number, const HeightParameters& heights)
{
    if (number < 0 || number >= pointTableSize || !IsTargetNumber(number) || table[number].isEmpty())
        return std::nullopt;
    const PointRecord& point = table[number];
    return AlignTarget{point.azimuth, ElevationAngle_deg(SightSlope(point, number, heights))};
}

AlignResult FindAlignments(const AlignRequest& request, const AlignProgress& progress)
{
    AlignResult result;
    const QTimeZone zone(request.utcOffset_s);
    QList<Body> bodies;
    if (request.sun)
        bodies << Body::Sun;
    if (request.moon)
        bodies << Body::Moon;
    QList<Crossing> crossings;
    if (request.rise)
        crossings << Crossing::Rise;
    if (request.set)
        crossings << Crossing::Set;

    const qint64 days = std::max<qint64>(0, request.firstDay.daysTo(request.lastDay) + 1);
    qint64 done = 0;
    for (QDate day = request.firstDay; done < days; day = day.addDays(1)) {
        const std::optional<UtcInstant> noon = UtcInstantOf(QDateTime(day, QTime(12, 0), zone), result.warnings);
        if (noon) {
            const DayEphemeris ephemeris(*noon, request.site, request.atmosphere, result.warnings);
            for (Body body : bodies) {
                for (Crossing crossing : crossings) {
                    for (double t : CrossingSearch(ephemeris, body, crossing, request).inDay()) {
                        const QDateTime second = DateTimeOf({noon->jd1, noon->jd2 + t});
                        const std::optional<UtcInstant> instant = UtcInstantOf(second, result.warnings);
                        if (!instant)
                            continue;
                        const BodyPlace place
                            = ObservedPlace(body, *instant, request.site, request.atmosphere, result.warnings);
                        const double difference_deg
                            = AzimuthDifference_deg(place.azimuth_deg, request.target.azimuth_deg);
                        if (std::fabs(difference_deg) > request.azimuthWindow_deg)
                            continue;
                        AlignRow row{second.toTimeZone(zone), body, crossing, place, 0, false};
                        row.offset_arcmin
                            = difference_deg * std::cos(place.altitude_deg / degreesPerRadian) * minutesPerDegree;
                        row.hit = std::fabs(row.offset_arcmin) <= place.semidiameter_arcmin;
                        result.rows << row;
                    }
                }
            }
        }
        ++done;
        if (progress && !progress(done, days) && done < days) {
            result.cancelled = true;
            break;
        }
    }
    std::stable_sort(result.rows.begin(), result.rows.end(),
                     [](const AlignRow& a, const AlignRow& b) { return a.time < b.time; });
    return result;
}
