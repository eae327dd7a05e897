/*
 * Pins the exact text produced for numbers by four forms: general, printed with blanks, shaped by
 * a pattern, and fixed to a count of decimals. Tables pair each value with its expected text, and
 * results are compared as whole strings, so a stray blank, sign or zero fails. Many values sit at
 * a rounding tie, at a switch to exponents or at zero, where a change to the formatting would show
 * first.
 */
#include "text/NumberText.h"

#include "QStringPrinter.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

struct FormCase {
    double value;
    const char16_t* expected;
};

class GeneralFormCases : public ::testing::TestWithParam<FormCase> { };

TEST_P(GeneralFormCases, WritesFifteenSignificantDigits)
{
    EXPECT_EQ(GeneralForm(GetParam().value), QString::fromUtf16(GetParam().expected));
}

// Fifteen digits hide binary noise: 0.1 + 0.2 is stored as 0.30000000000000004 and prints as .3.
// The zero before the point is dropped, and so is the sign of a negative zero. Plain notation
// holds up to fifteen whole digits and down to 0.0001; 1e15 and 0.00001 switch to an exponent of
// at least two digits.
INSTANTIATE_TEST_SUITE_P(Doubles, GeneralFormCases,
                         ::testing::Values(FormCase{0, u"0"}, FormCase{-0.0, u"0"}, FormCase{12, u"12"},
                                           FormCase{1310, u"1310"}, FormCase{0.5, u".5"}, FormCase{-0.25, u"-.25"},
                                           FormCase{35.1234, u"35.1234"}, FormCase{184.6, u"184.6"},
                                           FormCase{185 - 0.4, u"184.6"}, FormCase{0.1 + 0.2, u".3"},
                                           FormCase{1.0 / 3, u".333333333333333"},
                                           FormCase{2.0 / 3, u".666666666666667"},
                                           FormCase{123456789012345, u"123456789012345"}, FormCase{1e15, u"1E+15"},
                                           FormCase{1.5e16, u"1.5E+16"}, FormCase{0.0001, u".0001"},
                                           FormCase{0.00001, u"1E-05"}, FormCase{-2500, u"-2500"}));

// The f suffix picks the single-precision reading. The single nearest to 139.12345 is about
// 139.123444, so seven digits give 139.1234, while 35.12345 fits in seven.
TEST(GeneralForm, SinglesKeepSevenDigitsSoANineCharacterLongitudeLosesItsLast)
{
    EXPECT_EQ(GeneralForm(35.12345f), QStringLiteral("35.12345"));
    EXPECT_EQ(GeneralForm(139.12345f), QStringLiteral("139.1234"));
    EXPECT_EQ(GeneralForm(32217.474f), QStringLiteral("32217.47"));
    EXPECT_EQ(GeneralForm(0.5f), QStringLiteral(".5"));
}

// The leading blank stands where a minus would, so zero gets one too.
TEST(PrintedForm, PutsASignBlankBeforeNonNegativesAndABlankAfterAll)
{
    EXPECT_EQ(PrintedForm(1310), QStringLiteral(" 1310 "));
    EXPECT_EQ(PrintedForm(-20), QStringLiteral("-20 "));
    EXPECT_EQ(PrintedForm(0), QStringLiteral(" 0 "));
    EXPECT_EQ(PrintedForm(184.5), QStringLiteral(" 184.5 "));
    EXPECT_EQ(PrintedForm(-0.25), QStringLiteral("-.25 "));
}

struct PatternCase {
    double value;
    const char16_t* pattern;
    const char16_t* expected;
};

class PatternFormCases : public ::testing::TestWithParam<PatternCase> { };

// The value is streamed with its pattern, because the same number appears under several patterns.
TEST_P(PatternFormCases, RoundsHalfAwayFromZeroOfTheDecimalForm)
{
    const PatternCase& c = GetParam();
    EXPECT_EQ(PatternForm(c.value, QString::fromUtf16(c.pattern)), QString::fromUtf16(c.expected))
        << c.value << " " << QString::fromUtf16(c.pattern).toStdString();
}

// A 0 always yields a digit, while a # yields one only where it is significant; the point stays
// even with nothing beside it, so 12 gives "12." and 0.04 gives ".". Whole digits beyond the
// pattern are kept, as in 1234.56. A value that rounds to zero under "####" gives an empty text
// without a sign.
INSTANTIATE_TEST_SUITE_P(
    Patterns, PatternFormCases,
    ::testing::Values(
        // "000.0000": the angle layout
        PatternCase{35.1234, u"000.0000", u"035.1234"}, PatternCase{139.1234, u"000.0000", u"139.1234"},
        PatternCase{35.5, u"000.0000", u"035.5000"}, PatternCase{35.12346, u"000.0000", u"035.1235"},
        PatternCase{35.12345, u"000.0000", u"035.1235"}, PatternCase{35.12343, u"000.0000", u"035.1234"},
        PatternCase{0, u"000.0000", u"000.0000"}, PatternCase{139.99995, u"000.0000", u"140.0000"},
        // "###.#": the reference distance
        PatternCase{23.49, u"###.#", u"23.5"}, PatternCase{0.4, u"###.#", u".4"}, PatternCase{12, u"###.#", u"12."},
        PatternCase{23.494724, u"###.#", u"23.5"}, PatternCase{0.04, u"###.#", u"."},
        PatternCase{2.25, u"###.#", u"2.3"}, PatternCase{-2.25, u"###.#", u"-2.3"},
        PatternCase{1234.56, u"###.#", u"1234.6"},
        // "###.####": the azimuth
        PatternCase{90, u"###.####", u"90."}, PatternCase{0.5, u"###.####", u".5"},
        PatternCase{131.2051004, u"###.####", u"131.2051"}, PatternCase{359.99996, u"###.####", u"360."},
        // "######" and "####": distance and apparent height
        PatternCase{32217.474, u"######", u"32217"}, PatternCase{32217.5, u"######", u"32218"},
        PatternCase{1069.463, u"####", u"1069"}, PatternCase{0.4, u"####", u""}, PatternCase{0, u"####", u""},
        PatternCase{-0.4, u"####", u""}, PatternCase{-20.5, u"####", u"-21"}, PatternCase{0.5, u"####", u"1"},
        PatternCase{12345678, u"####", u"12345678"},
        // binary forms just below a written half still round up
        PatternCase{2.675, u"###.##", u"2.68"}, PatternCase{1.005, u"###.##", u"1.01"}));

// Only a non-empty text is required; the wording itself is left open.
TEST(NumberText, NonFiniteValuesGiveAWordNotACrash)
{
    EXPECT_FALSE(GeneralForm(std::numeric_limits<double>::quiet_NaN()).isEmpty());
    EXPECT_FALSE(PatternForm(std::numeric_limits<double>::infinity(), u"####").isEmpty());
}

}  // namespace

namespace {

TEST(FixedForm, WritesExactlyItsDecimalsAndNoSignForAZero)
{
    // 3.07495 must be rounded once: going through 3.075 would give 3.08. The minus goes when the
    // digits round to zero, as for -0.004, but stays for -0.005001, which lies just past the half
    // and so does not depend on how ties are rounded.
    const struct {
        double value;
        int decimals;
        const char* expected;
    } cases[] = {
        {238.05491, 4, "238.0549"}, {3.07495, 2, "3.07"}, {-12.345, 1, "-12.3"}, {5, 3, "5.000"},
        {-0.004, 2, "0.00"},        {-0.0, 1, "0.0"},     {0.0049, 2, "0.00"},   {-0.005001, 2, "-0.01"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FixedForm(c.value, c.decimals), QString::fromLatin1(c.expected)) << c.value;
}

}  // namespace
