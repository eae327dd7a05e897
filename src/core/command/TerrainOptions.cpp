/*
 * Turns the terrain options of a command line into TerrainOptions, opens the elevation model they
 * name and answers questions about it: elevations, sight lines, a panorama and a check of typed
 * elevations. TerrainOptionsOf comes first, then OpenTerrainModel, then AimTerrain, which fills
 * the `eye` that the sight lines and the step-based panorama start from; OpenTerrain does the last
 * two together. Points are moved to the model's datum by OnModel before each lookup. The Streams
 * overloads only add a progress line around the overloads that do the computing.
 */
#include "command/TerrainOptions.h"

#include "terrain/TerrainMessages.h"
#include "text/NumericText.h"
#include "text/Units.h"
#include "visibility/EarthCurvature.h"

#include <QFile>

#include <cmath>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace Command {

namespace {

    const QString terrainOption = QStringLiteral("--terrain");
    const QString datumOption = QStringLiteral("--datum");
    const QString eyeHeightOption = QStringLiteral("--eye-height");
    const QString maxDistanceOption = QStringLiteral("--max-distance");
    const QString crestDropOption = QStringLiteral("--crest-drop");

    // A viewpoint this far below the model's ground is worth a word: the
    // model's cells average a summit down by a metre or two.
    constexpr double belowGroundAllowance_m = 2;

    // The limits of the numbers the options take.
    constexpr double highestEye_m = 10'000;
    constexpr double farthestSight_km = 1'000;
    constexpr double largestCrestDrop_deg = 10;

    // Whether the device is a terminal: only there is a progress line rewritten.
    bool IsTerminal(QIODevice& device)
    {
#ifdef Q_OS_UNIX
        // A device that is not a QFile, such as a buffer, gives null here and counts as no
        // terminal; so does a file without a descriptor, whose handle is -1.
        const auto* file = qobject_cast<QFile*>(&device);
        return file && file->handle() >= 0 && isatty(file->handle()) == 1;
#else
        Q_UNUSED(device);
        return false;
#endif
    }

    // One line on a terminal, rewritten as the work goes on; nothing elsewhere.
    TerrainProgress ProgressOn(Streams& streams)
    {
        if (!IsTerminal(streams.err))
            return {};
        // `shown` starts at -1 so that 0 % is written too. A line is written only when the whole
        // percent changes: 0.421 writes 42, and 0.428 after it writes nothing. The function holds
        // `streams` by reference and must not outlive it.
        return [&streams, shown = -1](double fraction) mutable {
            const int percent = int(fraction * 100);
            if (percent != shown) {
                shown = percent;
                streams.err.write(QStringLiteral("\r地形を計算しています… %1%").arg(percent).toUtf8());
                if (percent >= 100)
                    streams.err.write("\r\033[K");
            }
            return true;
        };
    }

    // Clears the line that stays behind when the work ends before 100 %, as after a failure.
    // Clearing it a second time after 100 % does no harm.
    void EndProgress(Streams& streams)
    {
        if (IsTerminal(streams.err))
            streams.err.write("\r\033[K");
    }

    // Both limits are allowed values. The range test is written as a negation so that a NaN, for
    // which each comparison is false, is refused as well.
    std::optional<double> NumberIn(const ParsedArguments& given, const QString& name, double low, double high)
    {
        const QString text = given.value(name);
        const double value = LeadingNumber(text);
        if (!IsNumericText(text) || !(value >= low && value <= high))
            return std::nullopt;
        return value;
    }

}  // namespace

// A new option has to be added here, to the help, to TerrainOptionsOf and to its list of options
// that need --terrain.
QList<OptionRule> TerrainOptionRules()
{
    return {{terrainOption, 1}, {datumOption, 1}, {eyeHeightOption, 1}, {maxDistanceOption, 1}, {crestDropOption, 1}};
}

QString TerrainOptionsHelp()
{
    return QStringLiteral(
        "  --terrain PATH            an elevation model: a raster GDAL reads, the survey's DEM XML, a zip\n"
        "                            of them or a folder; repeat it for more (where they overlap the finer wins)\n"
        "  --datum tokyo             the file's coordinates are on the Tokyo Datum (old maps)\n"
        "  --eye-height M            raises the viewpoint for the terrain's sights, metres (default 0)\n"
        "  --max-distance KM         how far the terrain is looked at (default 300)\n"
        "  --crest-drop DEG          how far the ground behind a ridge line falls (default 0.05)\n");
}

// Without the option the answer is false. The comparison heeds case, so "Tokyo" is a wrong call.
std::variant<bool, Failure> TokyoDatumOf(const ParsedArguments& given)
{
    if (!given.has(datumOption))
        return false;
    if (given.value(datumOption) != u"tokyo")
        return Failure{exitWrongCall,
                       QStringLiteral("--datum には tokyo を指定して下さい: ") + given.value(datumOption)};
    return true;
}

// Three outcomes: an empty optional when no terrain is asked for, the options, or a failure for
// the first value refused in the order datum, eye height, distance, crest drop. Options not given
// keep the defaults of TerrainOptions.
std::variant<std::optional<TerrainOptions>, Failure> TerrainOptionsOf(const ParsedArguments& given)
{
    if (!given.has(terrainOption)) {
        // Without a model these options would have no effect, so they are refused rather than
        // ignored.
        for (const QString& other : {datumOption, eyeHeightOption, maxDistanceOption, crestDropOption})
            if (given.has(other))
                return Failure{exitWrongCall, other + QStringLiteral(" は --terrain と一緒に指定して下さい")};
        return std::optional<TerrainOptions>();
    }
    TerrainOptions options;
    options.paths = given.values(terrainOption);
    const auto tokyo = TokyoDatumOf(given);
    if (const auto* failure = std::get_if<Failure>(&tokyo))
        return *failure;
    options.tokyoDatum = std::get<bool>(tokyo);
    if (given.has(eyeHeightOption)) {
        const auto v = NumberIn(given, eyeHeightOption, 0, highestEye_m);
        if (!v)
            return Failure{exitWrongCall, QStringLiteral("--eye-height には 0～10000 の高さ (m) を指定して下さい")};
        options.eyeHeight_m = *v;
    }
    if (given.has(maxDistanceOption)) {
        // The message spells the limits out as 0.5～1000 km, so it has to change together with
        // nearestTerrainSight_m and farthestSight_km.
        const auto v = NumberIn(given, maxDistanceOption, nearestTerrainSight_m / metresPerKilometre, farthestSight_km);
        if (!v)
            return Failure{exitWrongCall, QStringLiteral("--max-distance には 0.5～1000 の距離 (km) を指定して下さい")};
        options.maxDistance_m = *v * metresPerKilometre;
    }
    if (given.has(crestDropOption)) {
        const auto v = NumberIn(given, crestDropOption, 0, largestCrestDrop_deg);
        if (!v)
            return Failure{exitWrongCall, QStringLiteral("--crest-drop には 0～10 の角度 (度) を指定して下さい")};
        options.crestDrop_deg = *v;
    }
    return std::optional<TerrainOptions>(options);
}

// When the shift gives nothing, the coordinates are used as they stand. AimTerrain therefore tests
// the shift of the viewpoint itself before it calls this.
LatitudeLongitude Terrain::OnModel(double latitude_deg, double longitude_deg) const
{
    if (options.tokyoDatum)
        if (const std::optional<LatitudeLongitude> moved = TokyoToJgd2011(latitude_deg, longitude_deg))
            return *moved;
    return {latitude_deg, longitude_deg};
}

// Leaves `eye` and `groundAtEye_m` unset. TerrainElevations and TerrainLintCheck need only the
// model and options; sight lines need AimTerrain first.
std::variant<Terrain, Failure> OpenTerrainModel(const TerrainOptions& options)
{
    auto opened = TerrainModel::Open(options.paths);
    if (auto* failure = std::get_if<TerrainFailure>(&opened))
        return Failure{exitBadData, failure->message};
    Terrain terrain;
    terrain.model = std::move(std::get<std::unique_ptr<TerrainModel>>(opened));
    terrain.options = options;
    return terrain;
}

LintPointCheck TerrainLintCheck(const Terrain& terrain)
{
    // A typed elevation this far from the model's is more than a model's error or a summit's
    // cell averaged down: a misread map, a wrong datum or a slip of the keys.
    static constexpr double elevationAllowance_m = 30;
    static constexpr double elevationAllowanceShare = 0.03;
    // The check holds `terrain` by reference, so the terrain must stay alive and in place while
    // the check is in use.
    return [&terrain](int number, const PointRecord& p) -> std::optional<LintPointFinding> {
        QString name = p.pointName.trimmed();
        // The two-argument arg() fills both places in one pass, so a "%1" inside a point's name is
        // left as typed.
        const QString label = name.isEmpty() ? QStringLiteral("点 %1").arg(number)
                                             : QStringLiteral("点 %1「%2」").arg(QString::number(number), name);
        const LatitudeLongitude at = terrain.OnModel(p.latitude, p.longitude);
        const std::optional<double> model_m = terrain.model->ElevationAt(at.latitude_deg, at.longitude_deg);
        if (!model_m)
            return LintPointFinding{LintSeverity::Note, u"KZ141", label + QStringLiteral("は地形モデルの範囲外です")};
        // The larger allowance wins: at 500 m the share is 15 m, so 30 m holds; at 3000 m it is 90
        // m. The two meet at 1000 m. fabs keeps the share positive for points below sea level.
        const double limit_m = std::max(elevationAllowance_m, elevationAllowanceShare * std::fabs(p.elevation));
        if (std::fabs(p.elevation - *model_m) <= limit_m)
            return std::nullopt;
        // The args are applied to the literal before it is joined to `label`, which keeps the name
        // out of the substitution here too.
        QString message = label
            + QStringLiteral("の標高 %1 m は地形モデルの %2 m と %3 m 違います（許容 %4 m）")
                  .arg(Shortest(p.elevation))
                  .arg(*model_m, 0, 'f', 1)
                  .arg(std::fabs(p.elevation - *model_m), 0, 'f', 1)
                  .arg(limit_m, 0, 'f', 0);
        // Tries the point as a Tokyo Datum position and adds the hint only if that place fits
        // within the same limit. A point typed as 820 m where the model has 700 m is reported; if
        // the shifted place has 812 m, the hint follows.
        if (!terrain.options.tokyoDatum)
            if (const std::optional<LatitudeLongitude> moved = TokyoToJgd2011(p.latitude, p.longitude))
                if (const auto shifted_m = terrain.model->ElevationAt(moved->latitude_deg, moved->longitude_deg);
                    shifted_m && std::fabs(p.elevation - *shifted_m) <= limit_m)
                    message += QStringLiteral("。旧日本測地系の座標なら %1 m で合います（--datum tokyo）")
                                   .arg(*shifted_m, 0, 'f', 1);
        return LintPointFinding{LintSeverity::Warning, u"KZ140", message};
    };
}

// Both failures return before anything is stored, so a refused viewpoint leaves the previous eye
// as it was. `step_deg` is not set here; TerrainPanoramaOf fills it in.
std::optional<Failure> AimTerrain(Terrain& terrain, const Draw& draw)
{
    const ViewpointDegrees& viewpoint = draw.parameters.viewpoint;
    // OnModel would fall back to the unshifted coordinates without a word, and every sight would
    // then start from the wrong place.
    if (terrain.options.tokyoDatum && !TokyoToJgd2011(viewpoint.latitude_deg, viewpoint.longitude_deg))
        return Failure{exitBadData, TerrainMessages::datumShiftFailed()};
    const LatitudeLongitude eye = terrain.OnModel(viewpoint.latitude_deg, viewpoint.longitude_deg);
    const std::optional<double> ground = terrain.model->ElevationAt(eye.latitude_deg, eye.longitude_deg);
    if (!ground)
        return Failure{exitBadData, TerrainMessages::viewpointOutside()};
    terrain.groundAtEye_m = *ground;
    terrain.eye.latitude_deg = eye.latitude_deg;
    terrain.eye.longitude_deg = eye.longitude_deg;
    // The eye stands on the drawing's viewpoint elevation, not on the model's ground: 1500 m with
    // an eye height of 2 m gives 1502 m.
    terrain.eye.elevation_m = draw.heights.viewpointElevation_m + terrain.options.eyeHeight_m;
    terrain.eye.refractionDivisor = draw.heights.refractionDivisor;
    terrain.eye.maxDistance_m = terrain.options.maxDistance_m;
    terrain.eye.crestDrop_deg = terrain.options.crestDrop_deg;
    return std::nullopt;
}

std::variant<Terrain, Failure> OpenTerrain(const TerrainOptions& options, const Draw& draw, const Program& program,
                                           Streams& streams)
{
    auto opened = OpenTerrainModel(options);
    if (auto* failure = std::get_if<Failure>(&opened))
        return *failure;
    Terrain terrain = std::move(std::get<Terrain>(opened));
    if (auto failure = AimTerrain(terrain, draw))
        return *failure;
    const double viewpoint_m = draw.heights.viewpointElevation_m;
    // The typed elevation is compared without the eye height. With ground at 1500 m, 1497 m draws
    // the warning and 1498 m does not. It is only a warning, and the terrain is still returned.
    if (viewpoint_m < terrain.groundAtEye_m - belowGroundAllowance_m)
        Warn(program, streams,
             TerrainMessages::viewpointBelowGround(terrain.groundAtEye_m - viewpoint_m, terrain.groundAtEye_m));
    return terrain;
}

// The result has a slot for each point number. A slot is empty when the point is empty or the
// model has no elevation there.
std::vector<std::optional<double>> TerrainElevations(const Terrain& terrain, const PointTable& table)
{
    std::vector<std::optional<double>> elevations(pointTableSize);
    for (int number = 0; number < pointTableSize; ++number) {
        const PointRecord& p = table[number];
        if (p.isEmpty())
            continue;
        const LatitudeLongitude at = terrain.OnModel(p.latitude, p.longitude);
        elevations[size_t(number)] = terrain.model->ElevationAt(at.latitude_deg, at.longitude_deg);
    }
    return elevations;
}

std::variant<std::vector<std::optional<TerrainSightLine>>, Failure> TerrainSightLines(Terrain& terrain,
                                                                                      const PointTable& table,
                                                                                      const HeightParameters& heights,
                                                                                      Streams& streams)
{
    auto lines = TerrainSightLines(terrain, table, heights, ProgressOn(streams));
    // Runs before the result is looked at, so a failure also leaves no progress line behind.
    EndProgress(streams);
    return lines;
}

// Needs the eye set by AimTerrain. Slots of empty points and of points beyond the maximum distance
// stay empty in the result.
std::variant<std::vector<std::optional<TerrainSightLine>>, Failure> TerrainSightLines(Terrain& terrain,
                                                                                      const PointTable& table,
                                                                                      const HeightParameters& heights,
                                                                                      const TerrainProgress& progress)
{
    // Slot 0 is the drawing's own refraction, and the sensitivity coefficients follow from slot 1.
    // The same index runs through `highest` and the arrays of TerrainSightLine, so
    // verdictDivisorCount must be at least one more than the number of coefficients.
    std::array<double, verdictDivisorCount> divisors{};
    divisors[0] = heights.refractionDivisor;
    for (size_t k = 0; k < sensitivityCoefficients.size(); ++k)
        divisors[k + 1] = RefractionDivisorOfCoefficient(sensitivityCoefficients[k]);

    double farthest_m = 0;
    for (int number = 0; number < pointTableSize; ++number)
        if (!table[number].isEmpty())
            farthest_m = std::max(farthest_m, table[number].distanceKm * metresPerKilometre);
    // A little beyond the farthest point: the ellipsoids' distances differ by a few parts in ten thousand.
    constexpr double boxAllowance = 1.01;
    // A farthest point at 100 km loads 101 km around the eye; one at 298 km would need 300.98 km
    // and is cut to a maximum distance of 300 km.
    const double radius_m = std::min(farthest_m * boxAllowance, terrain.options.maxDistance_m);
    if (auto failure
        = terrain.model->Load(BoxAround(terrain.eye.latitude_deg, terrain.eye.longitude_deg, radius_m), progress))
        return Failure{exitBadData, failure->message};

    std::vector<std::optional<TerrainSightLine>> lines(pointTableSize);
    for (int number = 0; number < pointTableSize; ++number) {
        const PointRecord& p = table[number];
        if (p.isEmpty() || p.distanceKm * metresPerKilometre > terrain.options.maxDistance_m)
            continue;
        const LatitudeLongitude at = terrain.OnModel(p.latitude, p.longitude);
        const auto highest
            = HighestTerrainTowards(*terrain.model, terrain.eye, at.latitude_deg, at.longitude_deg, divisors);
        TerrainSightLine line;
        const double d = p.distanceKm;
        // The tree height is added to ordinary points but not to target numbers.
        const double raised_m = IsTargetNumber(number) ? 0 : heights.treeHeight_m;
        for (size_t r = 0; r < verdictDivisorCount; ++r) {
            // The slope is metres over metres, with d in kilometres and d * d / divisor as the
            // drop in metres. For a point at 1200 m seen from 1000 m over 10 km, with a divisor of
            // 15 and no trees, the drop is 6.67 m and the slope 193.33 / 10000, about 0.0193.
            line.pointSlope[r]
                = (p.elevation + raised_m - terrain.eye.elevation_m - d * d / divisors[r]) / (metresPerKilometre * d);
            // With no terrain found for this divisor, the terrain fields keep the initial values
            // of TerrainSightLine.
            if (highest[r]) {
                line.terrainSlope[r] = highest[r]->slope;
                line.terrainDistance_km[r] = highest[r]->distance_m / metresPerKilometre;
            }
        }
        lines[size_t(number)] = line;
    }
    return lines;
}

std::variant<TerrainPanorama, Failure> TerrainPanoramaOf(Terrain& terrain, double step_deg, Streams& streams)
{
    // A copy, so the step chosen for this panorama does not stay in terrain.eye.
    TerrainView view = terrain.eye;
    view.step_deg = step_deg;
    auto computed = TerrainPanoramaOf(terrain, view, ProgressOn(streams));
    EndProgress(streams);
    return computed;
}

std::variant<TerrainPanorama, Failure> TerrainPanoramaOf(Terrain& terrain, TerrainView view,
                                                         const TerrainProgress& progress)
{
    auto computed = ComputeTerrainPanorama(*terrain.model, view, progress);
    if (auto* failure = std::get_if<TerrainFailure>(&computed))
        return Failure{exitBadData, failure->message};
    return std::move(std::get<TerrainPanorama>(computed));
}

}  // namespace Command
