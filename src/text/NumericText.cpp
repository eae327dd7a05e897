#include "text/NumericText.h"

#include <QString>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace {

constexpr bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// The largest exponent worth counting; beyond it every double is out of range.
constexpr int exponentSaturation = 100000;

} // namespace

bool IsNumericText(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && IsNumberBlank(text[begin]))
        ++begin;
    while (end > begin && IsNumberBlank(text[end - 1]))
        --end;

    qsizetype i = begin;
    if (i < end && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    int digits = 0;
    bool point = false;
    for (; i < end; ++i) {
        if (IsDigit(text[i]))
            ++digits;
        else if (text[i] == u'.' && !point)
            point = true;
        else
            break;
    }
    if (digits == 0)
        return false;
    if (i < end && (text[i] == u'E' || text[i] == u'e')) {
        ++i;
        if (i < end && (text[i] == u'+' || text[i] == u'-'))
            ++i;
        int exponentDigits = 0;
        for (; i < end && IsDigit(text[i]); ++i)
            ++exponentDigits;
        if (exponentDigits == 0)
            return false;
    }
    return i == end;
}

double LeadingNumber(QStringView text)
{
    // Gather the number's characters without blanks, then convert once.
    std::string mantissa;
    bool negative = false;
    bool point = false;
    int integerDigits = 0;  // significant digits before the point
    int leadingFractionZeros = 0;
    bool significantSeen = false;
    long exponent = 0;

    qsizetype i = 0;
    const qsizetype n = text.size();
    auto skipBlanks = [&] {
        while (i < n && IsNumberBlank(text[i]))
            ++i;
    };

    skipBlanks();
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    for (;; ++i) {
        skipBlanks();
        if (i >= n)
            break;
        const QChar c = text[i];
        if (IsDigit(c)) {
            mantissa += char(c.unicode());
            if (c != u'0')
                significantSeen = true;
            if (!point && significantSeen)
                ++integerDigits;
            else if (point && !significantSeen)
                ++leadingFractionZeros;
        } else if (c == u'.' && !point) {
            point = true;
            mantissa += '.';
        } else {
            break;
        }
    }
    if (mantissa.find_first_of("0123456789") == std::string::npos)
        return 0.0;

    // An exponent counts only with at least one digit after E and its sign.
    skipBlanks();
    if (i < n && (text[i] == u'E' || text[i] == u'e')) {
        qsizetype j = i + 1;
        auto skipBlanksAt = [&] {
            while (j < n && IsNumberBlank(text[j]))
                ++j;
        };
        skipBlanksAt();
        bool exponentNegative = false;
        if (j < n && (text[j] == u'+' || text[j] == u'-')) {
            exponentNegative = text[j] == u'-';
            ++j;
        }
        bool exponentDigits = false;
        long value = 0;
        for (;; ++j) {
            skipBlanksAt();
            if (j >= n || !IsDigit(text[j]))
                break;
            exponentDigits = true;
            value = std::min<long>(value * 10 + (text[j].unicode() - u'0'), exponentSaturation);
        }
        if (exponentDigits)
            exponent = exponentNegative ? -value : value;
    }

    std::string number = mantissa;
    if (exponent != 0)
        number += 'e' + std::to_string(exponent);
    double value = 0.0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error == std::errc::result_out_of_range) {
        const long decimalExponent = significantSeen
            ? exponent + (integerDigits > 0 ? integerDigits - 1 : -leadingFractionZeros - 1)
            : 0;
        value = decimalExponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
    return negative ? -value : value;
}

QString NumericFieldText(const QString& text)
{
    return IsNumericText(text) ? text : QString();
}
