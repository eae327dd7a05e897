#pragma once
// The survey's DEM XML (基盤地図情報 数値標高モデル, FG-GML-…-DEM5A…DEM10B-….xml).
//
// Layout: gml:Envelope's lowerCorner and upperCorner as "latitude longitude"
// (degrees), gml:GridEnvelope's low and high as "x y" (inclusive), the cells
// in gml:tupleList as lines "種別,標高" in the order gml:sequenceRule "+x-y"
// names (rows north to south, west to east within a row) from
// gml:startPoint "x y"; cells before it and after the list's end have no data.

#include "terrain/TerrainModel.h"

#include <QByteArray>

#include <variant>
#include <vector>

/// One tile as read: its corners and its cells, north row first.
struct DemTile {
    double south_deg = 0;
    double west_deg = 0;
    double north_deg = 0;
    double east_deg = 0;
    int columns = 0;
    int rows = 0;
    std::vector<float> elevations_m;  ///< columns × rows, NaN for no data
};

/// Reads one DEM XML file's bytes; `name` is what a failure calls it.
[[nodiscard]] std::variant<DemTile, TerrainFailure> ReadDemXml(const QByteArray& bytes, const QString& name);

/// Whether a file name is one of the survey's DEM XML names.
bool IsDemXmlName(const QString& fileName);
