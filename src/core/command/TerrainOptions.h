#pragma once
// The terrain options every command shares: --terrain PATH (repeatable),
// --datum tokyo, --eye-height M, --max-distance KM, --crest-drop DEG; and the
// model they open for one draw.

#include "command/CommandLine.h"
#include "lint/DataFileLint.h"
#include "terrain/Datum.h"
#include "terrain/TerrainSight.h"
#include "visibility/Visibility.h"

#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace Command {

QList<OptionRule> TerrainOptionRules();
/// Their lines for --help.
QString TerrainOptionsHelp();

struct TerrainOptions {
    QStringList paths;        ///< every --terrain, in order
    bool tokyoDatum = false;  ///< the list's coordinates are on the Tokyo Datum
    double eyeHeight_m = 0;   ///< raises the viewpoint for terrain sights only
    double maxDistance_m = 300'000;
    double crestDrop_deg = 0.05;
};

/// Whether --datum tokyo was given, checked; for a command that shifts the
/// list's coordinates without a model.
std::variant<bool, Failure> TokyoDatumOf(const ParsedArguments& given);

/// The terrain options given, checked; nothing without --terrain (and then the
/// other terrain options are a wrong call).
std::variant<std::optional<TerrainOptions>, Failure> TerrainOptionsOf(const ParsedArguments& given);

/// A model opened for one draw, with the eye on it.
struct Terrain {
    std::unique_ptr<TerrainModel> model;
    TerrainOptions options;
    TerrainView eye;  ///< on the model's datum, raised by the eye height, with the draw's R
    double groundAtEye_m = 0;

    /// A position of the list on the model's datum.
    LatitudeLongitude OnModel(double latitude_deg, double longitude_deg) const;
};

/// Opens the model alone, for look-ups at the points without an eye.
std::variant<Terrain, Failure> OpenTerrainModel(const TerrainOptions& options);

/// The data check's look at the model: KZ140 where a point's typed elevation
/// differs from the model's by more than max(30 m, 3 %), KZ141 outside the model.
LintPointCheck TerrainLintCheck(const Terrain& terrain);

/// Opens the model for a draw's viewpoint and divisor: a failure for a model
/// that cannot be read or does not cover the viewpoint; a warning on standard
/// error for a viewpoint more than 2 m below the model's ground.
std::variant<Terrain, Failure> OpenTerrain(const TerrainOptions& options, const Draw& draw, const Program& program,
                                           Streams& streams);

/// Puts the opened model's eye at a draw's viewpoint, on the model's datum, with its divisor:
/// a failure for a viewpoint the datum shift or the model does not take. The window's draw
/// and every command's share it; the commands then warn of a viewpoint below the ground.
[[nodiscard]] std::optional<Failure> AimTerrain(Terrain& terrain, const Draw& draw);

/// The model's elevation at every non-empty point of the table, by number.
std::vector<std::optional<double>> TerrainElevations(const Terrain& terrain, const PointTable& table);

/// The terrain along every non-empty point's sight line, by number, for the verdicts.
[[nodiscard]] std::variant<std::vector<std::optional<TerrainSightLine>>, Failure> TerrainSightLines(
    Terrain& terrain, const PointTable& table, const HeightParameters& heights, Streams& streams);
/// As above, telling `progress` (which may cancel) rather than a terminal.
[[nodiscard]] std::variant<std::vector<std::optional<TerrainSightLine>>, Failure> TerrainSightLines(
    Terrain& terrain, const PointTable& table, const HeightParameters& heights, const TerrainProgress& progress);

/// The terrain's skyline and ridge lines with the export's azimuth step.
[[nodiscard]] std::variant<TerrainPanorama, Failure> TerrainPanoramaOf(Terrain& terrain, double step_deg,
                                                                       Streams& streams);
/// The skyline and ridge lines of `view`'s azimuths and step seen from the terrain's eye, telling `progress`.
[[nodiscard]] std::variant<TerrainPanorama, Failure> TerrainPanoramaOf(Terrain& terrain, TerrainView view,
                                                                       const TerrainProgress& progress);

}  // namespace Command
