#pragma once
// Packed angle texts to decimal degrees.
//
// Notation: D.MMSS is a packed value, 35.1234 = 35°12′34″; the tenths of a
// second travel separately as a digit 0 to 9. Results are decimal degrees.

#include <QStringView>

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
PackedField ReadPackedField(QStringView field, qsizetype dmsLength);

/// DmsToDegrees(field.dms, field.tenths), from the digits when they were read.
double DmsToDegrees(const PackedField& field);

PackedDmsParts SplitPackedDms(const PackedField& field);
