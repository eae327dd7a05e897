#include "text/AngleText.h"

#include "text/NumberText.h"
#include "text/NumericText.h"
#include "text/Units.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

using packed_field::exactPowerOfTen;
using packed_field::FromParts;
using packed_field::laidOutDegrees;
using packed_field::twoDigits;

// Character positions (0-based) inside the "000.0000" text: DDD.MMSS.
constexpr qsizetype minutesAt = 4;
constexpr qsizetype secondsAt = 6;

// Character positions (0-based) of the tenths digit in the viewpoint fields.
constexpr qsizetype latitudeTenthsAt = 7;
constexpr qsizetype longitudeTenthsAt = 8;

// The packed value in whole units of its fourth decimal.
constexpr long long packedUnitsPerDegree = 10000;
constexpr long long packedUnitsPerMinute = 100;
// "000.0000" holds three digits before the point.
constexpr long long laidOutUnits = laidOutDegrees * packedUnitsPerDegree;
// Far above the 15-digit decimal form's own error in these units (5e-8 at most).
constexpr double nearHalf = 1e-6;

// The packed value rounded to four decimals in whole units of 0.0001, or
// nothing when only the text layout gives the defined answer: outside 0 to
// 1000, or so near a half that the 15-digit decimal form decides.
std::optional<long long> RoundedPackedUnits(double packedDms)
{
    const double scaled = packedDms * packedUnitsPerDegree;
    if (!(scaled >= 0 && scaled < laidOutUnits))
        return std::nullopt;
    const double whole = std::floor(scaled);
    const double fraction = scaled - whole;
    if (std::fabs(fraction - 0.5) < nearHalf)
        return std::nullopt;
    const long long units = static_cast<long long>(whole) + (fraction > 0.5 ? 1 : 0);
    return units < laidOutUnits ? std::optional(units) : std::nullopt;
}

// Degrees, minutes and seconds from the packed value in whole units of 0.0001.
PackedDmsParts PartsOfUnits(long long units)
{
    // Whole degrees and minutes: the divisions are meant to cut.
    const long long degrees = units / packedUnitsPerDegree;
    const long long minutes = units / packedUnitsPerMinute % 100;
    return {double(degrees), double(minutes), double(units % packedUnitsPerMinute)};
}

PackedDmsParts PartsByText(double packedDms)
{
    const QString text = PatternForm(packedDms, u"000.0000");
    return {std::floor(LeadingNumber(text)), LeadingNumber(QStringView(text).mid(minutesAt, twoDigits)),
            LeadingNumber(QStringView(text).mid(secondsAt, twoDigits))};
}

}  // namespace

PackedDmsParts SplitPackedDms(double packedDms)
{
    // Infinity or NaN has no digits to lay out: it stays what it is, so that the range checks refuse it.
    if (!std::isfinite(packedDms))
        return {packedDms, 0, 0};
    // The same digits as the "000.0000" text, without writing it: every data line needs two of these.
    const std::optional<long long> units = RoundedPackedUnits(packedDms);
    return units ? PartsOfUnits(*units) : PartsByText(packedDms);
}

double DmsToDegrees(double packedDms, double tenths) { return FromParts(SplitPackedDms(packedDms), tenths); }

ViewpointDegrees ViewpointToDegrees(QStringView latitudeText, QStringView longitudeText)
{
    return {DmsToDegrees(LeadingNumber(latitudeText), LeadingNumber(latitudeText.mid(latitudeTenthsAt, 1))),
            DmsToDegrees(LeadingNumber(longitudeText), LeadingNumber(longitudeText.mid(longitudeTenthsAt, 1)))};
}

void packed_field::ReadOtherPackedField(QStringView field, qsizetype dmsLength, PackedField& read)
{
    const char16_t* const text = field.utf16();
    const qsizetype size = field.size();
    const qsizetype length = size < dmsLength + 1 ? size : dmsLength + 1;
    unsigned long long digits = 0;
    int fractionDigits = 0;
    int pointAt = -1;
    unsigned long long dmsDigits = 0;
    int dmsFractionDigits = 0;
    // The D.MMSS parts straight from their digits: no unit count to divide up afterwards.
    int wholeDegrees = 0;
    int minutes = 0;
    int seconds = 0;
    for (qsizetype i = 0; i < length; ++i) {
        if (i == dmsLength) {
            dmsDigits = digits;
            dmsFractionDigits = fractionDigits;
        }
        const char16_t c = text[i];
        if (IsAsciiDigit(c)) {
            const int digit = c - u'0';
            digits = digits * 10 + unsigned(digit);
            if (pointAt < 0) {
                if (i < dmsLength && wholeDegrees < laidOutDegrees)
                    wholeDegrees = wholeDegrees * 10 + digit;
            } else {
                if (i < dmsLength) {
                    if (fractionDigits < twoDigits)
                        minutes = minutes * 10 + digit;
                    else if (fractionDigits < 2 * twoDigits)
                        seconds = seconds * 10 + digit;
                }
                ++fractionDigits;
            }
        } else if (c == u'.' && pointAt < 0) {
            pointAt = int(i);
        } else if (!(c == u' ' && i == size - 1)) {
            read = {LeadingNumber(field.left(dmsLength)),
                    LeadingNumber(field.mid(dmsLength, 1)),
                    LeadingNumber(field.left(dmsLength + 1)),
                    {},
                    false};
            return;
        }
    }
    if (length <= dmsLength) {
        dmsDigits = digits;
        dmsFractionDigits = fractionDigits;
    }
    // Both operands are exact, so each one division rounds as the general reading does.
    const double dms = double(dmsDigits) / exactPowerOfTen[dmsFractionDigits];
    const double written = double(digits) / exactPowerOfTen[fractionDigits];
    const char16_t tenths = length > dmsLength ? text[dmsLength] : u' ';
    // The "000.0000" digits are then the written ones: no rounding can move them.
    const bool exact = dmsFractionDigits <= 2 * twoDigits && dms < laidOutDegrees;
    // One digit of minutes or seconds stands for tens: ".5" is 50 minutes.
    if (dmsFractionDigits == 1 || dmsFractionDigits == 3)
        (dmsFractionDigits == 1 ? minutes : seconds) *= 10;
    read = {dms,
            IsAsciiDigit(tenths) ? double(tenths - u'0') : 0,
            written,
            {double(wholeDegrees), double(minutes), double(seconds)},
            exact};
}
