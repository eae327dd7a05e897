#pragma once
// The import of another program's points for the window: GDAL is loaded with
// the module on the first import. The commands call ReadSourcePoints directly;
// the module calls the same function.

#include "convert/PointImport.h"

#include <QString>

#include <variant>
#include <vector>

using SourcePointsRead = std::variant<std::vector<SourcePoint>, ConvertFailure>;

/// The module's one entry, found by the name below: what ReadSourcePoints(path, options) gives, into `read`.
using ReadSourcePointsEntry = void (*)(const QString& path, const ImportOptions& options, SourcePointsRead* read);
inline constexpr char readSourcePointsEntryName[] = "kzpano_read_source_points";

/// As ReadSourcePoints(path, options), through the module of io/FieldModule.h;
/// a failure naming the module when it cannot be loaded.
[[nodiscard]] SourcePointsRead ReadSourcePointsOnDemand(const QString& path, const ImportOptions& options = {});
