/*
 * Checks a line edit that comes in two kinds, one that empties itself as soon as its text is not
 * numeric and one that takes any text, and that passes the focus on when Enter is pressed. The
 * fixture puts one of each in an active window and links them in a ring. The tests then type or
 * set texts and look at what is left, at the change signals and at the focus.
 */
#include "ui/EntryField.h"

#include "QStringPrinter.h"

#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

class EntryFieldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(200, 100);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        // Each field names the other, so Enter can be followed there and back.
        numeric->setSuccessor(name);
        name->setSuccessor(numeric);
        numeric->setFocus();
    }
    QWidget window;
    EntryField* numeric = new EntryField(EntryField::Content::Numeric, &window);
    EntryField* name = new EntryField(EntryField::Content::AnyText, &window);
};

struct TypingCase {
    const char* typed;
    const char16_t* left;
};

class TypingCases : public EntryFieldTest, public ::testing::WithParamInterface<TypingCase> { };

TEST_P(TypingCases, EveryIntermediateTextMustBeNumericOrTheFieldEmpties)
{
    // Each key is a change of its own, so the check also sees the unfinished texts.
    QTest::keyClicks(numeric, QString::fromLatin1(GetParam().typed));
    EXPECT_EQ(numeric->text(), QString::fromUtf16(GetParam().left)) << GetParam().typed;
}

// "35a1" is emptied at the a and keeps only the 1; "1E3" is emptied at "1E", before the 3 could
// complete it.
INSTANTIATE_TEST_SUITE_P(Typing, TypingCases,
                         ::testing::Values(TypingCase{"35.2", u"35.2"}, TypingCase{"0.5", u"0.5"},
                                           TypingCase{"-12", u"12"},  // the minus empties, then 1 and 2
                                           TypingCase{".5", u"5"},    // so does a leading point
                                           TypingCase{"35a", u""},    // a letter empties the whole field
                                           TypingCase{"35a1", u"1"}, TypingCase{"1E3", u"3"},
                                           TypingCase{"139.12345", u"139.12345"}));

// setText brings a single change, so only the finished text is judged: "-12" stays here, though
// typing it leaves "12". A blank inside the number still fails.
TEST_F(EntryFieldTest, PastedTextsAreCheckedWhole)
{
    numeric->setText(QStringLiteral("12 34"));
    EXPECT_EQ(numeric->text(), QString());
    numeric->setText(QStringLiteral("1234 "));
    EXPECT_EQ(numeric->text(), QStringLiteral("1234 ")) << "blanks around a number are fine";
    numeric->setText(QStringLiteral("-12"));
    EXPECT_EQ(numeric->text(), QStringLiteral("-12"));
}

TEST_F(EntryFieldTest, EmptyingItselfRaisesOneMoreChangeAndStops)
{
    numeric->setText(QStringLiteral("35"));
    // Created after the first setText, so the change to "35" is not counted.
    QSignalSpy changes(numeric, &QLineEdit::textChanged);
    numeric->setText(QStringLiteral("35a"));
    EXPECT_EQ(changes.count(), 2) << "35a, then the empty text, then nothing more";
    EXPECT_EQ(numeric->text(), QString());
}

TEST_F(EntryFieldTest, NameFieldTakesAnyText)
{
    name->setText(QStringLiteral("高尾山 "));
    EXPECT_EQ(name->text(), QStringLiteral("高尾山 "));
    name->setText(QString());
    EXPECT_EQ(name->text(), QString());
}

TEST_F(EntryFieldTest, EnterMovesTheFocusAlongTheChainAndLeavesTheText)
{
    numeric->setText(QStringLiteral("35"));
    QTest::keyClick(numeric, Qt::Key_Return);
    EXPECT_TRUE(name->hasFocus());
    EXPECT_EQ(numeric->text(), QStringLiteral("35"));
    // Key_Enter is the keypad's key and Key_Return the main one; both have to move the focus.
    QTest::keyClick(name, Qt::Key_Enter);
    EXPECT_TRUE(numeric->hasFocus());
}

}  // namespace
