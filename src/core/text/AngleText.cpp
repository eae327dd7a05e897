#include "text/AngleText.h"

#include "text/NumberText.h"
#include "text/NumericText.h"
#include "text/Units.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace {

// 10^0 to 10^9, enough for the nine characters a packed field is read from.
constexpr double exactPowerOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
constexpr double tenthsPerSecond = 10;

// Character positions (0-based) inside the "000.0000" text: DDD.MMSS.
constexpr qsizetype minutesAt = 4;
constexpr qsizetype secondsAt = 6;
constexpr qsizetype twoDigits = 2;

// Character positions (0-based) of the tenths digit in the viewpoint fields.
constexpr qsizetype latitudeTenthsAt = 7;
constexpr qsizetype longitudeTenthsAt = 8;

// The packed value in whole units of its fourth decimal.
constexpr long long packedUnitsPerDegree = 10000;
constexpr long long packedUnitsPerMinute = 100;
// "000.0000" holds three digits before the point.
constexpr int laidOutDegrees = 1000;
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

double FromParts(double degrees, double minutes, double seconds, double tenths)
{
    return (degrees * secondsPerDegree + minutes * secondsPerMinute + seconds + tenths / tenthsPerSecond)
        / secondsPerDegree;
}

double FromParts(const PackedDmsParts& parts, double tenths)
{
    return FromParts(parts.degrees, parts.minutes, parts.seconds, tenths);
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

PackedDmsParts SplitPackedDms(const PackedField& field)
{
    return field.exact ? field.parts : SplitPackedDms(field.dms);
}

double DmsToDegrees(double packedDms, double tenths) { return FromParts(SplitPackedDms(packedDms), tenths); }

ViewpointDegrees ViewpointToDegrees(QStringView latitudeText, QStringView longitudeText)
{
    return {DmsToDegrees(LeadingNumber(latitudeText), LeadingNumber(latitudeText.mid(latitudeTenthsAt, 1))),
            DmsToDegrees(LeadingNumber(longitudeText), LeadingNumber(longitudeText.mid(longitudeTenthsAt, 1)))};
}

namespace {

// The field as the data files write it, "35.12345 " or "139.12345 ": the four
// decimals of D.MMSS, the tenths digit and the blank; nothing for any other.
// The length known when compiled: each digit is then read without a loop.
template <qsizetype dmsLength>
bool ReadUsualPackedField(const char16_t* text, qsizetype size, PackedField& read)
{
    constexpr qsizetype pointAt = dmsLength - 2 * twoDigits - 1;
    static_assert(pointAt > 0);
    if (size != dmsLength + 2 || text[size - 1] != u' ' || text[pointAt] != u'.')
        return false;
    auto digitAt = [&](qsizetype i) { return unsigned(text[i]) - unsigned(u'0'); };
    // Every character tested in straight code, without a loop or a branch for each: a field that is not all
    // digits is rare.
    const bool notDigit = [&]<qsizetype... I>(std::integer_sequence<qsizetype, I...>) {
        return ((digitAt(I < pointAt ? I : I + 1) > 9) | ...);
    }(std::make_integer_sequence<qsizetype, dmsLength>{});
    if (notDigit)
        return false;
    const unsigned wholeDegrees = [&]<qsizetype... I>(std::integer_sequence<qsizetype, I...>) {
        unsigned degrees = 0;
        ((degrees = degrees * 10 + digitAt(I)), ...);
        return degrees;
    }(std::make_integer_sequence<qsizetype, pointAt>{});
    const unsigned minutes = digitAt(pointAt + 1) * 10 + digitAt(pointAt + 2);
    const unsigned seconds = digitAt(pointAt + 3) * 10 + digitAt(pointAt + 4);
    const unsigned tenths = digitAt(dmsLength);
    const unsigned long long dmsDigits = (wholeDegrees * 100ULL + minutes) * 100 + seconds;
    const double dms = double(dmsDigits) / exactPowerOfTen[2 * twoDigits];
    read = {dms,
            double(tenths),
            double(dmsDigits * 10 + tenths) / exactPowerOfTen[2 * twoDigits + 1],
            {double(wholeDegrees), double(minutes), double(seconds)},
            wholeDegrees < laidOutDegrees};  // dms < 1000 without waiting for the division
    return true;
}

// Any other field, digit by digit; out of line, so that the usual field's reading stays short.
Q_NEVER_INLINE void ReadOtherPackedField(QStringView field, qsizetype dmsLength, PackedField& read)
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
            read = {LeadingNumber(field.left(dmsLength)), LeadingNumber(field.mid(dmsLength, 1)),
                    LeadingNumber(field.left(dmsLength + 1)), {}, false};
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

}  // namespace

PackedField ReadPackedField(QStringView field, qsizetype dmsLength)
{
    const char16_t* const text = field.utf16();
    const qsizetype size = field.size();
    // One object written where the caller keeps it: a copy was read back before its halves had been stored.
    PackedField read;
    if (!(dmsLength == latitudeDmsLength ? ReadUsualPackedField<latitudeDmsLength>(text, size, read)
                                         : dmsLength == longitudeDmsLength
                                               && ReadUsualPackedField<longitudeDmsLength>(text, size, read)))
        ReadOtherPackedField(field, dmsLength, read);
    return read;
}

double DmsToDegrees(const PackedField& field) { return FromParts(SplitPackedDms(field), field.tenths); }
