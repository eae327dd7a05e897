#pragma once
// The days and minutes when the sun or the moon rises or sets exactly on a
// summit: its apparent centre crosses the summit's elevation angle within a
// window of the summit's azimuth.
//
// Notation: azimuths degrees clockwise from north; altitudes degrees above
// the horizontal, apparent (refraction included); days are local dates at a
// fixed offset from UTC.

#include "astro/BodyPlace.h"
#include "data/PointTable.h"
#include "sight/Sight.h"

#include <QDate>
#include <QDateTime>
#include <QList>

#include <functional>
#include <optional>

/// Decimals the crossings are written with, wherever they are shown: finer
/// than the computation's own accuracy.
constexpr int alignDegreeDecimals = 4;
constexpr int alignArcminuteDecimals = 2;
constexpr int alignFractionDecimals = 3;

/// Japan Standard Time, the dates' and times' offset from UTC unless one is given (seconds east).
constexpr int japanStandardTimeOffset_s = 9 * 3600;

/// The longest range of days one search takes (years).
constexpr int longestAlignRange_years = 100;

/// A summit as the viewpoint sees it.
struct AlignTarget {
    double azimuth_deg;   ///< the table's azimuth
    double altitude_deg;  ///< its elevation angle atan(g), with the picture's refraction divisor
};

/// The target point `number` of a drawn table; nothing for an obstacle number or an empty entry.
[[nodiscard]] std::optional<AlignTarget> TargetOfPoint(const PointTable& table, int number,
                                                       const HeightParameters& heights);

enum class Crossing { Rise, Set };

struct AlignRequest {
    Site site;
    Atmosphere atmosphere;
    AlignTarget target;
    QDate firstDay;  ///< local dates, both included
    QDate lastDay;
    int utcOffset_s = 0;  ///< of the local dates and times (seconds east of UTC)
    bool sun = true;
    bool moon = true;
    bool rise = true;
    bool set = true;
    double azimuthWindow_deg = 1;  ///< largest |body − target azimuth| of a crossing
};

/// One crossing of the target's elevation angle near its azimuth.
struct AlignRow {
    QDateTime time;  ///< to the second, at the request's offset
    Body body;
    Crossing crossing;
    BodyPlace place;       ///< at that second
    double offset_arcmin;  ///< (body − target azimuth) · cos(body altitude), signed
    bool hit;              ///< |offset| ≤ semidiameter: the disc covers the summit
};

/// Told after every day: days done so far and days in all. Returning false cancels.
using AlignProgress = std::function<bool(qint64 daysDone, qint64 daysInAll)>;

struct AlignResult {
    QList<AlignRow> rows;  ///< in time order; those found so far when cancelled
    bool cancelled = false;
    TimeWarnings warnings;
};

/// Every crossing in the request's days, each refined to the second.
AlignResult FindAlignments(const AlignRequest& request, const AlignProgress& progress = {});
