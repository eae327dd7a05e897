#include "text/NumericText.h"

#include <QString>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace {

// Up to 15 digits form an integer below 2^53, and 10^0 to 10^22 are exact doubles.
constexpr int exactDigits = 15;
constexpr int exactPowersOfTen = 22;
constexpr double powersOfTen[exactPowersOfTen + 1]
    = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

}  // namespace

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
        if (IsAsciiDigit(text[i]))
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
        for (; i < end && IsAsciiDigit(text[i]); ++i)
            ++exponentDigits;
        if (exponentDigits == 0)
            return false;
    }
    return i == end;
}

namespace {

constexpr bool IsExponentMark(char16_t c) { return c == u'E' || c == u'e'; }

// The usual case, a short plain number such as "35.1234" or "1234 ",
// read exactly; nothing when blanks, an exponent or many digits need the
// general reading.
std::optional<double> QuickNumber(QStringView text)
{
    const char16_t* p = text.utf16();
    const char16_t* const end = p + text.size();
    if (p < end && IsNumberBlank(*p))
        return std::nullopt;
    bool negative = false;
    if (p < end && (*p == u'+' || *p == u'-'))
        negative = *p++ == u'-';
    // [zeros] digits [. digits]: the integer part's leading zeros carry nothing.
    const char16_t* const first = p;
    while (p < end && *p == u'0')
        ++p;
    uint64_t digits = 0;
    const char16_t* const significant = p;
    for (; p < end && IsAsciiDigit(*p); ++p)
        digits = digits * 10 + (*p - u'0');
    int digitCount = int(p - significant);
    int fractionDigits = 0;
    const bool point = p < end && *p == u'.';
    if (point) {
        const char16_t* const fraction = ++p;
        for (; p < end && IsAsciiDigit(*p); ++p)
            digits = digits * 10 + (*p - u'0');
        fractionDigits = int(p - fraction);
        digitCount += fractionDigits;
    }
    const bool anyDigit = p - first > (point ? 1 : 0);
    // Blanks end the number only when nothing that could continue it follows.
    while (p < end && IsNumberBlank(*p))
        ++p;
    if (p < end && (IsAsciiDigit(*p) || *p == u'.' || IsExponentMark(*p)))
        return std::nullopt;
    if (!anyDigit)
        return 0.0;
    if (digitCount > exactDigits || fractionDigits > exactPowersOfTen)
        return std::nullopt;
    // Both operands are exact doubles, so the one division rounds correctly, as from_chars would.
    const double value = double(digits) / powersOfTen[fractionDigits];
    return negative ? -value : value;
}

}  // namespace

double LeadingNumber(QStringView text)
{
    if (const std::optional<double> quick = QuickNumber(text))
        return *quick;

    // Gather the number's characters without blanks, then convert once: from_chars
    // rounds correctly however many digits there are.
    std::string number;
    number.reserve(size_t(text.size()) + 24);
    bool negative = false;
    bool point = false;
    bool anyDigit = false;
    bool anySignificant = false;
    // The decimal exponent of the first significant digit, as written.
    long long leadingExponent = 0;

    const qsizetype n = text.size();
    auto nextNonBlank = [&](qsizetype from) {
        while (from < n && IsNumberBlank(text[from]))
            ++from;
        return from;
    };

    qsizetype i = nextNonBlank(0);
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    for (i = nextNonBlank(i); i < n; i = nextNonBlank(i + 1)) {
        const QChar c = text[i];
        if (IsAsciiDigit(c)) {
            anyDigit = true;
            if (c != u'0' && !anySignificant) {
                anySignificant = true;
                if (!point)
                    leadingExponent = 0;
            }
            if (anySignificant && !point)
                ++leadingExponent;
            else if (!anySignificant && point)
                --leadingExponent;
            if (c == u'0' && !point && number.empty())
                continue;  // leading zeros carry nothing
            number += char(c.unicode());
        } else if (c == u'.' && !point) {
            point = true;
            number += '.';
        } else {
            break;
        }
    }
    if (!anyDigit)
        return 0.0;
    if (!anySignificant)
        return negative ? -0.0 : 0.0;

    // An exponent counts only with at least one digit after E and its sign.
    // Beyond this magnitude every value with these digits is 0 or infinite.
    const long long exponentSaturation = (long long)(n) + 400;
    long long exponent = 0;
    if (i < n && (text[i] == u'E' || text[i] == u'e')) {
        qsizetype j = nextNonBlank(i + 1);
        bool exponentNegative = false;
        if (j < n && (text[j] == u'+' || text[j] == u'-')) {
            exponentNegative = text[j] == u'-';
            ++j;
        }
        long long value = 0;
        bool exponentDigits = false;
        for (j = nextNonBlank(j); j < n && IsAsciiDigit(text[j]); j = nextNonBlank(j + 1)) {
            exponentDigits = true;
            value = std::min<long long>(value * 10 + (text[j].unicode() - u'0'), exponentSaturation);
        }
        if (exponentDigits)
            exponent = exponentNegative ? -value : value;
    }

    if (exponent != 0) {
        char exponentText[32] = {'e'};
        const char* const end = std::to_chars(exponentText + 1, exponentText + sizeof exponentText, exponent).ptr;
        number.append(exponentText, size_t(end - exponentText));
    }
    double value = 0.0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error == std::errc::result_out_of_range)
        value = leadingExponent + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    return negative ? -value : value;
}

QString NumericFieldText(const QString& text) { return IsNumericText(text) ? text : QString(); }
