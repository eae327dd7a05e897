/*
 * Checks four helpers behind a Stellarium landscape: the text of an angle, the list of horizon
 * vertices, the time zone proposed for a place and the test of a zone's name. The angle and time
 * zone checks run from tables of parameters. The horizon checks build an artificial skyline with
 * Skyline, pass it through HorizonList and examine the vertices that come out, so they need no
 * input file. Expected values are written out here rather than taken from the code under test.
 */
#include "export/StellariumLandscape.h"

#include "QStringPrinter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

struct AngleCase {
    double degrees;
    const char16_t* text;
};

class StellariumAngles : public ::testing::TestWithParam<AngleCase> { };

// Seconds that round up to 60.0 must carry: 35.99999° is 35°59'59.964", which becomes 36d00'00.0"
// and not 35d59'60.0". The sign follows the rounded value, so -1e-8 is written with a plus.
TEST_P(StellariumAngles, RoundToTenthsOfASecondAndCarry)
{
    EXPECT_EQ(StellariumAngle(GetParam().degrees), QString::fromUtf16(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(Table, StellariumAngles,
                         ::testing::Values(AngleCase{35 + 37 / 60.0 + 31.0 / 3600, u"+35d37'31.0\""},
                                           AngleCase{139 + 14 / 60.0 + 37.0 / 3600, u"+139d14'37.0\""},
                                           AngleCase{-33.8568, u"-33d51'24.5\""}, AngleCase{35.99999, u"+36d00'00.0\""},
                                           AngleCase{0, u"+0d00'00.0\""}, AngleCase{-1e-8, u"+0d00'00.0\""}));

// A skyline sampled every `step_deg`, covered (at `top_deg`) only between `from_deg` and `to_deg`.
std::vector<SkylineSample> Skyline(double step_deg, double from_deg, double to_deg, double top_deg = 2)
{
    std::vector<SkylineSample> skyline;
    // The azimuth is k * step_deg and not a running sum, so rounding errors do not pile up. The
    // circle stays open at 360: a step of 7 ends at 357.
    for (int k = 0; k * step_deg < 360; ++k) {
        SkylineSample s;
        s.azimuth_deg = k * step_deg;
        // Both ends count as covered. With a step of 7, the range 170 to 190 covers 175, 182 and
        // 189; the other samples keep an empty top.
        if (s.azimuth_deg >= from_deg && s.azimuth_deg <= to_deg)
            s.top = SkylineTop{top_deg, 10, 100, 101};
        skyline.push_back(s);
    }
    return skyline;
}

TEST(HorizonList, CoversTheCircleWithoutWideGapsAndAvoidsNorthAndSouth)
{
    // 0.1 is finer than the widest gap allowed, 0.5, while 1 and 7 are coarser, so there the list
    // needs vertices between the samples. A step of 7 also has no sample at 180.
    for (double step_deg : {0.1, 1.0, 7.0}) {
        const std::vector<HorizonVertex> list = HorizonList(Skyline(step_deg, 170, 190), -0.7);
        ASSERT_FALSE(list.empty());
        for (size_t i = 0; i < list.size(); ++i) {
            const double a = list[i].azimuth_deg;
            EXPECT_NE(a, 0);
            EXPECT_NE(a, 180);
            EXPECT_GE(a, 0);
            EXPECT_LT(a, 360);
            // After the last vertex comes the first again, one turn on, so the gap across north is
            // measured like the others.
            const double next = i + 1 < list.size() ? list[i + 1].azimuth_deg : list.front().azimuth_deg + 360;
            EXPECT_GT(next, a) << "ascending at " << a;
            EXPECT_LE(next - a, 0.5 + 1e-9) << "gap after " << a << " with step " << step_deg;
            // Exact equality holds only if the azimuth is already rounded to five decimals.
            EXPECT_EQ(QString::number(a, 'f', 5).toDouble(), a) << "reads back as written";
        }
        EXPECT_DOUBLE_EQ(list.front().azimuth_deg, 0.00001);
        // Every sample is on the list with its value: the skyline where covered, the fill elsewhere.
        for (const SkylineSample& s : Skyline(step_deg, 170, 190)) {
            const double at = s.azimuth_deg == 0 || s.azimuth_deg == 180 ? s.azimuth_deg + 1e-5 : s.azimuth_deg;
            // The tolerance of 1e-9 lies far below the shift of 1e-5, so a vertex left at exactly
            // 0 or 180 would not pass for the shifted one.
            const auto found = std::find_if(
                list.begin(), list.end(), [&](const HorizonVertex& v) { return std::fabs(v.azimuth_deg - at) < 1e-9; });
            ASSERT_NE(found, list.end()) << at;
            EXPECT_EQ(found->altitude_deg, s.top ? 2 : -0.7) << at;
        }
    }
}

TEST(HorizonList, PutsNoVertexBelowTheLowestAltitude)
{
    struct Case {
        const char* what;
        double top_deg, fill_deg, lowest_deg;
        double covered_deg, uncovered_deg;  ///< what the list holds at 180.5° and at 90°
    };
    // In the second row the line at -6.37 lies under the lowest altitude of -0.7 and is raised to
    // it; in the last row a limit of -90 leaves -6.37 alone.
    const Case cases[] = {
        {"a line above the dip", 2, -0.7, -0.7, 2, -0.7},
        {"a line down a near slope, below the dip", -6.37, -0.7, -0.7, -0.7, -0.7},
        {"a line just at the dip", -0.7, -0.7, -0.7, -0.7, -0.7},
        {"no lowest: the line as it is", -6.37, 0, -90, -6.37, 0},
    };
    for (const Case& c : cases) {
        const std::vector<HorizonVertex> list = HorizonList(Skyline(1, 170, 190, c.top_deg), c.fill_deg, c.lowest_deg);
        for (const HorizonVertex& v : list)
            ASSERT_GE(v.altitude_deg, c.lowest_deg) << c.what << " at " << v.azimuth_deg;
        const auto at = [&](double azimuth_deg) {
            const auto found = std::find_if(list.begin(), list.end(), [&](const HorizonVertex& v) {
                return std::fabs(v.azimuth_deg - azimuth_deg) < 1e-9;
            });
            // A missing vertex gives NaN, which equals nothing, so the comparisons below fail for
            // it.
            return found == list.end() ? std::nan("") : found->altitude_deg;
        };
        // With samples 1° apart, 181 lies inside the covered range of 170 to 190 and 90 outside
        // it, and neither is shifted as 180 is.
        EXPECT_EQ(at(181), c.covered_deg) << c.what;
        EXPECT_EQ(at(90), c.uncovered_deg) << c.what;
    }
}

struct TimeZoneCase {
    double latitude_deg, longitude_deg;
    const char* zone;  ///< nullptr for none
};

class DefaultTimeZones : public ::testing::TestWithParam<TimeZoneCase> { };

TEST_P(DefaultTimeZones, AreTokyosWithinJapanAndItsSeasOnly)
{
    const TimeZoneCase& c = GetParam();
    const std::optional<QString> zone = DefaultTimeZone({c.latitude_deg, c.longitude_deg});
    // An empty optional differs from one that holds a null string, so a row without a zone is
    // compared with std::nullopt.
    if (c.zone)
        EXPECT_EQ(zone, QString::fromLatin1(c.zone)) << c.latitude_deg << " " << c.longitude_deg;
    else
        EXPECT_EQ(zone, std::nullopt) << c.latitude_deg << " " << c.longitude_deg;
}

// The rows outline a box from 20 to 46 north and 122 to 154 east, edges included. Each of the four
// rows just outside misses one edge by 0.0001 while its other coordinate is within range.
INSTANTIATE_TEST_SUITE_P(Places, DefaultTimeZones,
                         ::testing::Values(TimeZoneCase{35.626, 139.245, "Asia/Tokyo"},  // 高尾山
                                           TimeZoneCase{24.34, 124.16, "Asia/Tokyo"},    // 石垣島
                                           TimeZoneCase{45.41, 141.67, "Asia/Tokyo"},    // 稚内
                                           TimeZoneCase{20, 122, "Asia/Tokyo"},          // the corners belong to it
                                           TimeZoneCase{46, 154, "Asia/Tokyo"},          //
                                           TimeZoneCase{20.42, 136.07, "Asia/Tokyo"},    // 沖ノ鳥島
                                           TimeZoneCase{19.9999, 136.07, nullptr},       // just outside, on each side
                                           TimeZoneCase{46.0001, 142, nullptr},          //
                                           TimeZoneCase{25.03, 121.9999, nullptr},       //
                                           TimeZoneCase{24.28, 154.0001, nullptr},       //
                                           TimeZoneCase{-35.6, 139.2,
                                                        nullptr},  // the same numbers south of the equator
                                           TimeZoneCase{35.6, -139.2, nullptr},            // and west of Greenwich
                                           TimeZoneCase{39.742476, -105.1786, nullptr}));  // Golden, Colorado

// The whole text has to be a zone's name: a valid name followed by a line break and more text is
// refused, as are a misspelling, a city alone and a path.
TEST(IsKnownTimeZone, TakesTheSystemsZoneNamesOnly)
{
    for (const char* name : {"Asia/Tokyo", "Europe/London", "America/Denver", "UTC"})
        EXPECT_TRUE(IsKnownTimeZone(QString::fromLatin1(name))) << name << " (tzdata, see scripts/install-deps.sh)";
    // A text that reads as a POSIX rule is no zone's name.
    for (const char* name : {"", "Asia/Tokio", "Tokyo", "JST-9", "Asia/Tokyo\ntimezone = x", "../../etc/passwd"})
        EXPECT_FALSE(IsKnownTimeZone(QString::fromLatin1(name))) << name;
}

}  // namespace
