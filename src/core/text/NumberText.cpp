/*
 * Turns numbers into text by working on their decimal digits. The general, printed and pattern
 * forms all start from Digits, which rounds the magnitude to 15 or 7 significant digits and notes
 * where the point falls; the sign is put back at the end. What the pattern form rounds is
 * therefore the decimal form, not the binary value. The shortest, fixed and integer forms bypass
 * Digits and convert directly. No state is kept between calls.
 */
#include "text/NumberText.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

namespace {

constexpr int doubleSignificantDigits = 15;
constexpr int singleSignificantDigits = 7;
// Below this power of ten the general form switches to the exponent form.
constexpr int smallestFixedExponent = -5;

// A finite non-negative value as decimal digits: value = 0.d1d2d3... × 10^pointPosition.
struct DecimalDigits {
    std::string digits;  // no leading zero; empty for zero
    // Zero or negative when the value is below 0.1: 35.1234 gives 2, 0.5 gives 0 and 0.05 gives
    // -1.
    int pointPosition = 0;
};

DecimalDigits Digits(double magnitude, int significantDigits)
{
    DecimalDigits result;
    if (magnitude == 0.0)
        return result;
    // to_chars, unlike printf, ignores the process locale: d.ddddde±XX
    char buffer[64];
    const auto end
        = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific, significantDigits - 1)
              .ptr;
    const char* exponentMark = std::find(buffer, end, 'e');
    for (const char* p = buffer; p != exponentMark; ++p)
        if (*p != '.')
            result.digits += *p;
    // Scientific form has one digit before the point, hence the 1 added: e+01 for 35.1234 becomes
    // 2. The copy into a string supplies the terminator atoi needs, which to_chars does not write.
    result.pointPosition = std::atoi(std::string(exponentMark + 1, static_cast<const char*>(end)).c_str()) + 1;
    while (!result.digits.empty() && result.digits.back() == '0')
        result.digits.pop_back();
    return result;
}

QString NonFinite(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    return value < 0 ? QStringLiteral("-Infinity") : QStringLiteral("Infinity");
}

QString General(double value, int significantDigits)
{
    if (!std::isfinite(value))
        return NonFinite(value);
    const DecimalDigits d = Digits(std::fabs(value), significantDigits);
    if (d.digits.empty())
        return QStringLiteral("0");

    std::string text = value < 0 ? "-" : "";
    const int exponent = d.pointPosition - 1;
    // The exponent is that of the rounded digits. 0.0001 is still written .0001, while 0.00001
    // becomes 1E-05.
    if (exponent < smallestFixedExponent + 1 || exponent >= significantDigits) {
        text += d.digits[0];
        if (d.digits.size() > 1)
            text += '.' + d.digits.substr(1);
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        text += buffer;
    } else if (d.pointPosition <= 0) {
        text += '.' + std::string(-d.pointPosition, '0') + d.digits;
    } else if (d.pointPosition >= int(d.digits.size())) {
        // Trailing zeros were stripped by Digits and are restored here: 1200 arrives as "12" with
        // the point at 4.
        text += d.digits + std::string(d.pointPosition - d.digits.size(), '0');
    } else {
        text += d.digits.substr(0, d.pointPosition) + '.' + d.digits.substr(d.pointPosition);
    }
    return QString::fromLatin1(text);
}

// Adds one unit in the last place of a digit string; returns false on carry out.
bool IncrementDigits(std::string& digits)
{
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return true;
        }
        *it = '0';
    }
    // All digits were nines and are now zeros, or the string was empty; the caller has to put a 1
    // in front.
    return false;
}

}  // namespace

QString GeneralForm(double value) { return General(value, doubleSignificantDigits); }

QString GeneralForm(float value) { return General(double(value), singleSignificantDigits); }

// NaN and negative zero are not below 0, so they too get the leading blank.
QString PrintedForm(double value)
{
    const QString general = GeneralForm(value);
    return (value < 0 ? general : u' ' + general) + u' ';
}

QString PatternForm(double value, QStringView pattern)
{
    if (!std::isfinite(value))
        return NonFinite(value);

    const qsizetype pointAt = pattern.indexOf(u'.');
    const bool hasPoint = pointAt >= 0;
    const QStringView integerPattern = hasPoint ? pattern.left(pointAt) : pattern;
    const QStringView fractionPattern = hasPoint ? pattern.mid(pointAt + 1) : QStringView();
    const int forcedIntegerDigits = int(integerPattern.count(u'0'));
    const int decimals = int(fractionPattern.size());
    const int forcedDecimals = int(fractionPattern.count(u'0'));

    // Fixed digits of the 15-digit form, then round half away from zero.
    const DecimalDigits d = Digits(std::fabs(value), doubleSignificantDigits);
    std::string integerDigits;
    std::string fractionDigits;
    if (d.pointPosition > 0) {
        integerDigits = d.digits.substr(0, std::min<size_t>(d.pointPosition, d.digits.size()));
        integerDigits.append(std::max<int>(0, d.pointPosition - int(d.digits.size())), '0');
        if (d.pointPosition < int(d.digits.size()))
            fractionDigits = d.digits.substr(d.pointPosition);
    } else {
        fractionDigits = std::string(-d.pointPosition, '0') + d.digits;
    }
    // One digit settles the rounding, and it must be read before the resize below cuts it off.
    // With four decimals, 35.12345 has '5' at index 4 and becomes 35.1235. Working on the
    // magnitude makes halves go away from zero for both signs.
    const bool roundUp = int(fractionDigits.size()) > decimals && fractionDigits[decimals] >= '5';
    fractionDigits.resize(decimals, '0');
    if (roundUp) {
        // Joined so that a carry can cross the point: 9.99996 to four decimals is "99999", turns
        // into "100000" and splits into "10" and "0000".
        std::string all = integerDigits + fractionDigits;
        if (!IncrementDigits(all))
            all.insert(all.begin(), '1');
        integerDigits = all.substr(0, all.size() - decimals);
        fractionDigits = all.substr(all.size() - decimals);
    }

    const size_t firstSignificant = integerDigits.find_first_not_of('0');
    integerDigits = firstSignificant == std::string::npos ? "" : integerDigits.substr(firstSignificant);
    // Tested after rounding and before padding, so -0.00001 under "000.0000" loses its minus.
    const bool isZero = integerDigits.empty() && fractionDigits.find_first_not_of('0') == std::string::npos;
    // Pads but never cuts: 1234 under "000.0000" stays 1234.0000. SplitPackedDms reads this layout
    // by character position, so it depends on the three-digit padding.
    if (int(integerDigits.size()) < forcedIntegerDigits)
        integerDigits.insert(0, forcedIntegerDigits - integerDigits.size(), '0');
    while (int(fractionDigits.size()) > forcedDecimals && fractionDigits.back() == '0')
        fractionDigits.pop_back();

    std::string text = value < 0 && !isZero ? "-" : "";
    text += integerDigits;
    // The point stays even when every optional decimal was dropped: 5 under "###.#" gives "5.".
    if (hasPoint)
        text += '.' + fractionDigits;
    return QString::fromLatin1(text);
}

QString ShortestForm(double value)
{
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return QString::fromLatin1(buffer, end - buffer);
}

QString FixedForm(double value, int decimals)
{
    QString text = QString::number(value, 'f', decimals);
    // A small negative value rounds to "-0.00": told by its digits, as a list of a thousand rows
    // cannot afford to read every number back.
    if (text.startsWith(u'-')
        && std::all_of(text.cbegin() + 1, text.cend(), [](QChar c) { return c == u'0' || c == u'.'; }))
        text.remove(0, 1);
    return text;
}

void AppendDecimal(QString& out, qint64 value)
{
    // digits10 is 18, but the longest qint64 has 19 digits; the 2 makes room for that digit and
    // the minus.
    std::array<char, std::numeric_limits<qint64>::digits10 + 2> digits{};
    const char* end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
    out.append(QLatin1StringView(digits.data(), end));
}
