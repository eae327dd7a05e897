/*
 * Checks two ways of reading numbers from text: a strict test of whether the whole text is a
 * number, and a lenient reading that takes what it can from the start and gives 0 when there is
 * nothing. Fixed examples define the rules. Generated texts then compare the lenient reading with
 * std::from_chars, whose results are correctly rounded, with the sign, blanks and out-of-range
 * values handled around it. Seeds are fixed, and each random loop ends at its first wrong value.
 */
#include "text/NumericText.h"

#include <QString>

#include "QStringPrinter.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <optional>
#include <random>
#include <string>

namespace {

struct NumericCase {
    const char16_t* text;
    bool numeric;
};

class IsNumericTextCases : public ::testing::TestWithParam<NumericCase> { };

TEST_P(IsNumericTextCases, DecidesAsDefined)
{
    const NumericCase& c = GetParam();
    EXPECT_EQ(IsNumericText(QString::fromUtf16(c.text)), c.numeric) << QString::fromUtf16(c.text).toStdString();
}

// Blanks may surround a number but not split it. At least one digit is needed, on either side of
// the point, and an exponent mark must be followed by digits. Full-width digits, thousands
// separators and the &H prefix are refused.
INSTANTIATE_TEST_SUITE_P(Examples, IsNumericTextCases,
                         ::testing::Values(
                             // numeric
                             NumericCase{u"35.5", true}, NumericCase{u"139.5", true}, NumericCase{u"1234", true},
                             NumericCase{u"  1234", true}, NumericCase{u"1234 ", true}, NumericCase{u"35.", true},
                             NumericCase{u".5", true}, NumericCase{u"-12", true}, NumericCase{u"+12", true},
                             NumericCase{u"14.7", true}, NumericCase{u"1E3", true}, NumericCase{u"1e-3", true},
                             NumericCase{u"2.5E+10", true}, NumericCase{u"0", true},
                             // not numeric
                             NumericCase{u"", false}, NumericCase{u"   ", false}, NumericCase{u"-", false},
                             NumericCase{u"+", false}, NumericCase{u".", false}, NumericCase{u"35.5N", false},
                             NumericCase{u"12 34", false}, NumericCase{u"abc", false}, NumericCase{u"1.2.3", false},
                             NumericCase{u"1E", false}, NumericCase{u"1E+", false}, NumericCase{u"E3", false},
                             NumericCase{u"--1", false}, NumericCase{u"１２", false}, NumericCase{u"1,000", false},
                             NumericCase{u"&H10", false}));

struct LeadingCase {
    const char16_t* text;
    double value;
};

class LeadingNumberCases : public ::testing::TestWithParam<LeadingCase> { };

// This comparison allows a few units in the last place; the generated tests further down require
// equality.
TEST_P(LeadingNumberCases, ReadsTheLeadingNumericPart)
{
    const LeadingCase& c = GetParam();
    EXPECT_DOUBLE_EQ(LeadingNumber(QString::fromUtf16(c.text)), c.value) << QString::fromUtf16(c.text).toStdString();
}

// More lenient than IsNumericText: blanks are skipped even between digits, so "12 34" reads as
// 1234. Reading stops at the first character that can't continue the number, so "1.2.3" gives 1.2,
// and an exponent without digits is ignored, so "1E+x" gives 1.
INSTANTIATE_TEST_SUITE_P(Examples, LeadingNumberCases,
                         ::testing::Values(LeadingCase{u"1234 ", 1234}, LeadingCase{u"  35.1234", 35.1234},
                                           LeadingCase{u"35.12345", 35.12345}, LeadingCase{u"35.5N", 35.5},
                                           LeadingCase{u"abc", 0}, LeadingCase{u"", 0}, LeadingCase{u" ", 0},
                                           LeadingCase{u"-.25", -0.25}, LeadingCase{u"+7", 7},
                                           LeadingCase{u"1E3", 1000}, LeadingCase{u"1E", 1}, LeadingCase{u"1E+x", 1},
                                           LeadingCase{u"12 34", 1234}, LeadingCase{u"1.2.3", 1.2},
                                           LeadingCase{u"5", 5}, LeadingCase{u"-", 0}, LeadingCase{u"1000", 1000},
                                           LeadingCase{u"007", 7}));

TEST(LeadingNumber, OutOfRangeMagnitudesSaturateInsteadOfFailing)
{
    EXPECT_TRUE(std::isinf(LeadingNumber(u"1E999")));
    EXPECT_LT(LeadingNumber(u"-1E999"), 0);
    EXPECT_EQ(LeadingNumber(u"1E-999"), 0);
    // The exponent itself is too long for a 64-bit integer, so it must not wrap round while being
    // read.
    EXPECT_TRUE(std::isinf(LeadingNumber(u"1E99999999999999999999")));
}

// A numeric text comes back unchanged, trailing blank included. "35.1234a" is emptied as a whole,
// although LeadingNumber would take 35.1234 from it.
TEST(NumericFieldText, KeepsNumbersWithTheirBlanksAndEmptiesTheRest)
{
    EXPECT_EQ(NumericFieldText(QStringLiteral("1234 ")), QStringLiteral("1234 "));
    EXPECT_EQ(NumericFieldText(QStringLiteral("35.1234a")), QString());
    EXPECT_EQ(NumericFieldText(QString()), QString());
}

}  // namespace

namespace {

// What a plain decimal reader makes of the text with its blanks taken out;
// nothing where the magnitude is out of range (saturation is tested apart).
std::optional<double> ReferenceReading(const std::string& text)
{
    std::string compact;
    // LeadingNumber passes over blanks wherever they stand, so they are removed before the plain
    // reader sees the text.
    for (char c : text)
        if (c != ' ')
            compact += c;
    const char* begin = compact.data();
    const char* end = begin + compact.size();
    bool negative = false;
    // from_chars accepts a leading minus but no plus, so the sign is taken off by hand.
    if (begin != end && (*begin == '+' || *begin == '-')) {
        negative = *begin == '-';
        ++begin;
    }
    // Without this, from_chars would accept the minus in "+-5" and read -5, where LeadingNumber
    // finds no number.
    if (begin != end && (*begin == '+' || *begin == '-'))
        return 0;  // a second sign: no number
    // from_chars leaves the value untouched when nothing matches, so texts such as "x" give 0.
    double value = 0;
    if (std::from_chars(begin, end, value).ec == std::errc::result_out_of_range)
        return std::nullopt;
    return negative ? -value : value;
}

// One to six pieces are joined, which yields repeated signs, points and exponents as well as valid
// numbers. The 18-digit piece exceeds 2^53, so a double can't hold every such integer and rounding
// matters.
TEST(LeadingNumber, AgreesWithAPlainDecimalReaderOnGeneratedTexts)
{
    // Quick and general readings must give the same bits for every shape of text.
    const std::string pieces[]
        = {"0",   "00", "7", "35", "1234", "12345678", "123456789012345678", ".", " ", "  ", "e", "E3",
           "e-2", "+",  "-", "x",  "&",    "5",        "000000001"};
    std::mt19937 random(20261220);
    std::uniform_int_distribution<size_t> piece(0, std::size(pieces) - 1);
    std::uniform_int_distribution<int> count(1, 6);
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        for (int k = count(random); k > 0; --k)
            text += pieces[piece(random)];
        const std::optional<double> expected = ReferenceReading(text);
        // Out-of-range texts have no reference value to compare with.
        if (!expected)
            continue;
        const double actual = LeadingNumber(QString::fromLatin1(text));
        EXPECT_EQ(actual, *expected) << '"' << text << '"';
        // One reported text is enough; the rest of the rounds would likely repeat the same fault.
        if (actual != expected)
            break;
    }
}

TEST(LeadingNumber, ReadsEveryDigitOfLongTexts)
{
    // Leading zeros must not use up the digits a reader keeps, and a long fraction may be
    // cancelled by its exponent: forty zeros and a 1 after the point, times 1e41, is exactly 1.
    // Digits far beyond double precision must still leave the correctly rounded value.
    const struct {
        const char16_t* text;
        double value;
    } cases[] = {
        {u".0000000000000000000000000000000000000001", 1e-40},
        {u"0.00000000000000000000000000000000000000001e41", 1},
        {u"0.0000000000000000000000000000000000000001e40", 1},
        {u"123456789012345678901234567890123456789012345678901234567890",
         123456789012345678901234567890123456789012345678901234567890.0},
        {u"1.00000000000000000000000000000000000000000000000000000000000001", 1},
        {u"-000000000000000000000000000000000000000000000000000000000000002.5e-1", -0.25},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LeadingNumber(c.text), c.value) << QString::fromUtf16(c.text).toStdString();
}

TEST(LeadingNumber, AgreesWithFromCharsOnLongTextsOfZerosDigitsAndExponents)
{
    std::mt19937 random(7);
    // Gives zero to longest digits, possibly none. The other draws can also be zero, so 90 percent
    // really yields about 91 percent zeros.
    auto digits = [&](int longest, int zeroPercent) {
        std::string text;
        for (int n = std::uniform_int_distribution<int>(0, longest)(random); n > 0; --n)
            text += std::uniform_int_distribution<int>(0, 99)(random) < zeroPercent
                ? '0'
                : char('0' + std::uniform_int_distribution<int>(0, 9)(random));
        return text;
    };
    for (int round = 0; round < 20000; ++round) {
        // The different divisors of round mix long and short, sparse and dense digit runs in many
        // combinations.
        std::string number = digits(round % 2 ? 400 : 30, round % 3 ? 90 : 10);
        if (round % 4 != 0)
            number += '.' + digits(round % 5 ? 400 : 30, round % 7 ? 95 : 20);
        // Both runs can be empty, leaving "" or "."; the added zero makes every text a valid
        // number.
        if (number.find_first_of("0123456789") == std::string::npos)
            number += '0';
        // Exponents up to 800 either way can cancel a run of 400 digits or push the value out of a
        // double's range.
        if (round % 3 != 0)
            number += 'e' + std::to_string(std::uniform_int_distribution<int>(-800, 800)(random));
        double expected = 0;
        const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), expected);
        // Guards the generator: the reference must have consumed the whole text, or the comparison
        // would mean nothing.
        ASSERT_EQ(end, number.data() + number.size()) << number;
        // The error covers both overflow and underflow and leaves no value to compare, so either
        // saturated result is accepted.
        if (error == std::errc::result_out_of_range) {
            const double read = LeadingNumber(QString::fromLatin1(number));
            EXPECT_TRUE(read == 0 || std::isinf(read)) << number;
            continue;
        }
        // The sign is added only after the reference reading, so odd rounds expect the negated
        // value.
        const std::string signedNumber = (round % 2 ? "-" : "") + number;
        const double read = LeadingNumber(QString::fromLatin1(signedNumber));
        EXPECT_EQ(read, round % 2 ? -expected : expected) << signedNumber;
        if (read != (round % 2 ? -expected : expected))
            break;
    }
}

// Magnitude is decided by digits and exponent together. 400 nines exceed the largest double, about
// 1.8e308, and a 1 after 400 zeros falls below the smallest, about 4.9e-324. A 1 with 1000 zeros
// and e-1000 is exactly 1, though its digits alone would overflow.
TEST(LeadingNumber, OutOfRangeSaturatesByTheMagnitudeOfTheDigits)
{
    EXPECT_TRUE(std::isinf(LeadingNumber(QString(400, u'9'))));
    EXPECT_EQ(LeadingNumber(QStringLiteral("0.") + QString(400, u'0') + u'1'), 0);
    EXPECT_EQ(LeadingNumber(QStringLiteral("1") + QString(1000, u'0') + QStringLiteral("e-1000")), 1);
}

}  // namespace
