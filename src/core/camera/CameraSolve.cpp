/*
 * Recovers a camera's yaw, pitch, roll and focal length, and optionally k1, from pixels matched to
 * known directions. SolveCamera first has the matches checked, then goes by their number: one
 * needs a known focal length and a level camera, two are solved in closed form, and three or more
 * start a least-squares fit from the pair of directions furthest apart. Whichever way the pose was
 * found, it then passes the same checks on focal length and field of view, has its angles wrapped
 * and its residuals measured. A refusal comes back as a failure in place of a solution, and
 * MessageOf words it for the user.
 */
#include "camera/CameraSolve.h"

#include "text/Messages.h"

#include <Eigen/Core>
#include <unsupported/Eigen/NonLinearOptimization>
#include <unsupported/Eigen/NumericalDiff>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

constexpr double degreesPerRadian = 180 / std::numbers::pi;
// Closer than these, two matches say the same thing twice.
constexpr double samePixel_px = 1e-6;
constexpr double sameDirection_rad = 1e-9;
// A root of the focal length's quadratic is kept when the angle it gives is the matches' angle.
constexpr double angleAgreement = 1e-9;
// Where a point falls behind the camera while fitting: far off, so the fit turns back.
constexpr double behindCameraResidual_px = 1e7;

using Failure = CameraSolveFailure;

// A zero vector would give NaN, so callers must pass rays that are not parallel when they
// normalize a cross product.
Vector3 Normalized(const Vector3& v)
{
    const double n = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return {v.x / n, v.y / n, v.z / n};
}
double Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vector3 Cross(const Vector3& a, const Vector3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
Vector3 Sum(const Vector3& a, const Vector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

/// A pixel's offset from the principal point, y up, as the camera frame has it.
struct Offset {
    double x = 0;
    double y = 0;
};
// Undoes the centring of ProjectCameraFrame. Together with f the offset makes the ray (x, y, f);
// k1 plays no part here.
Offset OffsetOf(const ImageSize& image, const PixelPoint& p)
{
    return {p.x_px - image.width_px / 2, image.height_px / 2 - p.y_px};
}

// The lengths cancel in atan2, so the vectors need not be normalized, and small angles keep the
// digits an arccosine would lose. The result lies in 0 to π.
double AngleBetween(const Vector3& a, const Vector3& b)
{
    return std::atan2(std::sqrt(Dot(Cross(a, b), Cross(a, b))), Dot(a, b));
}

/// The focal lengths that open the rays of two pixels by `angle_rad`.
std::vector<double> FocalLengthsOfPair(const Offset& a, const Offset& b, double angle_rad)
{
    // cos α = (a·b + f²) / √((|a|² + f²)(|b|² + f²)), squared: a quadratic in s = f².
    const double c = std::cos(angle_rad);
    const double ab = a.x * b.x + a.y * b.y;
    const double aa = a.x * a.x + a.y * a.y;
    const double bb = b.x * b.x + b.y * b.y;
    // For pixels 1000 px left and right of the centre and α = 90°: qa = 1, qb = −2·10⁶, qc = 10¹²,
    // so s = 10⁶ twice and f = 1000, each ray lying 45° off the axis.
    const double qa = 1 - c * c;
    const double qb = 2 * ab - c * c * (aa + bb);
    const double qc = ab * ab - c * c * aa * bb;
    std::vector<double> roots;
    // Near α = 0 or π the s² term vanishes and dividing by qa would blow up; what is left is
    // linear in s.
    if (std::abs(qa) < std::numeric_limits<double>::epsilon()) {
        if (qb != 0)
            roots.push_back(-qc / qb);
    } else {
        const double discriminant = qb * qb - 4 * qa * qc;
        if (discriminant >= 0) {
            // The form that loses no digits when the roots differ much.
            const double q = -0.5 * (qb + std::copysign(std::sqrt(discriminant), qb));
            roots.push_back(q / qa);
            // q is 0 only when qb and the discriminant both are; the double root 0 is then already
            // in the list.
            if (q != 0)
                roots.push_back(qc / q);
        }
    }
    std::vector<double> focals;
    for (const double s : roots) {
        if (!(s > 0))
            continue;
        const double f = std::sqrt(s);
        // Squaring the cosine lost its sign, so a root may open the rays by π − α instead of α.
        // Measuring the angle again drops such roots, and the second test drops a double root's
        // copy.
        const double opened = AngleBetween({a.x, a.y, f}, {b.x, b.y, f});
        if (std::abs(opened - angle_rad) <= angleAgreement * std::max(1.0, angle_rad)
            && std::none_of(focals.begin(), focals.end(), [&](double g) { return std::abs(g - f) <= 1e-9 * f; }))
            focals.push_back(f);
    }
    return focals;
}

/// The pose whose camera frame has east, north, up as the given columns.
CameraPose PoseOfAxes(const Vector3& right, const Vector3& forward, double focal_px)
{
    // Yaw and pitch come from the forward axis alone. Roll follows from CameraFrameOf's right =
    // cos φ · levelRight − sin φ · levelUp: its products with the two level axes are cos φ and
    // −sin φ. k1 stays 0.
    CameraPose pose;
    pose.focal_px = focal_px;
    const double psi = std::atan2(forward.x, forward.y);
    // Rounding can push the component slightly past ±1, where asin would return NaN.
    const double theta = std::asin(std::clamp(forward.z, -1.0, 1.0));
    const Vector3 levelRight{std::cos(psi), -std::sin(psi), 0};
    const Vector3 levelUp{-std::sin(theta) * std::sin(psi), -std::sin(theta) * std::cos(psi), std::cos(theta)};
    pose.yaw_deg = psi * degreesPerRadian;
    pose.pitch_deg = theta * degreesPerRadian;
    pose.roll_deg = std::atan2(-Dot(right, levelUp), Dot(right, levelRight)) * degreesPerRadian;
    return pose;
}

/// The rotation that carries two rays of the camera onto two world
/// directions opening the same angle, as the pose it makes. The rays are
/// given as right, forward, up: turned the same way as east, north, up.
CameraPose PoseOfPair(const Vector3& ray1, const Vector3& ray2, const Vector3& world1, const Vector3& world2,
                      double focal_px)
{
    // Frames on the bisector and the normal of each pair; the rotation takes one onto the other.
    const Vector3 c1 = Normalized(Sum(Normalized(ray1), Normalized(ray2)));
    const Vector3 c2 = Normalized(Cross(ray1, ray2));
    const Vector3 c3 = Cross(c1, c2);
    const Vector3 w1 = Normalized(Sum(world1, world2));
    const Vector3 w2 = Normalized(Cross(world1, world2));
    const Vector3 w3 = Cross(w1, w2);
    // A camera axis e in the world: Σ w_i (c_i · e).
    const auto toWorld = [&](const Vector3& e) {
        const double a = Dot(c1, e), b = Dot(c2, e), c = Dot(c3, e);
        return Vector3{w1.x * a + w2.x * b + w3.x * c, w1.y * a + w2.y * b + w3.y * c, w1.z * a + w2.z * b + w3.z * c};
    };
    return PoseOfAxes(toWorld({1, 0, 0}), toWorld({0, 1, 0}), focal_px);
}

std::vector<CameraPose> SolvePair(const ImageSize& image, const CameraMatch& m1, const CameraMatch& m2)
{
    const Offset a = OffsetOf(image, m1.pixel);
    const Offset b = OffsetOf(image, m2.pixel);
    const Vector3 d1 = UnitVectorOf(m1.direction);
    const Vector3 d2 = UnitVectorOf(m2.direction);
    std::vector<CameraPose> poses;
    // The rays are ordered right, forward, up, unlike the right, up, depth of CameraFrameOf; that
    // order would be mirrored against east, north, up and spoil the cross products. Each focal
    // length gives one pose, so the list can be empty.
    for (const double f : FocalLengthsOfPair(a, b, AngleBetween(d1, d2)))
        poses.push_back(PoseOfPair({a.x, f, a.y}, {b.x, f, b.y}, d1, d2, f));
    return poses;
}

// Solves for pitch and yaw with roll and k1 left at 0, since one match gives only two equations.
std::optional<CameraPose> SolveSingle(const ImageSize& image, const CameraMatch& match, double focal_px)
{
    const Offset a = OffsetOf(image, match.pixel);
    const Vector3 ray = Normalized({a.x, a.y, focal_px});
    // Level camera: the ray's elevation is sin E = y cos θ + z sin θ.
    const double rho = std::hypot(ray.y, ray.z);
    const double sinE = std::sin(match.direction.elevation_deg / degreesPerRadian);
    // Pitching a level camera moves this ray's sin E between −rho and rho only. A pixel 2000 px
    // beside the centre with f = 2000 has rho ≈ 0.707, so an elevation of 60° (sine 0.866) cannot
    // be reached.
    if (std::abs(sinE) > rho)
        return std::nullopt;
    // The sum equals rho · sin(θ + atan2(y, z)), solved here for θ. Taking asin's own branch keeps
    // `north` from turning negative, so the camera does not see the point over its top.
    const double theta = std::asin(sinE / rho) - std::atan2(ray.y, ray.z);
    const double north = -ray.y * std::sin(theta) + ray.z * std::cos(theta);
    CameraPose pose;
    pose.focal_px = focal_px;
    pose.pitch_deg = theta * degreesPerRadian;
    // The ray's own bearing from the optical axis is taken off the match's azimuth: 45° for that
    // pixel at elevation 0. The result may leave 0 to 360 until SolveCamera wraps it.
    pose.yaw_deg = match.direction.azimuth_deg - std::atan2(ray.x, north) * degreesPerRadian;
    return pose;
}

/// The residuals of every match in x and y for the fitted parameters
/// yaw, pitch, roll, focal length and, when fitted, k1.
struct FitFunctor {
    using Scalar = double;
    using InputType = Eigen::VectorXd;
    using ValueType = Eigen::VectorXd;
    using JacobianType = Eigen::MatrixXd;
    enum { InputsAtCompileTime = Eigen::Dynamic, ValuesAtCompileTime = Eigen::Dynamic };

    // Borrowed, not owned: both pointers must be set before the first evaluation and outlive the
    // fit.
    const ImageSize* image = nullptr;
    const std::vector<CameraMatch>* matches = nullptr;
    int parameterCount = 4;

    int inputs() const { return parameterCount; }
    // Two per match. Fit is reached with at least three matches, so six or more residuals meet
    // four or five parameters; the solver refuses fewer residuals than parameters.
    int values() const { return int(2 * matches->size()); }

    // The values fill CameraPose in its declaration order, so reordering its fields would silently
    // mix up the parameters.
    static CameraPose PoseOf(const Eigen::VectorXd& p) { return {p[0], p[1], p[2], p[3], p.size() > 4 ? p[4] : 0.0}; }

    int operator()(const Eigen::VectorXd& p, Eigen::VectorXd& residuals) const
    {
        const CameraPose pose = PoseOf(p);
        for (size_t i = 0; i < matches->size(); ++i) {
            const CameraMatch& m = (*matches)[i];
            const std::optional<PixelPoint> at = Project(pose, *image, m.direction);
            // Signed differences rather than a distance, which would have no smooth derivative
            // where a match fits exactly.
            residuals[Eigen::Index(2 * i)] = at ? at->x_px - m.pixel.x_px : behindCameraResidual_px;
            residuals[Eigen::Index(2 * i + 1)] = at ? at->y_px - m.pixel.y_px : behindCameraResidual_px;
        }
        return 0;
    }
};

CameraPose Fit(const ImageSize& image, const std::vector<CameraMatch>& matches, const CameraPose& start,
               bool fitDistortion)
{
    FitFunctor functor;
    functor.image = &image;
    functor.matches = &matches;
    functor.parameterCount = fitDistortion ? 5 : 4;
    Eigen::VectorXd p(functor.parameterCount);
    p << start.yaw_deg, start.pitch_deg, start.roll_deg, start.focal_px;
    // The starting pose comes from a pair solved without distortion, so 0 is the matching value.
    if (fitDistortion)
        p[4] = 0;
    // NumericalDiff copies the functor, so its pointers and parameter count have to be filled in
    // before this line. Central differences supply the Jacobian that FitFunctor does not.
    Eigen::NumericalDiff<FitFunctor, Eigen::Central> numeric(functor);
    Eigen::LevenbergMarquardt<Eigen::NumericalDiff<FitFunctor, Eigen::Central>> solver(numeric);
    solver.parameters.xtol = 1e-12;
    solver.parameters.ftol = 1e-12;
    solver.parameters.maxfev = 2000;
    // Overwrites p with the best parameters found. The status is not passed on; SolveCamera judges
    // the pose by its residuals.
    solver.minimize(p);
    return FitFunctor::PoseOf(p);
}

// One infinite residual makes the result infinite, which SolveCamera relies on to reject a pose.
double Rms(const std::vector<double>& residuals)
{
    double sum = 0;
    for (const double r : residuals)
        sum += r * r;
    return residuals.empty() ? 0 : std::sqrt(sum / double(residuals.size()));
}

double Wrapped(double angle_deg, double low_deg)
{
    // fmod keeps the sign of its first argument, hence the added turn: 190 with low −180 gives 10
    // and then −170, while −30 with low 0 gives 330.
    double a = std::fmod(angle_deg - low_deg, 360.0);
    if (a < 0)
        a += 360;
    return a + low_deg;
}

// Reports the first problem found, and pixels outside the image come before any comparison of
// pairs. The pair tests keep zero angles and coincident rays out of the closed-form solution.
std::optional<Failure> CheckMatches(const CameraSolveRequest& request)
{
    const std::vector<CameraMatch>& matches = request.matches;
    if (matches.empty())
        return Failure{Failure::Kind::NoMatch};
    for (const CameraMatch& m : matches)
        if (!InFrame(request.image, m.pixel))
            return Failure{Failure::Kind::OutsideImage, m.number};
    for (size_t i = 0; i < matches.size(); ++i)
        for (size_t j = i + 1; j < matches.size(); ++j) {
            const CameraMatch& a = matches[i];
            const CameraMatch& b = matches[j];
            if (std::hypot(a.pixel.x_px - b.pixel.x_px, a.pixel.y_px - b.pixel.y_px) < samePixel_px)
                return Failure{Failure::Kind::SamePixel, a.number, b.number};
            if (AngleBetween(UnitVectorOf(a.direction), UnitVectorOf(b.direction)) < sameDirection_rad)
                return Failure{Failure::Kind::SameDirection, a.number, b.number};
        }
    if (request.fitDistortion && int(matches.size()) < fewestMatchesForDistortion)
        return Failure{Failure::Kind::DistortionNeedsMoreMatches};
    return std::nullopt;
}

/// Of the poses two matches allow, the one whose focal length is nearest the known one.
std::variant<CameraPose, Failure> ChoosePose(const std::vector<CameraPose>& poses, const std::optional<double>& known)
{
    if (poses.empty())
        return Failure{Failure::Kind::NoFit};
    // A lone pose is taken whatever the known focal length says; that value only decides between
    // two. With 1500 and 4000 px on offer and 3000 known, 4000 wins, being 1000 away against 1500.
    if (poses.size() == 1)
        return poses.front();
    if (!known)
        return Failure{Failure::Kind::Ambiguous};
    return *std::min_element(poses.begin(), poses.end(), [&](const CameraPose& a, const CameraPose& b) {
        return std::abs(a.focal_px - *known) < std::abs(b.focal_px - *known);
    });
}

}  // namespace

// Distances in pixels, in the order of the matches; a match behind the camera counts as infinity.
std::vector<double> MatchResiduals(const CameraPose& camera, const ImageSize& image,
                                   const std::vector<CameraMatch>& matches)
{
    std::vector<double> residuals;
    residuals.reserve(matches.size());
    for (const CameraMatch& m : matches) {
        const std::optional<PixelPoint> at = Project(camera, image, m.direction);
        residuals.push_back(at ? std::hypot(at->x_px - m.pixel.x_px, at->y_px - m.pixel.y_px)
                               : std::numeric_limits<double>::infinity());
    }
    return residuals;
}

CameraSolveResult SolveCamera(const CameraSolveRequest& request)
{
    if (const std::optional<Failure> refused = CheckMatches(request))
        return *refused;
    const std::vector<CameraMatch>& matches = request.matches;
    std::optional<CameraPose> pose;
    if (matches.size() == 1) {
        if (!request.knownFocal_px || !(*request.knownFocal_px > 0))
            return Failure{Failure::Kind::FocalLengthUnknown};
        pose = SolveSingle(request.image, matches.front(), *request.knownFocal_px);
        if (!pose)
            return Failure{Failure::Kind::NoFit};
    } else if (matches.size() == 2) {
        // Two matches give four equations for yaw, pitch, roll and focal length, so no fit is
        // needed.
        const auto chosen = ChoosePose(SolvePair(request.image, matches[0], matches[1]), request.knownFocal_px);
        if (const auto* failure = std::get_if<Failure>(&chosen))
            return *failure;
        pose = std::get<CameraPose>(chosen);
    } else {
        size_t wideA = 0, wideB = 1;
        // Below any angle, so the first pair is always taken.
        double widest = -1;
        for (size_t i = 0; i < matches.size(); ++i)
            for (size_t j = i + 1; j < matches.size(); ++j) {
                const double angle
                    = AngleBetween(UnitVectorOf(matches[i].direction), UnitVectorOf(matches[j].direction));
                if (angle > widest) {
                    widest = angle;
                    wideA = i;
                    wideB = j;
                }
            }
        // Both focal lengths of an ambiguous pair are tried: the other matches tell them apart.
        std::optional<double> bestRms;
        // When the widest pair allows no focal length, the loop does not run and the result is
        // NoFit.
        for (const CameraPose& start : SolvePair(request.image, matches[wideA], matches[wideB])) {
            const CameraPose fitted = Fit(request.image, matches, start, request.fitDistortion);
            const double rms = Rms(MatchResiduals(fitted, request.image, matches));
            if (std::isfinite(rms) && (!bestRms || rms < *bestRms)) {
                bestRms = rms;
                pose = fitted;
            }
        }
        if (!pose)
            return Failure{Failure::Kind::NoFit};
    }
    // The fit is unconstrained and may end at a negative focal length. This has to be tested
    // before the fields of view, which would then be negative and pass the upper limit.
    if (!(pose->focal_px > 0))
        return Failure{Failure::Kind::NonPositiveFocalLength};
    if (std::max(HorizontalFieldOfView_deg(*pose, request.image), VerticalFieldOfView_deg(*pose, request.image))
        > widestFieldOfView_deg)
        return Failure{Failure::Kind::FieldOfViewTooWide};
    // Whole turns change no projection, so the residuals below still describe the fitted pose.
    pose->yaw_deg = Wrapped(pose->yaw_deg, 0);
    pose->roll_deg = Wrapped(pose->roll_deg, -180);
    CameraSolution solution;
    solution.camera = *pose;
    solution.residuals_px = MatchResiduals(*pose, request.image, matches);
    solution.rms_px = Rms(solution.residuals_px);
    // Fitted poses have passed this test already; here it catches a pose from one or two matches
    // that puts a match behind the camera.
    if (!std::isfinite(solution.rms_px))
        return Failure{Failure::Kind::NoFit};
    return solution;
}

QString MessageOf(const CameraSolveFailure& failure)
{
    using Kind = CameraSolveFailure::Kind;
    switch (failure.kind) {
    case Kind::NoMatch:
        return Messages::noMatchGiven();
    case Kind::OutsideImage:
        return Messages::matchOutsidePhoto(failure.number);
    case Kind::SamePixel:
        return Messages::matchesAtSamePixel(failure.number, failure.otherNumber);
    case Kind::SameDirection:
        return Messages::matchesInSameDirection(failure.number, failure.otherNumber);
    case Kind::FocalLengthUnknown:
        return Messages::focalLengthUnknown();
    case Kind::Ambiguous:
        return Messages::cameraAmbiguous();
    // Shares the general message after the switch, which also serves a value outside the
    // enumeration.
    case Kind::NoFit:
        break;
    case Kind::DistortionNeedsMoreMatches:
        return Messages::distortionNeedsMoreMatches();
    case Kind::NonPositiveFocalLength:
        return Messages::focalLengthNotPositive();
    case Kind::FieldOfViewTooWide:
        return Messages::fieldOfViewTooWide();
    }
    return Messages::cameraNotFound();
}
