#pragma once
// Reading numbers out of texts: the numeric test of the entry fields and the
// leading-number rule that every reader shares.

#include <QStringView>

/// Whether `text`, blanks before and after ignored, is a decimal number:
/// optional sign, digits with at most one point (at least one digit), then an
/// optional exponent (E or e, optional sign, at least one digit).
bool IsNumericText(QStringView text);

/// The longest leading part of `text` that reads as a decimal number, blanks
/// skipped wherever they stand; 0 when the text starts with no number.
/// Out-of-range magnitudes give ±infinity or 0, never an error.
double LeadingNumber(QStringView text);

/// What a numeric entry field keeps of `text`: the text itself when it is
/// numeric, the empty text otherwise.
QString NumericFieldText(const QString& text);

/// The digits numbers are written with, in the fields and in a data file.
constexpr bool IsAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

/// Whether `c` is one of the blanks that number reading skips (half-width
/// space, tab).
constexpr bool IsNumberBlank(QChar c) { return c == u' ' || c == u'\t'; }
