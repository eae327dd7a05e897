#pragma once
// The import of another program's points for a program that seldom imports:
// GDAL, and the many libraries it brings, are loaded with the import module
// on the first import instead of at start-up. The commands call
// ReadSourcePoints directly; the module calls the same function.

#include "convert/PointImport.h"

#include <QString>

#include <variant>
#include <vector>

using SourcePointsRead = std::variant<std::vector<SourcePoint>, ConvertFailure>;

/// The module's one entry, found by the name below: what ReadSourcePoints(path, options) gives, into `read`.
using ReadSourcePointsEntry = void (*)(const QString& path, const ImportOptions& options, SourcePointsRead* read);
inline constexpr char readSourcePointsEntryName[] = "kzpano_read_source_points";

/// As ReadSourcePoints(path, options), through the import module, loaded on
/// the first call: from the folder KZPANO_MODULE_DIR names when it is set,
/// else beside the program, else where the install puts it. A failure naming
/// the module when it cannot be loaded.
[[nodiscard]] SourcePointsRead ReadSourcePointsOnDemand(const QString& path, const ImportOptions& options = {});
