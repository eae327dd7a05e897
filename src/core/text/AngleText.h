#pragma once
// Packed angle texts to decimal degrees.
//
// Notation: D.MMSS is a packed value, 35.1234 = 35°12′34″; the tenths of a
// second travel separately as a digit 0 to 9. Results are decimal degrees.

#include "text/Units.h"

#include <QStringView>

#include <utility>

/// Decimal degrees of a packed D.MMSS value plus a tenths-of-second digit.
/// The value is laid out as "000.0000" first, so 35.1234 gives back its
/// written digits although its binary form lies just below them.
double DmsToDegrees(double packedDms, double tenths);

/// The viewpoint in decimal degrees, from the texts of the latitude and
/// longitude fields. Unlike a data-file field, the whole text (tenths digit
/// included) is the D.MMSS value, so a tenths digit of 5 or more raises the
/// seconds by one before the tenths are added.
struct ViewpointDegrees {
    double latitude_deg;
    double longitude_deg;
};
ViewpointDegrees ViewpointToDegrees(QStringView latitudeText, QStringView longitudeText);

/// What DmsToDegrees reads out of a packed value: the digits of its
/// "000.0000" layout, minutes and seconds without a range test (35.7 gives
/// 70 minutes).
struct PackedDmsParts {
    double degrees;
    double minutes;
    double seconds;
};
PackedDmsParts SplitPackedDms(double packedDms);

/// The D.MMSS characters of a packed latitude ("00.0000") and longitude ("000.0000") field.
constexpr qsizetype latitudeDmsLength = 7;
constexpr qsizetype longitudeDmsLength = 8;

/// The three numbers the table keeps of a packed latitude or longitude field
/// (`dmsLength` latitudeDmsLength or longitudeDmsLength): the leading numbers of
/// its first `dmsLength` characters (D.MMSS), of the one character after them
/// (the tenths) and of the first `dmsLength + 1` characters (as written), the
/// same as three LeadingNumber calls would give, read in one pass.
struct PackedField {
    double dms;
    double tenths;
    double written;
    /// The D.MMSS digits split as SplitPackedDms(dms) splits them, when they
    /// were read exactly (at most four decimals, below 1000); else `exact` is false.
    PackedDmsParts parts;
    bool exact;
};
// Every data line reads two packed fields: the usual ones are read here, in
// the caller's own code, where the values can stay in registers.
namespace packed_field {

// 10^0 to 10^9, enough for the nine characters a packed field is read from.
inline constexpr double exactPowerOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
inline constexpr qsizetype twoDigits = 2;
// "000.0000" holds three digits before the point.
inline constexpr int laidOutDegrees = 1000;

constexpr double FromParts(const PackedDmsParts& parts, double tenths)
{
    constexpr double tenthsPerSecond = 10;
    return (parts.degrees * secondsPerDegree + parts.minutes * secondsPerMinute + parts.seconds
            + tenths / tenthsPerSecond)
        / secondsPerDegree;
}

// The field as the data files write it, "35.12345 " or "139.12345 ": the four
// decimals of D.MMSS, the tenths digit and the blank; nothing for any other.
// The length known when compiled: each digit is then read without a loop.
template <qsizetype dmsLength> bool ReadUsualPackedField(const char16_t* text, qsizetype size, PackedField& read)
{
    constexpr qsizetype pointAt = dmsLength - 2 * twoDigits - 1;
    static_assert(pointAt > 0);
    if (size != dmsLength + 2 || text[size - 1] != u' ' || text[pointAt] != u'.')
        return false;
    auto digitAt = [&](qsizetype i) { return unsigned(text[i]) - unsigned(u'0'); };
    // Every character tested in straight code, without a loop or a branch for each: a field that is not all
    // digits is rare.
    const bool notDigit = [&]<qsizetype... I>(std::integer_sequence<qsizetype, I...>)
    {
        return ((unsigned(digitAt(I < pointAt ? I : I + 1) > 9)) | ...) != 0;
    }
    (std::make_integer_sequence<qsizetype, dmsLength>{});
    if (notDigit)
        return false;
    const unsigned wholeDegrees = [&]<qsizetype... I>(std::integer_sequence<qsizetype, I...>)
    {
        unsigned degrees = 0;
        ((degrees = degrees * 10 + digitAt(I)), ...);
        return degrees;
    }
    (std::make_integer_sequence<qsizetype, pointAt>{});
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

/// Any other field, digit by digit.
void ReadOtherPackedField(QStringView field, qsizetype dmsLength, PackedField& read);

}  // namespace packed_field

/// The field read in one pass (see PackedField).
inline PackedField ReadPackedField(QStringView field, qsizetype dmsLength)
{
    const char16_t* const text = field.utf16();
    const qsizetype size = field.size();
    // One object written where the caller keeps it: a copy was read back before its halves had been stored.
    PackedField read;
    if (!(dmsLength == latitudeDmsLength ? packed_field::ReadUsualPackedField<latitudeDmsLength>(text, size, read)
                                         : dmsLength == longitudeDmsLength
                  && packed_field::ReadUsualPackedField<longitudeDmsLength>(text, size, read)))
        packed_field::ReadOtherPackedField(field, dmsLength, read);
    return read;
}

inline PackedDmsParts SplitPackedDms(const PackedField& field)
{
    return field.exact ? field.parts : SplitPackedDms(field.dms);
}

/// DmsToDegrees(field.dms, field.tenths), from the digits when they were read.
inline double DmsToDegrees(const PackedField& field)
{
    return packed_field::FromParts(SplitPackedDms(field), field.tenths);
}
