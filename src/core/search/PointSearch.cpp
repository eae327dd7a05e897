#include "search/PointSearch.h"

#include <cmath>

namespace {

// The best distance starts here: farther than any click inside the picture.
constexpr double searchStart_twips = 5000;

}  // namespace

std::optional<int> FindNearestPoint(PointTable& table, float x_twips, float y_twips)
{
    double best = searchStart_twips;
    std::optional<int> bestNumber;
    for (int number = 0; number <= highestFilePointNumber; ++number) {
        PointRecord& point = table[number];
        if (!(point.distanceKm > 0))
            continue;
        const double dx = double(x_twips) - point.plotX;
        const double dy = double(y_twips) - point.plotY;
        point.clickDistance = float(std::sqrt(dx * dx + dy * dy));
        // Compared in single precision, and only a strictly nearer point wins: ties keep the lower number.
        if (float(best) <= point.clickDistance)
            continue;
        best = point.clickDistance;
        bestNumber = number;
    }
    if (best > searchRadius_twips)
        return std::nullopt;
    return bestNumber;
}
