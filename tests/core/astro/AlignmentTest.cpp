/*
 * Tests FindAlignments, which searches a span of local days for the moments when the sun or moon
 * crosses a target altitude. Most tests build their request with MoonOnTheHorizon, adjust it if
 * needed, run the search and hand the rows to ExpectRowsKeepTheirPromises for the rules that hold
 * for any request. On top of that they compare the rows with published moonrises and moonsets,
 * with a search under another UTC offset, and with the number of sunrises and sunsets at high
 * latitudes. The last test follows the progress callback and stops the search through it.
 */
#include "astro/Alignment.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Seconds east of UTC, 32400, in the form QTimeZone takes.
constexpr int japanOffset_s = 9 * 3600;

// NAOJ's point for Tokyo (the former Tokyo Observatory at Azabu), at sea level.
const Site tokyo{35 + 39 / 60.0 + 27.7 / 3600, 139 + 44 / 60.0 + 29.27 / 3600, 0};

// NAOJ's moonrise and moonset: the moon's centre on the horizon, wherever it is.
AlignRequest MoonOnTheHorizon(const Site& site, QDate first, QDate last, int utcOffset_s = japanOffset_s)
{
    // An azimuth window of 180° lets every direction through, since two azimuths are at most 180°
    // apart; the rows then depend on the altitude alone. Air pressure follows the site's
    // elevation.
    AlignRequest request;
    request.site = site;
    request.atmosphere = {StandardPressure_hPa(site.elevation_m), defaultTemperature_C};
    request.target = {0, 0};
    request.azimuthWindow_deg = 180;
    request.sun = false;
    request.firstDay = first;
    request.lastDay = last;
    request.utcOffset_s = utcOffset_s;
    return request;
}

// What every row promises, whatever the request.
void ExpectRowsKeepTheirPromises(const AlignRequest& request, const AlignResult& result)
{
    for (qsizetype i = 0; i < result.rows.size(); ++i) {
        const AlignRow& row = result.rows[i];
        const std::string at = row.time.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(row.time.offsetFromUtc(), request.utcOffset_s) << at;
        EXPECT_GE(row.time.date(), request.firstDay) << at;
        // The extra day leaves room for a crossing just before the last midnight whose time is
        // rounded up to 00:00:00 of the next day.
        EXPECT_LE(row.time.date(), request.lastDay.addDays(1)) << at;
        // Within a second the centre moves less than 0.005° in altitude.
        EXPECT_NEAR(row.place.altitude_deg, request.target.altitude_deg, 0.005) << at;
        // The remainder takes the short way round the circle: 359.9° against 0.1° gives 0.2° and
        // not 359.8°.
        EXPECT_LE(std::fabs(std::remainder(row.place.azimuth_deg - request.target.azimuth_deg, 360)),
                  request.azimuthWindow_deg)
            << at;
        // A hit means that the target lies on the disc: with a semidiameter of 15.5′ an offset of
        // -15′ hits and one of 16′ does not.
        EXPECT_EQ(row.hit, std::fabs(row.offset_arcmin) <= row.place.semidiameter_arcmin) << at;
        if (i > 0) {
            EXPECT_LT(result.rows[i - 1].time, row.time) << at << ": in time order, each once";
        }
    }
}

// One published rise or set to hold against the row at the same position in the result.
struct Published {
    const char* minute;  // local time, to the minute as published
    Crossing crossing;
    double azimuth_deg;  // NAN where only the time is published
};

// The list must be complete and in time order, because the test compares its length with the
// number of rows and then pairs them by index.
struct PublishedDays {
    QDate first, last;
    std::vector<Published> crossings;  // every crossing of these days
};

TEST(FindAlignments, MoonrisesAndMoonsetsInTokyoAgreeWithNaoj)
{
    // Published to the minute (±30 s) with a fixed horizontal refraction of 35′08″
    // (at most 10 s from this formula's) and their own ephemerides.
    constexpr double timeTolerance_s = 45;
    // Rounding to 0.1° accounts for up to 0.05°, which leaves 0.01° for differences between the
    // ephemerides.
    constexpr double azimuthTolerance_deg = 0.06;  // published to 0.1°
    const PublishedDays tables[] = {
        // 理科年表, 暦部「太陽と月の出入・南中推算表」: Tokyo, no moonrise on 22 January.
        {QDate(2006, 1, 21),
         QDate(2006, 1, 23),
         {{"2006-01-21T10:09", Crossing::Set, NAN},
          {"2006-01-21T23:16", Crossing::Rise, NAN},
          {"2006-01-22T10:33", Crossing::Set, NAN},
          {"2006-01-23T00:16", Crossing::Rise, NAN},
          {"2006-01-23T11:00", Crossing::Set, NAN}}},
        // NAOJ 暦計算室, こよみの FAQ「月の出入り」: the days of the phases.
        {QDate(2006, 9, 22),
         QDate(2006, 9, 22),
         {{"2006-09-22T05:00", Crossing::Rise, 85.7}, {"2006-09-22T17:29", Crossing::Set, 270.6}}},
        {QDate(2006, 9, 30),
         QDate(2006, 9, 30),
         {{"2006-09-30T12:55", Crossing::Rise, 126.5}, {"2006-09-30T22:09", Crossing::Set, 233.9}}},
        {QDate(2006, 10, 7),
         QDate(2006, 10, 7),
         {{"2006-10-07T05:24", Crossing::Set, 275.7}, {"2006-10-07T17:15", Crossing::Rise, 79.9}}},
        {QDate(2006, 10, 14),
         QDate(2006, 10, 14),
         {{"2006-10-14T13:12", Crossing::Set, 302.6}, {"2006-10-14T22:55", Crossing::Rise, 59.0}}},
        // The same notes: no moonrise on 16 October.
        {QDate(2006, 10, 15),
         QDate(2006, 10, 17),
         {{"2006-10-15T13:50", Crossing::Set, 298.3},
          {"2006-10-15T23:58", Crossing::Rise, 63.8},
          {"2006-10-16T14:21", Crossing::Set, 292.9},
          {"2006-10-17T00:58", Crossing::Rise, 69.8},
          {"2006-10-17T14:48", Crossing::Set, 286.7}}},
    };
    for (const PublishedDays& table : tables) {
        const AlignRequest request = MoonOnTheHorizon(tokyo, table.first, table.last);
        const AlignResult result = FindAlignments(request);
        ExpectRowsKeepTheirPromises(request, result);
        // Equal counts make the indexing below valid. They also catch a crossing too many, such as
        // a moonrise on a day that has none.
        ASSERT_EQ(result.rows.size(), qsizetype(table.crossings.size())) << table.first.toString().toStdString();
        for (size_t i = 0; i < table.crossings.size(); ++i) {
            const Published& published = table.crossings[i];
            const AlignRow& row = result.rows[qsizetype(i)];
            const QDateTime minute = QDateTime::fromString(QString::fromLatin1(published.minute), Qt::ISODate);
            // The parsed text carries no offset and would count as the machine's own local time,
            // so its date and time are set again at Japan's offset. The test then gives the same
            // result in any time zone.
            const QDateTime expected(minute.date(), minute.time(), QTimeZone(japanOffset_s));
            EXPECT_EQ(row.crossing, published.crossing) << published.minute;
            // A published 10:09 accepts rows from 10:08:15 to 10:09:45.
            EXPECT_LE(std::abs(row.time.secsTo(expected)), timeTolerance_s)
                << published.minute << " found " << row.time.toString(Qt::ISODate).toStdString();
            if (!std::isnan(published.azimuth_deg)) {
                EXPECT_NEAR(row.place.azimuth_deg, published.azimuth_deg, azimuthTolerance_deg) << published.minute;
            }
        }
    }
}

// Searches the same calendar days once in Japanese time and once in UTC, then compares the
// crossings in the stretch that both searches cover.
TEST(FindAlignments, AnyOffsetFromUtcFindsTheSameCrossingsOncePerLocalDay)
{
    const QDate first(2006, 10, 12), last(2006, 10, 18);
    const AlignResult japan = FindAlignments(MoonOnTheHorizon(tokyo, first, last, japanOffset_s));
    const AlignRequest utcRequest = MoonOnTheHorizon(tokyo, first, last, 0);
    const AlignResult utc = FindAlignments(utcRequest);
    ExpectRowsKeepTheirPromises(utcRequest, utc);
    // Both cover the instants from the UTC start to the Japanese end.
    const QDateTime from(first, QTime(0, 0), QTimeZone::utc());
    // The Japanese days begin and end nine hours before the UTC days of the same date. The shared
    // stretch runs from 12 October 00:00 to 18 October 15:00 UTC, 159 hours.
    const QDateTime to(last.addDays(1), QTime(0, 0), QTimeZone(japanOffset_s));
    // Crossings near either end may be found by one search alone, so they are cut off before the
    // lists are compared.
    auto instantsWithin = [&](const AlignResult& result) {
        QList<QDateTime> instants;
        for (const AlignRow& row : result.rows)
            if (row.time >= from && row.time < to)
                instants << row.time.toUTC();
        return instants;
    };
    EXPECT_EQ(instantsWithin(japan), instantsWithin(utc));
    // Two empty lists would be equal too. With a rise and a set about every 24.8 hours, the 159
    // hours should hold about 12 crossings.
    EXPECT_GE(instantsWithin(japan).size(), 10);
}

struct PolarCase {
    Site site;
    QDate day;
    int crossings;  // -1: any number, only the promises count
};

// At 78.22° north the midnight sun of 21 June stands near 78.22 + 23.44 - 90 = 11.7°, and the noon
// sun of 21 December as far below the horizon, so neither day has a crossing. At the equinox the
// sun rises and sets once. At the poles it creeps along the horizon, so no count is demanded
// there.
TEST(FindAlignments, PolarDaysAndNightsHaveNoSunriseOrSunset)
{
    const Site svalbard{78.22, 15.65, 0};
    for (const PolarCase& c :
         {PolarCase{svalbard, QDate(2026, 6, 21), 0}, PolarCase{svalbard, QDate(2026, 12, 21), 0},
          PolarCase{svalbard, QDate(2026, 3, 20), 2}, PolarCase{{90, 0, 0}, QDate(2026, 3, 20), -1},
          PolarCase{{-90, 0, 2000}, QDate(2026, 9, 23), -1}}) {
        // Takes the moon request for its open azimuth window and horizon target, then swaps the
        // bodies.
        AlignRequest request = MoonOnTheHorizon(c.site, c.day, c.day, 0);
        request.sun = true;
        request.moon = false;
        const AlignResult result = FindAlignments(request);
        ExpectRowsKeepTheirPromises(request, result);
        if (c.crossings >= 0) {
            EXPECT_EQ(result.rows.size(), c.crossings) << c.site.latitude_deg << " " << c.day.toString().toStdString();
        }
    }
}

TEST(FindAlignments, TellsItsProgressAfterEveryDayAndStopsWhenTold)
{
    AlignRequest request = MoonOnTheHorizon(tokyo, QDate(2006, 10, 1), QDate(2006, 10, 10));
    QList<std::pair<qint64, qint64>> told;
    // Returning true lets the search go on; each call is recorded to check the count of days done
    // against the total.
    const AlignResult whole = FindAlignments(request, [&](qint64 done, qint64 all) {
        told << std::pair{done, all};
        return true;
    });
    ASSERT_EQ(told.size(), 10);
    EXPECT_EQ(told.front(), (std::pair<qint64, qint64>{1, 10}));
    EXPECT_EQ(told.back(), (std::pair<qint64, qint64>{10, 10}));
    EXPECT_FALSE(whole.cancelled);

    // The callback returns false once three days are done, so the search ends there and keeps the
    // rows found until then.
    const AlignResult stopped = FindAlignments(request, [](qint64 done, qint64) { return done < 3; });
    EXPECT_TRUE(stopped.cancelled);
    // Without a row the loop below would pass with nothing checked.
    ASSERT_FALSE(stopped.rows.isEmpty());
    EXPECT_LT(stopped.rows.size(), whole.rows.size());
    for (const AlignRow& row : stopped.rows)
        EXPECT_LE(row.time.date(), QDate(2006, 10, 3)) << "only the days done before the stop";
}

}  // namespace
