/*
 * Derives the shown names from copies, so a stored name keeps the blank ending it.
 */
#include "data/PointNames.h"

QString DisplayName(const PointRecord& point)
{
    QString name = point.pointName;
    if (name.endsWith(u' '))
        name.chop(1);
    return name;
}

QString PlaceName(const QString& viewpointName)
{
    return viewpointName.isEmpty() ? QStringLiteral("眺望位置") : viewpointName;
}
