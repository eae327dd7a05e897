#pragma once
// The right-click search: the drawn point nearest to a click.

#include "data/PointTable.h"

#include <optional>

/// How far from a point a click may land and still find it (twips); exactly this far still counts.
constexpr double searchRadius_twips = 500;

/// The non-empty point 0 to 999 whose plot position is nearest to (x, y) in
/// twips, the lowest number on ties; nothing when none lies within the
/// search radius. Stores every searched point's `clickDistance`.
std::optional<int> FindNearestPoint(PointTable& table, float x_twips, float y_twips);
