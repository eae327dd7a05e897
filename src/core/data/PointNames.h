#pragma once
// A point's name and the viewpoint's place name as every table, picture,
// export and window shows them.

#include "data/PointTable.h"

#include <QString>

/// The stored name less the one half-width blank that ends a name field, and
/// nothing else: a full-width blank at its end is part of the name.
[[nodiscard]] QString DisplayName(const PointRecord& point);

/// The viewpoint's name, or "眺望位置" for a viewpoint without one.
[[nodiscard]] QString PlaceName(const QString& viewpointName);
