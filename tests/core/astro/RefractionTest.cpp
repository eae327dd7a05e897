#include "astro/Refraction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr double pressureTolerance_hPa = 0.01;

struct PressureCase {
    double elevation_m;
    double pressure_hPa;
};

TEST(StandardPressure, FollowsTheStandardAtmosphereThroughTheTropopause)
{
    // The standard atmosphere's defining values at sea level, the tropopause and the top of its isothermal layer.
    for (const PressureCase& c : {PressureCase{0, 1013.25}, PressureCase{11000, 226.32}, PressureCase{20000, 54.75}})
        EXPECT_NEAR(StandardPressure_hPa(c.elevation_m), c.pressure_hPa, pressureTolerance_hPa) << c.elevation_m;
    EXPECT_GT(StandardPressure_hPa(-1e6), StandardPressure_hPa(0));
    EXPECT_GT(StandardPressure_hPa(1e6), 0) << "stays positive however high";
}

TEST(Refraction, GivesTheSolarPositionAlgorithmsCorrection)
{
    // NREL's worked example: true elevation 39.872046° at 820 hPa and 11 °C is raised by 0.016332°.
    EXPECT_NEAR(Refraction_deg(39.872046, {820, 11}), 0.016332, 5e-7);
}

TEST(Refraction, RaisesTheHorizonByTheClassicalThirtyFourToThirtyFiveMinutes)
{
    // The true altitude of a body seen on the horizon in the formula's own air.
    const Atmosphere air{1010, 10};
    double below = -2, above = 0;
    while (above - below > 1e-9) {
        const double middle = (below + above) / 2;
        (ApparentAltitude_deg(middle, air) < 0 ? below : above) = middle;
    }
    EXPECT_GT(-below * 60, 34);
    EXPECT_LT(-below * 60, 35);
}

TEST(Refraction, IsFiniteAndNeverLowersTheApparentAltitudeAnywhere)
{
    for (const Atmosphere& air : {Atmosphere{1013.25, 10}, Atmosphere{500, -40}, Atmosphere{0, 10}}) {
        double previous = -std::numeric_limits<double>::infinity();
        for (double h = -90; h <= 90; h += 0.01) {
            const double apparent = ApparentAltitude_deg(h, air);
            ASSERT_TRUE(std::isfinite(apparent)) << h;
            ASSERT_GE(apparent, previous) << "at " << h << "° and " << air.pressure_hPa << " hPa";
            ASSERT_LT(Refraction_deg(h, air), 1.5) << h;
            previous = apparent;
        }
    }
    EXPECT_EQ(Refraction_deg(0, {0, 10}), 0) << "no air, no refraction";
}

}  // namespace
