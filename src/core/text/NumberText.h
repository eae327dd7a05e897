#pragma once
// Number texts as the program shows them.
//
// General form: at most 15 significant digits for a double and 7 for a
// float; no trailing zeros, no point for whole numbers, no zero before the
// point below 1 (.5, -.25); exponent form (1E+15, 1E-05) outside 1E-5 <= |v|
// < 10^digits.
// Printed form: the general form with one blank before a non-negative value
// and one blank after every value (" 1310 ", "-20 ").
// Pattern form: "0" is a forced digit, "#" an optional one; the value's
// 15-digit decimal form is rounded half away from zero to the pattern's
// decimals.

#include <QString>
#include <QStringView>

/// General decimal form of a double (15 significant digits).
QString GeneralForm(double value);

/// General decimal form of a single (7 significant digits).
QString GeneralForm(float value);

/// Printed form of a double: general form with the sign blank and a trailing blank.
QString PrintedForm(double value);

/// `value` laid out by a numeric pattern such as "000.0000", "###.#" or "####".
QString PatternForm(double value, QStringView pattern);

/// The shortest text that reads back to the same double, for files that other programs read.
QString ShortestForm(double value);

/// Appends the decimal digits of `value` (a minus first when negative) without a text of their own.
void AppendDecimal(QString& out, qint64 value);

/// `value` with exactly `decimals` decimals, for columns of figures; one that rounds to zero carries no sign.
QString FixedForm(double value, int decimals);
