/*
 * Turns one typed latitude or longitude into signed decimal degrees, or nothing. One regular
 * expression splits the text into hemisphere, sign and up to three figures; the later checks
 * refuse combinations the pattern alone lets through, and only then is the value summed, signed
 * and held to its axis's range.
 */
#include "convert/AngleParsing.h"

#include "data/Limits.h"
#include "text/Units.h"

#include <QRegularExpression>

#include <cmath>

namespace {

constexpr double sexagesimalBase = 60;

// The hemisphere before or after the figures, and the sign it gives.
struct Hemisphere {
    QStringView text;
    AngleAxis axis;
    int sign;
};
constexpr Hemisphere hemispheres[] = {
    {u"N", AngleAxis::Latitude, 1},     {u"S", AngleAxis::Latitude, -1},     {u"E", AngleAxis::Longitude, 1},
    {u"W", AngleAxis::Longitude, -1},   {u"北緯", AngleAxis::Latitude, 1},   {u"南緯", AngleAxis::Latitude, -1},
    {u"東経", AngleAxis::Longitude, 1}, {u"西経", AngleAxis::Longitude, -1},
};

// The pointer is into the static table, so it stays valid; null means that no hemisphere was
// written.
const Hemisphere* HemisphereOf(QStringView text)
{
    for (const Hemisphere& h : hemispheres)
        if (text.compare(h.text, Qt::CaseInsensitive) == 0)
            return &h;
    return nullptr;
}

}  // namespace

std::optional<double> ParseAngleText(QStringView text, AngleAxis axis)
{
    // Degrees, then optional minutes and seconds, each with an optional mark; a blank or ":" may stand for a mark.
    static const QRegularExpression form(
        QStringLiteral("^\\s*([NSEW]|北緯|南緯|東経|西経)?\\s*([+-])?(\\d+(?:\\.\\d+)?)\\s*(?:[°º˚度:]\\s*)?"
                       "(?:(\\d+(?:\\.\\d+)?)\\s*(?:[′'’分:]\\s*)?"
                       "(?:(\\d+(?:\\.\\d+)?)\\s*(?:″|\"|”|''|′′|秒)?)?)?\\s*([NSEW])?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QStringView before = match.capturedView(1), sign = match.capturedView(2), after = match.capturedView(6);
    // The pattern allows a hemisphere on either side, so one on both sides has to be refused here.
    if (!before.isEmpty() && !after.isEmpty())
        return std::nullopt;
    int hemisphereSign = 1;
    // A hemisphere already gives the sign, so "-35 N" is refused instead of choosing between them.
    if (const Hemisphere* h = HemisphereOf(before.isEmpty() ? after : before)) {
        if (h->axis != axis || !sign.isEmpty())
            return std::nullopt;
        hemisphereSign = h->sign;
    }
    const QStringView degreesText = match.capturedView(3), minutesText = match.capturedView(4),
                      secondsText = match.capturedView(5);
    // Only the last figure may have decimals.
    if ((!minutesText.isEmpty() && degreesText.contains(u'.'))
        || (!secondsText.isEmpty() && minutesText.contains(u'.')))
        return std::nullopt;
    const double minutes = minutesText.isEmpty() ? 0 : minutesText.toDouble();
    const double seconds = secondsText.isEmpty() ? 0 : secondsText.toDouble();
    // 60 itself is refused, since it belongs to the next minute or degree.
    if (minutes >= sexagesimalBase || seconds >= sexagesimalBase)
        return std::nullopt;
    // 35°37′31.2″ gives 35 + 37/60 + 31.2/3600, about 35.62533.
    const double magnitude = degreesText.toDouble() + minutes / sexagesimalBase + seconds / secondsPerDegree;
    const double degrees = (sign == u"-" ? -1 : 1) * hemisphereSign * magnitude;
    const double largest = axis == AngleAxis::Latitude ? largestLatitude_deg : largestLongitude_deg;
    // Checked after the sum, so 90°0′1″ fails as a latitude although its degrees alone would pass;
    // a figure too long for a double fails as infinite.
    if (!std::isfinite(degrees) || !IsWithin(degrees, largest))
        return std::nullopt;
    return degrees;
}
