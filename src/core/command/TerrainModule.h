#pragma once
// The terrain for the window: GDAL and PROJ are loaded with the module of
// io/FieldModule.h when the first model is opened. Each function does what
// its namesake in command/TerrainOptions.h or terrain/Datum.h does, which the
// commands call directly and the module calls too.

#include "command/TerrainOptions.h"

#include <memory>
#include <optional>
#include <variant>
#include <vector>

/// A model opened in the module, which also frees it.
using TerrainHandle = std::shared_ptr<Command::Terrain>;
using TerrainOpened = std::variant<TerrainHandle, Command::Failure>;
using TerrainSightsComputed = std::variant<std::vector<std::optional<TerrainSightLine>>, Command::Failure>;
using TerrainPanoramaComputed = std::variant<TerrainPanorama, Command::Failure>;

// The module's entries, found by the names below.
using OpenTerrainModelEntry = void (*)(const Command::TerrainOptions& options, TerrainOpened* opened);
inline constexpr char openTerrainModelEntryName[] = "kzpano_open_terrain_model";
using AimTerrainEntry = void (*)(Command::Terrain& terrain, const Draw& draw, std::optional<Command::Failure>* failure);
inline constexpr char aimTerrainEntryName[] = "kzpano_aim_terrain";
using TerrainPanoramaEntry = void (*)(Command::Terrain& terrain, const TerrainView& view,
                                      const TerrainProgress& progress, TerrainPanoramaComputed* computed);
inline constexpr char terrainPanoramaEntryName[] = "kzpano_terrain_panorama";
using TerrainSightLinesEntry = void (*)(Command::Terrain& terrain, const PointTable& table,
                                        const HeightParameters& heights, const TerrainProgress& progress,
                                        TerrainSightsComputed* computed);
inline constexpr char terrainSightLinesEntryName[] = "kzpano_terrain_sight_lines";
using TerrainLintCheckEntry = void (*)(const Command::Terrain& terrain, LintPointCheck* check);
inline constexpr char terrainLintCheckEntryName[] = "kzpano_terrain_lint_check";
using Jgd2011ToTokyoEntry = void (*)(double latitude_deg, double longitude_deg,
                                     std::optional<LatitudeLongitude>* moved);
inline constexpr char jgd2011ToTokyoEntryName[] = "kzpano_jgd2011_to_tokyo";

/// As Command::OpenTerrainModel; a failure naming the module when it cannot be loaded.
[[nodiscard]] TerrainOpened OpenTerrainModelOnDemand(const Command::TerrainOptions& options);
// The model is open, so the module is loaded for the rest; should it not be, they fail as they say.
/// As Command::AimTerrain.
[[nodiscard]] std::optional<Command::Failure> AimTerrainOnDemand(Command::Terrain& terrain, const Draw& draw);
/// As Command::TerrainPanoramaOf(terrain, view, progress).
[[nodiscard]] TerrainPanoramaComputed TerrainPanoramaOnDemand(Command::Terrain& terrain, const TerrainView& view,
                                                              const TerrainProgress& progress);
/// As Command::TerrainSightLines(terrain, table, heights, progress).
[[nodiscard]] TerrainSightsComputed TerrainSightLinesOnDemand(Command::Terrain& terrain, const PointTable& table,
                                                              const HeightParameters& heights,
                                                              const TerrainProgress& progress);
/// As Command::TerrainLintCheck; no check without the module.
LintPointCheck TerrainLintCheckOnDemand(const Command::Terrain& terrain);
/// As Jgd2011ToTokyo; nothing without the module.
std::optional<LatitudeLongitude> Jgd2011ToTokyoOnDemand(double latitude_deg, double longitude_deg);
