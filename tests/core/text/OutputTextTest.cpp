#include "text/OutputText.h"

#include "QStringPrinter.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

struct OutputCase {
    std::u16string_view text;  // may hold NUL
    OutputKind kind;
    std::u16string_view shown;
};

class OutputTextCases : public ::testing::TestWithParam<OutputCase> { };

QString TextOf(std::u16string_view text) { return QString::fromUtf16(text.data(), qsizetype(text.size())); }

TEST_P(OutputTextCases, ShowsEachCharacterByTheRuleOfItsOutput)
{
    const OutputCase& c = GetParam();
    EXPECT_EQ(OutputText(TextOf(c.text), c.kind), TextOf(c.shown)) << "kind " << int(c.kind);
    EXPECT_EQ(ShownAsItIs(TextOf(c.text), c.kind), c.text == c.shown) << "kind " << int(c.kind);
    QString appended = QStringLiteral("»");
    AppendOutputText(appended, TextOf(c.text), c.kind);
    EXPECT_EQ(appended, u'»' + TextOf(c.shown));
}

using namespace std::string_view_literals;

INSTANTIATE_TEST_SUITE_P(
    Kinds, OutputTextCases,
    ::testing::Values(
        // A terminal sees every control as four visible characters, and the backslash doubled, so that a
        // name holding the four characters \x1B cannot pass for an escaped ESC.
        OutputCase{u"剣ヶ峰 A-1"sv, OutputKind::Terminal, u"剣ヶ峰 A-1"sv},
        OutputCase{u"e\x1B[31mvil"sv, OutputKind::Terminal, u"e\\x1B[31mvil"sv},
        OutputCase{u"a\0b"sv, OutputKind::Terminal, u"a\\x00b"sv},
        OutputCase{u"\a\f\x1A\x7F"sv, OutputKind::Terminal, u"\\x07\\x0C\\x1A\\x7F"sv},
        OutputCase{u"one\ntwo\r\tthree"sv, OutputKind::Terminal, u"one\\x0Atwo\\x0D\\x09three"sv},
        OutputCase{u"\\x1B"sv, OutputKind::Terminal, u"\\\\x1B"sv},
        OutputCase{u"C:\\data\\"sv, OutputKind::Terminal, u"C:\\\\data\\\\"sv},
        OutputCase{u"\x1F \x20 \x7E \uFFFD"sv, OutputKind::Terminal, u"\\x1F \x20 \x7E \uFFFD"sv},
        OutputCase{u"\x80\x9B\x9F\xA0"sv, OutputKind::Terminal, u"\\u0080\\u009B\\u009F\xA0"sv},
        // Data files and XML keep one character for one: each control becomes U+FFFD, none is dropped.
        OutputCase{u"剣ヶ峰 A-1"sv, OutputKind::DataFile, u"剣ヶ峰 A-1"sv},
        OutputCase{u"e\x1B[31mvil"sv, OutputKind::DataFile, u"e\uFFFD[31mvil"sv},
        OutputCase{u"\0\a\f\x1A\x7F"sv, OutputKind::DataFile, u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"sv},
        OutputCase{u"one\ntwo\r\tthree"sv, OutputKind::DataFile, u"one\uFFFDtwo\uFFFD\uFFFDthree"sv},
        OutputCase{u"\\x1B|\"<&"sv, OutputKind::DataFile, u"\\x1B|\"<&"sv},
        OutputCase{u"\x1F \x20 \x7E \x80 \U0001F5FB"sv, OutputKind::DataFile, u"\uFFFD \x20 \x7E \x80 \U0001F5FB"sv},
        // JSON's own writer escapes what it must.
        OutputCase{u"e\x1B[31m\0\\\n"sv, OutputKind::Json, u"e\x1B[31m\0\\\n"sv}));

}  // namespace
