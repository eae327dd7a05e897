/*
 * Recovers cameras from a few direction-and-pixel matches and compares them with the cameras that
 * made those matches. Project is pinned to hand-computed pixels, because the other tests use it
 * both to make their matches and to judge the answer. A known camera looks at the sample's points,
 * some of the pixels go to SolveCamera, and the returned camera must put all the points back where
 * the known one saw them. The refusal cases use a level synthetic camera instead, where the
 * geometry of each failure can be worked out by hand.
 */
#include "camera/CameraSolve.h"
#include "camera/CameraTestScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

using namespace camera_test;

namespace {

// For matches without noise; the noisy least-squares case brings its own tolerance of 1 px.
constexpr double pixelTolerance_px = 0.5;
// At a focal length of 40000 px a 6000 px wide image spans 8.58°, and 0.01° of that is about 47 px
// of focal length, so this holds the focal length to roughly 0.1 %.
constexpr double fieldOfViewTolerance_deg = 0.01;

// Where the sample's points land: 2.6° of azimuth and 2° of elevation, so a long lens.
const ImageSize landscape{6000, 4000};
const ImageSize portrait{4000, 6000};

// Judges a solution by where it puts points in the image, not by its angles one by one. The ASSERT
// lines return only from this function and not from the test, so the tests here call it last.
void ExpectEveryPointWhereTheCameraPutsIt(const CameraPose& solved, const CameraPose& truth, const ImageSize& image,
                                          double tolerance_px)
{
    const std::vector<Seen> seen = SeenPoints(truth, image);
    // No test here solves from more than five matches, so at least half of these points are new to
    // the solver. An empty list would also let the loop pass without checking anything.
    ASSERT_GE(seen.size(), 10u);
    for (const Seen& s : seen) {
        const std::optional<PixelPoint> at = Project(solved, image, s.direction);
        ASSERT_TRUE(at) << "point " << s.number;
        EXPECT_NEAR(at->x_px, s.pixel.x_px, tolerance_px) << "point " << s.number;
        EXPECT_NEAR(at->y_px, s.pixel.y_px, tolerance_px) << "point " << s.number;
    }
    // The points fill only part of the frame, so the field of view is compared too, to catch a
    // focal length that suits them but not the image's edges.
    EXPECT_NEAR(HorizontalFieldOfView_deg(solved, image), HorizontalFieldOfView_deg(truth, image),
                fieldOfViewTolerance_deg);
    EXPECT_NEAR(VerticalFieldOfView_deg(solved, image), VerticalFieldOfView_deg(truth, image),
                fieldOfViewTolerance_deg);
}

}  // namespace

struct ConventionCase {
    const char* what;
    CameraPose camera;
    Direction direction;
    // Empty where the direction must not be projected at all.
    std::optional<PixelPoint> expected;
};

class CameraConventions : public testing::TestWithParam<ConventionCase> { };

TEST_P(CameraConventions, PutDirectionsWhereTheHeaderSays)
{
    const ConventionCase& c = GetParam();
    const std::optional<PixelPoint> at = Project(c.camera, {2000, 1000}, c.direction);
    // Has to end the test on a mismatch, since the expected pixel is dereferenced below after a
    // check of the projected one only.
    ASSERT_EQ(at.has_value(), c.expected.has_value());
    if (!at)
        return;
    EXPECT_NEAR(at->x_px, c.expected->x_px, 1e-9);
    EXPECT_NEAR(at->y_px, c.expected->y_px, 1e-9);
}

// The image is 2000 × 1000 px and f = 1000 px, so the centre is (1000, 500) and 45° lies 1000 px
// from it, as tan 45° = 1. y grows downwards, hence −500 for 45° up. With k1 = 0.1 the point at
// radius 1 is stretched by 1 + 0.1 · 1² to 1100 px, so x = 2100. Pixels outside the image are
// still expected: Project must not clip them.
INSTANTIATE_TEST_SUITE_P(
    Camera, CameraConventions,
    testing::Values(
        ConventionCase{"the axis at the image's centre", {0, 0, 0, 1000, 0}, {0, 0}, PixelPoint{1000, 500}},
        ConventionCase{"east of the axis to the right", {0, 0, 0, 1000, 0}, {45, 0}, PixelPoint{2000, 500}},
        ConventionCase{"above the axis upwards", {0, 0, 0, 1000, 0}, {0, 45}, PixelPoint{1000, -500}},
        ConventionCase{"a raised camera lowers the horizon",
                       {0, 10, 0, 1000, 0},
                       {0, 0},
                       PixelPoint{1000, 500 + 1000 * std::tan(10 * std::numbers::pi / 180)}},
        // Positive roll: the camera turned clockwise; the level horizon rises to the right.
        ConventionCase{"roll raises the horizon's right",
                       {90, 0, 30, 1000, 0},
                       {135, 0},
                       PixelPoint{1000 + 1000 * std::cos(30 * std::numbers::pi / 180),
                                  500 - 1000 * std::sin(30 * std::numbers::pi / 180)}},
        ConventionCase{"a quarter turn brings the right to the top",
                       {0, 0, 90, 1000, 0},
                       {45, 0},
                       PixelPoint{1000, -500}},
        ConventionCase{"k1 pushes a point outwards", {0, 0, 0, 1000, 0.1}, {45, 0}, PixelPoint{2100, 500}},
        ConventionCase{"behind the camera: not projected", {0, 0, 0, 1000, 0}, {180, 0}, std::nullopt},
        ConventionCase{"just behind the image plane: not projected", {0, 0, 0, 1000, 0}, {90.001, 0}, std::nullopt}),
    [](const testing::TestParamInfo<ConventionCase>& given) { return "case" + std::to_string(given.index); });

struct TwoMatchCase {
    double yawOffset_deg;
    double pitchOffset_deg;
    double roll_deg;
    double focal_px;
    ImageSize image;
    double knownFocalFactor;  ///< of the true focal length; 0 for none
};

class TwoMatches : public testing::TestWithParam<TwoMatchCase> { };

TEST_P(TwoMatches, FindEveryOtherPointAndTheFieldOfView)
{
    const TwoMatchCase& c = GetParam();
    const CameraPose truth = CameraOnFuji(c.yawOffset_deg, c.pitchOffset_deg, c.roll_deg, c.focal_px);
    const auto [a, b] = FarthestPair(SeenPoints(truth, c.image));
    // Stays empty for a factor of 0. Otherwise the hint is 10 % off: 45000 · 1.1 = 49500 px means
    // a field of 6.94° instead of 7.63°, so a solver that simply adopted the hint would fail.
    std::optional<double> known;
    if (c.knownFocalFactor > 0)
        known = c.focal_px * c.knownFocalFactor;
    const CameraSolveResult result = SolveCamera({c.image, {MatchOf(a), MatchOf(b)}, known, false});
    // The streamed text is evaluated only when the assertion fails, so std::get for the failure
    // does not throw after a success.
    ASSERT_TRUE(std::holds_alternative<CameraSolution>(result))
        << MessageOf(std::get<CameraSolveFailure>(result)).toStdString();
    const CameraSolution& solution = std::get<CameraSolution>(result);
    // Compared without wrapping: for the 178° case an answer of −182° would fail, although it is
    // the same turn.
    EXPECT_NEAR(solution.camera.roll_deg, c.roll_deg, 1e-6);
    // Two matches give four pixel coordinates for four unknowns (yaw, pitch, roll and focal
    // length), so the fit is exact up to rounding.
    EXPECT_LT(solution.rms_px, 1e-6);
    ExpectEveryPointWhereTheCameraPutsIt(solution.camera, truth, c.image, pixelTolerance_px);
}

INSTANTIATE_TEST_SUITE_P(Camera, TwoMatches,
                         testing::Values(TwoMatchCase{0, 0.5, 0, 40000, landscape, 0},
                                         // Fuji off to the left and low, the camera turned: both ends on one side.
                                         TwoMatchCase{1.2, 0.9, 6, 45000, landscape, 1.1},
                                         TwoMatchCase{-0.4, -0.3, -15, 30000, portrait, 0.9},
                                         TwoMatchCase{0.3, 0.2, 178, 60000, landscape, 0}));

// One match fixes only yaw and pitch, so the focal length comes from the caller and the roll is
// taken as 0. The true camera must have no roll either, or the other points would swing away from
// their places.
TEST(CameraSolve, OneMatchTakesTheKnownFocalLengthAndNoRoll)
{
    const CameraPose truth = CameraOnFuji(0.7, -0.4, 0, 42000);
    const std::vector<Seen> seen = SeenPoints(truth, landscape);
    const CameraSolveResult result = SolveCamera({landscape, {MatchOf(seen.front())}, truth.focal_px, false});
    ASSERT_TRUE(std::holds_alternative<CameraSolution>(result));
    ExpectEveryPointWhereTheCameraPutsIt(std::get<CameraSolution>(result).camera, truth, landscape, pixelTolerance_px);
}

struct LeastSquaresCase {
    double noise_px;  ///< how far the third and fourth matches are off
    bool fitDistortion;
    double k1;
    double pointTolerance_px;
};

class LeastSquares : public testing::TestWithParam<LeastSquaresCase> { };

TEST_P(LeastSquares, FitsFromTheWidestPairAndReportsTheResiduals)
{
    const LeastSquaresCase& c = GetParam();
    CameraPose truth = CameraOnFuji(0.5, 0.3, 4, 38000);
    truth.k1 = c.k1;
    const std::vector<Seen> seen = SeenPoints(truth, landscape);
    const auto [a, b] = FarthestPair(seen);
    // The pair goes in exact. With a noise of 0.4, point 6 is then moved by (0.4, 0.4) and point
    // 104 by (−0.4, 0.4), which is 0.57 px each.
    std::vector<CameraMatch> matches = {MatchOf(a), MatchOf(b)};
    // Two more, the summit and a ridge point, off by the noise in opposite ways.
    for (const Seen& s : seen)
        if (s.number == 6 || s.number == 104)
            matches.push_back(MatchOf(s, s.number == 6 ? c.noise_px : -c.noise_px, c.noise_px));
    if (c.fitDistortion)
        for (const Seen& s : seen)
            if (s.number == 202)
                matches.push_back(MatchOf(s));
    // Proves that points 6 and 104, and 202 for the distortion, were in view; the loops above
    // silently pass over a number that was not seen.
    ASSERT_EQ(matches.size(), c.fitDistortion ? 5u : 4u);

    const CameraSolveResult result = SolveCamera({landscape, matches, std::nullopt, c.fitDistortion});
    ASSERT_TRUE(std::holds_alternative<CameraSolution>(result))
        << MessageOf(std::get<CameraSolveFailure>(result)).toStdString();
    const CameraSolution& solution = std::get<CameraSolution>(result);
    ASSERT_EQ(solution.residuals_px.size(), matches.size());
    double sum = 0;
    for (const double r : solution.residuals_px) {
        // For a noise of 0.4 the limit is 0.8 px, above the 0.57 px by which a match was moved;
        // without noise only the rounding allowance is left.
        EXPECT_LT(r, c.noise_px * 2 + 1e-6);
        sum += r * r;
    }
    // The mean is taken over the matches, not over their coordinates: four matches divide by 4,
    // not by 8.
    EXPECT_NEAR(solution.rms_px, std::sqrt(sum / double(matches.size())), 1e-12);
    // Eight coordinates against four unknowns cannot absorb the noise, so an rms near zero would
    // mean that it is not measured against the given pixels.
    if (c.noise_px > 0) {
        EXPECT_GT(solution.rms_px, c.noise_px / 10);
    }
    // A long lens shows little distortion: at the left or right edge k1 = 0.8 moves a point by
    // 3000 · 0.8 · (3000 / 38000)², about 15 px.
    if (c.fitDistortion) {
        EXPECT_NEAR(solution.camera.k1, c.k1, 1e-3);
    }
    ExpectEveryPointWhereTheCameraPutsIt(solution.camera, truth, landscape, c.pointTolerance_px);
}

INSTANTIATE_TEST_SUITE_P(Camera, LeastSquares,
                         testing::Values(LeastSquaresCase{0, false, 0, pixelTolerance_px},
                                         LeastSquaresCase{0.4, false, 0, 1.0},
                                         LeastSquaresCase{0, true, 0.8, pixelTolerance_px}));

struct RefusalCase {
    const char* what;
    std::vector<CameraMatch> matches;
    std::optional<double> knownFocal_px;
    bool fitDistortion;
    CameraSolveFailure::Kind kind;
};

class Refusals : public testing::TestWithParam<RefusalCase> { };

TEST_P(Refusals, SayWhy)
{
    const RefusalCase& c = GetParam();
    const CameraSolveResult result = SolveCamera({{2000, 1000}, c.matches, c.knownFocal_px, c.fitDistortion});
    ASSERT_TRUE(std::holds_alternative<CameraSolveFailure>(result)) << c.what;
    EXPECT_EQ(std::get<CameraSolveFailure>(result).kind, c.kind) << c.what;
    EXPECT_FALSE(MessageOf(std::get<CameraSolveFailure>(result)).isEmpty());
}

namespace {

// Level, looking north, f = 1000 on 2000 × 1000: (x, 500) lies at azimuth atan((x − 1000) / 1000).
CameraMatch LevelMatch(int number, double x_px, double azimuth_deg) { return {number, {azimuth_deg, 0}, {x_px, 500}}; }
// Gives 26.57° for 1500 and 41.99° for 1900. Matches built with it agree with one camera, so their
// refusal cannot come from a contradiction between them.
double AzimuthAt(double x_px) { return std::atan((x_px - 1000) / 1000) * 180 / std::numbers::pi; }

}  // namespace

using Kind = CameraSolveFailure::Kind;
// The rays through x = 1500 and 1900 open by atan(900 / f) − atan(500 / f). That peaks at about
// 16.6° near f = 671, so 80° fits nowhere, while 15.42° fits both f = 1000 and f = 450 and is
// ambiguous without a hint. In the fish-eye case 2 px span 30°, which needs f ≈ 3.7 px and a field
// of almost 180°. x = 2000.5 is half a pixel past the right edge.
INSTANTIATE_TEST_SUITE_P(
    Camera, Refusals,
    testing::Values(RefusalCase{"no match", {}, std::nullopt, false, Kind::NoMatch},
                    RefusalCase{"outside",
                                {LevelMatch(1, 10, 0), LevelMatch(2, 2000.5, 20)},
                                std::nullopt,
                                false,
                                Kind::OutsideImage},
                    RefusalCase{"same pixel",
                                {LevelMatch(1, 1200, 0), LevelMatch(2, 1200, 20)},
                                std::nullopt,
                                false,
                                Kind::SamePixel},
                    RefusalCase{"same direction",
                                {LevelMatch(1, 1200, 10), LevelMatch(2, 1500, 10)},
                                std::nullopt,
                                false,
                                Kind::SameDirection},
                    RefusalCase{"one match, no focal length",
                                {LevelMatch(1, 1200, 10)},
                                std::nullopt,
                                false,
                                Kind::FocalLengthUnknown},
                    RefusalCase{"both on one side, no focal length",
                                {LevelMatch(1, 1500, AzimuthAt(1500)), LevelMatch(2, 1900, AzimuthAt(1900))},
                                std::nullopt,
                                false,
                                Kind::Ambiguous},
                    RefusalCase{"wider apart than the rays can open",
                                {LevelMatch(1, 1500, 0), LevelMatch(2, 1900, 80)},
                                std::nullopt,
                                false,
                                Kind::NoFit},
                    RefusalCase{"a fish-eye",
                                {LevelMatch(1, 999, 0), LevelMatch(2, 1001, 30)},
                                std::nullopt,
                                false,
                                Kind::FieldOfViewTooWide},
                    RefusalCase{"k1 from three",
                                {LevelMatch(1, 500, AzimuthAt(500)), LevelMatch(2, 1200, AzimuthAt(1200)),
                                 LevelMatch(3, 1900, AzimuthAt(1900))},
                                std::nullopt,
                                true,
                                Kind::DistortionNeedsMoreMatches}));

// The pair of the ambiguous case again, which fits f = 1000 and f = 450. The hint of 1100 is 100
// away from one and 650 from the other, so 1000 must win, and the result is the fitted value
// rather than the hint.
TEST(CameraSolve, TakesTheFocalLengthNearestTheKnownOneWhereTwoFit)
{
    const std::vector<CameraMatch> matches
        = {LevelMatch(1, 1500, AzimuthAt(1500)), LevelMatch(2, 1900, AzimuthAt(1900))};
    const CameraSolveResult result = SolveCamera({{2000, 1000}, matches, 1100.0, false});
    ASSERT_TRUE(std::holds_alternative<CameraSolution>(result));
    EXPECT_NEAR(std::get<CameraSolution>(result).camera.focal_px, 1000, 1e-6);
    // A yaw just below 360° means the same as 0°; the remainder brings both close to 0.
    EXPECT_NEAR(std::remainder(std::get<CameraSolution>(result).camera.yaw_deg, 360.0), 0, 1e-9);
}
