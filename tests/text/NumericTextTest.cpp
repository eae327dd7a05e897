#include "text/NumericText.h"

#include <QString>

#include "QStringPrinter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct NumericCase {
    const char16_t* text;
    bool numeric;
};

class IsNumericTextCases : public ::testing::TestWithParam<NumericCase> {};

TEST_P(IsNumericTextCases, DecidesAsDefined)
{
    const NumericCase& c = GetParam();
    EXPECT_EQ(IsNumericText(QString::fromUtf16(c.text)), c.numeric) << QString::fromUtf16(c.text).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Examples, IsNumericTextCases,
    ::testing::Values(
        // numeric
        NumericCase{u"35.5", true}, NumericCase{u"139.5", true}, NumericCase{u"1234", true},
        NumericCase{u"  1234", true}, NumericCase{u"1234 ", true}, NumericCase{u"35.", true},
        NumericCase{u".5", true}, NumericCase{u"-12", true}, NumericCase{u"+12", true}, NumericCase{u"14.7", true},
        NumericCase{u"1E3", true}, NumericCase{u"1e-3", true}, NumericCase{u"2.5E+10", true},
        NumericCase{u"0", true},
        // not numeric
        NumericCase{u"", false}, NumericCase{u"   ", false}, NumericCase{u"-", false}, NumericCase{u"+", false},
        NumericCase{u".", false}, NumericCase{u"35.5N", false}, NumericCase{u"12 34", false},
        NumericCase{u"abc", false}, NumericCase{u"1.2.3", false}, NumericCase{u"1E", false},
        NumericCase{u"1E+", false}, NumericCase{u"E3", false}, NumericCase{u"--1", false},
        NumericCase{u"１２", false}, NumericCase{u"1,000", false}, NumericCase{u"&H10", false}));

struct LeadingCase {
    const char16_t* text;
    double value;
};

class LeadingNumberCases : public ::testing::TestWithParam<LeadingCase> {};

TEST_P(LeadingNumberCases, ReadsTheLeadingNumericPart)
{
    const LeadingCase& c = GetParam();
    EXPECT_DOUBLE_EQ(LeadingNumber(QString::fromUtf16(c.text)), c.value) << QString::fromUtf16(c.text).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Examples, LeadingNumberCases,
    ::testing::Values(LeadingCase{u"1234 ", 1234}, LeadingCase{u"  35.1234", 35.1234}, LeadingCase{u"35.12345", 35.12345},
                      LeadingCase{u"35.5N", 35.5}, LeadingCase{u"abc", 0}, LeadingCase{u"", 0}, LeadingCase{u" ", 0},
                      LeadingCase{u"-.25", -0.25}, LeadingCase{u"+7", 7}, LeadingCase{u"1E3", 1000},
                      LeadingCase{u"1E", 1}, LeadingCase{u"1E+x", 1}, LeadingCase{u"12 34", 1234},
                      LeadingCase{u"1.2.3", 1.2}, LeadingCase{u"5", 5}, LeadingCase{u"-", 0},
                      LeadingCase{u"1000", 1000}, LeadingCase{u"007", 7}));

TEST(LeadingNumber, OutOfRangeMagnitudesSaturateInsteadOfFailing)
{
    EXPECT_TRUE(std::isinf(LeadingNumber(u"1E999")));
    EXPECT_LT(LeadingNumber(u"-1E999"), 0);
    EXPECT_EQ(LeadingNumber(u"1E-999"), 0);
    EXPECT_TRUE(std::isinf(LeadingNumber(u"1E99999999999999999999")));
}

TEST(NumericFieldText, KeepsNumbersWithTheirBlanksAndEmptiesTheRest)
{
    EXPECT_EQ(NumericFieldText(QStringLiteral("1234 ")), QStringLiteral("1234 "));
    EXPECT_EQ(NumericFieldText(QStringLiteral("35.1234a")), QString());
    EXPECT_EQ(NumericFieldText(QString()), QString());
}

} // namespace
