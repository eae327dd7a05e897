// The module's terrain entries (see TerrainModule.h).

#include "command/TerrainModule.h"

#include "terrain/Datum.h"

#include <QtGlobal>

#include <type_traits>

// C linkage keeps these names unmangled, so they can be found by the strings in TerrainModule.h.
// Renaming a function means changing its string too, which the compiler does not check.
extern "C" Q_DECL_EXPORT void kzpano_open_terrain_model(const Command::TerrainOptions& options,
                                                        TerrainOpened* opened);
extern "C" Q_DECL_EXPORT void kzpano_aim_terrain(Command::Terrain& terrain, const Draw& draw,
                                                 std::optional<Command::Failure>* failure);
extern "C" Q_DECL_EXPORT void kzpano_terrain_panorama(Command::Terrain& terrain, const TerrainView& view,
                                                      const TerrainProgress& progress,
                                                      TerrainPanoramaComputed* computed);
extern "C" Q_DECL_EXPORT void kzpano_terrain_sight_lines(Command::Terrain& terrain, const PointTable& table,
                                                         const HeightParameters& heights,
                                                         const TerrainProgress& progress,
                                                         TerrainSightsComputed* computed);
extern "C" Q_DECL_EXPORT void kzpano_terrain_lint_check(const Command::Terrain& terrain, LintPointCheck* check);
extern "C" Q_DECL_EXPORT void kzpano_jgd2011_to_tokyo(double latitude_deg, double longitude_deg,
                                                      std::optional<LatitudeLongitude>* moved);

// The shared_ptr's deleter is code of this module, so the module has to stay loaded for as long as
// a handle exists anywhere. A failure is stored in the same variant, and the caller tells them
// apart by the alternative held.
extern "C" Q_DECL_EXPORT void kzpano_open_terrain_model(const Command::TerrainOptions& options,
                                                        TerrainOpened* opened)
{
    std::variant<Command::Terrain, Command::Failure> model = Command::OpenTerrainModel(options);
    if (auto* failure = std::get_if<Command::Failure>(&model))
        *opened = std::move(*failure);
    else  // made here, so that the model is also freed here
        *opened = std::make_shared<Command::Terrain>(std::move(std::get<Command::Terrain>(model)));
}

// Overwrites the caller's optional in both cases: empty means that terrain.eye is now set, a value
// says why it is not.
extern "C" Q_DECL_EXPORT void kzpano_aim_terrain(Command::Terrain& terrain, const Draw& draw,
                                                 std::optional<Command::Failure>* failure)
{
    *failure = Command::AimTerrain(terrain, draw);
}

// The view comes whole from the caller, so terrain.eye is not consulted here as it is in the
// overload that takes a step.
extern "C" Q_DECL_EXPORT void kzpano_terrain_panorama(Command::Terrain& terrain, const TerrainView& view,
                                                      const TerrainProgress& progress,
                                                      TerrainPanoramaComputed* computed)
{
    *computed = Command::TerrainPanoramaOf(terrain, view, progress);
}

// Passing a TerrainProgress picks the overload that writes nothing to a stream; progress goes to
// the caller's function alone.
extern "C" Q_DECL_EXPORT void kzpano_terrain_sight_lines(Command::Terrain& terrain, const PointTable& table,
                                                         const HeightParameters& heights,
                                                         const TerrainProgress& progress,
                                                         TerrainSightsComputed* computed)
{
    *computed = Command::TerrainSightLines(terrain, table, heights, progress);
}

// The stored check keeps a reference to `terrain` and runs code of this module, so both have to
// outlive it.
extern "C" Q_DECL_EXPORT void kzpano_terrain_lint_check(const Command::Terrain& terrain, LintPointCheck* check)
{
    *check = Command::TerrainLintCheck(terrain);
}

extern "C" Q_DECL_EXPORT void kzpano_jgd2011_to_tokyo(double latitude_deg, double longitude_deg,
                                                      std::optional<LatitudeLongitude>* moved)
{
    *moved = Jgd2011ToTokyo(latitude_deg, longitude_deg);
}

// The signatures the loader casts to.
static_assert(std::is_same_v<decltype(&kzpano_open_terrain_model), OpenTerrainModelEntry>);
// Each entry needs such a line: a changed parameter then stops the build instead of leading to a
// call through the wrong function type.
static_assert(std::is_same_v<decltype(&kzpano_aim_terrain), AimTerrainEntry>);
static_assert(std::is_same_v<decltype(&kzpano_terrain_panorama), TerrainPanoramaEntry>);
static_assert(std::is_same_v<decltype(&kzpano_terrain_sight_lines), TerrainSightLinesEntry>);
static_assert(std::is_same_v<decltype(&kzpano_terrain_lint_check), TerrainLintCheckEntry>);
static_assert(std::is_same_v<decltype(&kzpano_jgd2011_to_tokyo), Jgd2011ToTokyoEntry>);
