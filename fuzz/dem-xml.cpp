// The survey's DEM XML reader on arbitrary bytes: it refuses or reads, and
// what it reads is a whole grid whose cells are elevations or no data.

#include "FuzzSupport.h"

#include "terrain/DemXml.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto read = ReadDemXml(InputBytes(data, size), QStringLiteral("fuzz.xml"));
    if (const auto* failure = std::get_if<TerrainFailure>(&read)) {
        Require(!failure->message.isEmpty() && !failure->message.contains(u'\n'), "a refusal is one line");
        return 0;
    }
    const DemTile& tile = std::get<DemTile>(read);
    Require(tile.columns >= 1 && tile.rows >= 1, "a grid has a cell");
    Require(tile.elevations_m.size() == size_t(tile.columns) * size_t(tile.rows), "every cell is kept");
    Require(tile.north_deg > tile.south_deg && tile.east_deg > tile.west_deg, "the corners span the grid");
    for (float e : tile.elevations_m)
        Require(std::isnan(e) || std::isfinite(e), "a cell is an elevation or no data");
    return 0;
}
