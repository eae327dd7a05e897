#include "sight/AngleText.h"

#include "sight/AngleUnits.h"
#include "text/NumberText.h"
#include "text/NumericText.h"

#include <QString>

#include <cmath>

namespace {

constexpr double secondsPerMinute = 60;
constexpr double tenthsPerSecond = 10;

// Character positions (0-based) inside the "000.0000" text: DDD.MMSS.
constexpr qsizetype minutesAt = 4;
constexpr qsizetype secondsAt = 6;
constexpr qsizetype twoDigits = 2;

// Character positions (0-based) of the tenths digit in the viewpoint fields.
constexpr qsizetype latitudeTenthsAt = 7;
constexpr qsizetype longitudeTenthsAt = 8;

} // namespace

double DmsToDegrees(double packedDms, double tenths)
{
    const QString text = PatternForm(packedDms, u"000.0000");
    const double degrees = std::floor(LeadingNumber(text));
    const double minutes = LeadingNumber(QStringView(text).mid(minutesAt, twoDigits));
    const double seconds = LeadingNumber(QStringView(text).mid(secondsAt, twoDigits));
    return (degrees * secondsPerDegree + minutes * secondsPerMinute + seconds + tenths / tenthsPerSecond)
        / secondsPerDegree;
}

ViewpointDegrees ViewpointToDegrees(QStringView latitudeText, QStringView longitudeText)
{
    return {DmsToDegrees(LeadingNumber(latitudeText), LeadingNumber(latitudeText.mid(latitudeTenthsAt, 1))),
            DmsToDegrees(LeadingNumber(longitudeText), LeadingNumber(longitudeText.mid(longitudeTenthsAt, 1)))};
}
