/*
 * Checks two parts of the landscape export: the text of an angle and the closed list of horizon
 * points. Angles go through a table of values and expected strings. The list is built from an
 * artificial skyline and tested at three sampling steps for order, spacing and fidelity to the
 * samples.
 */
#include "export/StellariumLandscape.h"

#include "QStringPrinter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct AngleCase {
    double degrees;
    const char16_t* text;
};

class StellariumAngles : public ::testing::TestWithParam<AngleCase> { };

TEST_P(StellariumAngles, RoundToTenthsOfASecondAndCarry)
{
    EXPECT_EQ(StellariumAngle(GetParam().degrees), QString::fromUtf16(GetParam().text));
}

// -33.8568 leaves 0.8568 * 60 = 51.408 minutes and 0.408 * 60 = 24.48 seconds, rounded to 24.5.
// 35.99999 comes to 59.964 seconds, which rounds to 60.0 and carries through the minutes to 36
// degrees. -1e-8 rounds to zero and then takes a plus sign.
INSTANTIATE_TEST_SUITE_P(Table, StellariumAngles,
                         ::testing::Values(AngleCase{35 + 37 / 60.0 + 31.0 / 3600, u"+35d37'31.0\""},
                                           AngleCase{139 + 14 / 60.0 + 37.0 / 3600, u"+139d14'37.0\""},
                                           AngleCase{-33.8568, u"-33d51'24.5\""}, AngleCase{35.99999, u"+36d00'00.0\""},
                                           AngleCase{0, u"+0d00'00.0\""}, AngleCase{-1e-8, u"+0d00'00.0\""}));

// A skyline sampled every `step_deg`, covered (at 2°) only between `from_deg` and `to_deg`.
std::vector<SkylineSample> Skyline(double step_deg, double from_deg, double to_deg)
{
    std::vector<SkylineSample> skyline;
    for (int k = 0; k * step_deg < 360; ++k) {
        SkylineSample s;
        s.azimuth_deg = k * step_deg;
        if (s.azimuth_deg >= from_deg && s.azimuth_deg <= to_deg)
            s.top = SkylineTop{2, 10, 100, 101};
        skyline.push_back(s);
    }
    return skyline;
}

TEST(HorizonList, CoversTheCircleWithoutWideGapsAndAvoidsNorthAndSouth)
{
    // 0.1 is finer than the half degree allowed between vertices, while 1 and 7 need extra ones in
    // between. 7 does not divide 360 either, so the last gap, from 357 to north, is shorter than
    // the others.
    for (double step_deg : {0.1, 1.0, 7.0}) {
        const std::vector<HorizonVertex> list = HorizonList(Skyline(step_deg, 170, 190), -0.7);
        ASSERT_FALSE(list.empty());
        for (size_t i = 0; i < list.size(); ++i) {
            const double a = list[i].azimuth_deg;
            EXPECT_NE(a, 0);
            EXPECT_NE(a, 180);
            EXPECT_GE(a, 0);
            EXPECT_LT(a, 360);
            // The last vertex is followed by the first one a full turn on, so the gap across north
            // is checked too.
            const double next = i + 1 < list.size() ? list[i + 1].azimuth_deg : list.front().azimuth_deg + 360;
            EXPECT_GT(next, a) << "ascending at " << a;
            EXPECT_LE(next - a, 0.5 + 1e-9) << "gap after " << a << " with step " << step_deg;
            EXPECT_EQ(QString::number(a, 'f', 5).toDouble(), a) << "reads back as written";
        }
        EXPECT_DOUBLE_EQ(list.front().azimuth_deg, 0.00001);
        // Every sample is on the list with its value: the skyline where covered, the fill elsewhere.
        for (const SkylineSample& s : Skyline(step_deg, 170, 190)) {
            // Samples due north and south are looked up 0.00001° further on, the smallest step
            // that five decimals can hold.
            const double at = s.azimuth_deg == 0 || s.azimuth_deg == 180 ? s.azimuth_deg + 1e-5 : s.azimuth_deg;
            const auto v = std::find_if(list.begin(), list.end(),
                                        [&](const HorizonVertex& h) { return std::fabs(h.azimuth_deg - at) < 1e-9; });
            ASSERT_NE(v, list.end()) << at;
            EXPECT_EQ(v->altitude_deg, s.top ? 2 : -0.7) << at;
        }
    }
}

}  // namespace
