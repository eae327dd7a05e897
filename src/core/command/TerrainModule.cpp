/*
 * Calls the terrain functions through the loaded module: each function looks its entry up by name,
 * casts it to its type and lets it write the result through a pointer. When the lookup fails,
 * those that can return a Failure give exitBadData with the loader's message, while the lint check
 * and the datum shift come back empty. OpenTerrainModelOnDemand supplies the terrain for the other
 * calls, and AimTerrainOnDemand has to set its eye before sight lines are computed.
 */
#include "command/TerrainModule.h"

#include "io/FieldModule.h"

namespace {

// The entry `name` as its type `Entry`, or the failure to load the module.
template <typename Entry>
std::variant<Entry, QString> EntryOf(const char* name)
{
    auto entry = FieldModuleEntry(name);
    if (auto* failure = std::get_if<QString>(&entry))
        return std::move(*failure);
    // The cast checks nothing by itself; the static_asserts in TerrainModuleEntry.cpp tie each
    // exported function to the type named here.
    return reinterpret_cast<Entry>(std::get<void (*)()>(entry));
}

}  // namespace

TerrainOpened OpenTerrainModelOnDemand(const Command::TerrainOptions& options)
{
    const auto entry = EntryOf<OpenTerrainModelEntry>(openTerrainModelEntryName);
    if (const auto* failure = std::get_if<QString>(&entry))
        return Command::Failure{Command::exitBadData, *failure};
    // Starts as a null handle, the variant's first alternative, until the entry overwrites it.
    TerrainOpened opened;
    std::get<OpenTerrainModelEntry>(entry)(options, &opened);
    return opened;
}

std::optional<Command::Failure> AimTerrainOnDemand(Command::Terrain& terrain, const Draw& draw)
{
    const auto entry = EntryOf<AimTerrainEntry>(aimTerrainEntryName);
    if (const auto* failure = std::get_if<QString>(&entry))
        return Command::Failure{Command::exitBadData, *failure};
    std::optional<Command::Failure> aimed;
    std::get<AimTerrainEntry>(entry)(terrain, draw, &aimed);
    return aimed;
}

TerrainPanoramaComputed TerrainPanoramaOnDemand(Command::Terrain& terrain, const TerrainView& view,
                                                const TerrainProgress& progress)
{
    const auto entry = EntryOf<TerrainPanoramaEntry>(terrainPanoramaEntryName);
    if (const auto* failure = std::get_if<QString>(&entry))
        return Command::Failure{Command::exitBadData, *failure};
    TerrainPanoramaComputed computed;
    std::get<TerrainPanoramaEntry>(entry)(terrain, view, progress, &computed);
    return computed;
}

TerrainSightsComputed TerrainSightLinesOnDemand(Command::Terrain& terrain, const PointTable& table,
                                                const HeightParameters& heights, const TerrainProgress& progress)
{
    const auto entry = EntryOf<TerrainSightLinesEntry>(terrainSightLinesEntryName);
    if (const auto* failure = std::get_if<QString>(&entry))
        return Command::Failure{Command::exitBadData, *failure};
    TerrainSightsComputed computed;
    std::get<TerrainSightLinesEntry>(entry)(terrain, table, heights, progress, &computed);
    return computed;
}

LintPointCheck TerrainLintCheckOnDemand(const Command::Terrain& terrain)
{
    LintPointCheck check;
    const auto entry = EntryOf<TerrainLintCheckEntry>(terrainLintCheckEntryName);
    if (const auto* function = std::get_if<TerrainLintCheckEntry>(&entry))
        (*function)(terrain, &check);
    return check;
}

std::optional<LatitudeLongitude> Jgd2011ToTokyoOnDemand(double latitude_deg, double longitude_deg)
{
    // Stays empty both when the module cannot be loaded and when the shift itself gives nothing,
    // so callers cannot tell the two apart.
    std::optional<LatitudeLongitude> moved;
    const auto entry = EntryOf<Jgd2011ToTokyoEntry>(jgd2011ToTokyoEntryName);
    if (const auto* function = std::get_if<Jgd2011ToTokyoEntry>(&entry))
        (*function)(latitude_deg, longitude_deg, &moved);
    return moved;
}
