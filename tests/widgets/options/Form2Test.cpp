/*
 * Drives the options window that holds a tree height and a refraction divisor and shows a
 * reference distance, and checks its defaults, typing rules, focus order, OK, default buttons and
 * closing. Each test gets a new window from the fixture, which looks up the controls by object
 * name. Tests that need the window on screen hand their steps to showModalFor, which runs them
 * while the window is modal and hides it afterwards. Hiding keeps the texts, so they can be read
 * back from the form or met again at a second showing; closing puts the loaded state back.
 */
#include "options/Form2.h"

#include "FindControl.h"
#include "ModalAnswer.h"
#include "QStringPrinter.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

class Form2Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        owner.resize(400, 300);
        owner.show();
        // The focus checks hold only in an active window, so the owner has to be active before the
        // form is shown over it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&owner));
    }

    // Shows the window modally and lets `user` work in it. Whatever `user`
    // leaves open is hidden afterwards (not closed: that would run the
    // window's own handler), so a window that fails to hide fails the test
    // instead of hanging it; says whether it had hidden by itself.
    bool showModalFor(std::function<void()> user)
    {
        bool hidden = false;
        // Registered first, because showModal does not return until the window is hidden;
        // everything `user` does happens inside that call.
        WhenModalShows([&](QWidget* modal) {
            EXPECT_EQ(modal, form);
            EXPECT_TRUE(QTest::qWaitForWindowActive(modal));
            EXPECT_TRUE(focusComesTo(Text1)) << "the window puts the focus in the tree height when shown";
            user();
            // Must be read before the hide() below, which would make every window look as if it
            // had hidden by itself.
            hidden = !modal->isVisible();
            modal->hide();
        });
        form->showModal();
        owner.activateWindow();  // as the main window takes the activation back
        return hidden;
    }

    bool focusComesTo(QWidget* field)
    {
        // Activation and focus arrive through the event loop, some time after the call that causes
        // them, so this polls. A timeout gives false rather than a hang.
        return QTest::qWaitFor([&] { return form->isActiveWindow() && field->hasFocus(); });
    }

    // The key goes to whichever widget holds the focus now, so repeated calls follow the focus as
    // the window moves it. Some widget must have the focus.
    void pressEnter() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); }

    QWidget owner;  // stands for the main window
    // Members are built in the order they are declared: owner has to come before form, and form
    // before the controls looked up in it.
    Form2* form = new Form2(&owner);
    // Text1 is the tree height and Text2 the divisor; Command1 and Command2 put back the default
    // of each, Command3 is OK, and Label5 shows the reference distance.
    QLineEdit* Text1 = Find<QLineEdit>(form, "Text1");
    QLineEdit* Text2 = Find<QLineEdit>(form, "Text2");
    QPushButton* Command1 = Find<QPushButton>(form, "Command1");
    QPushButton* Command2 = Find<QPushButton>(form, "Command2");
    QPushButton* Command3 = Find<QPushButton>(form, "Command3");
    QLabel* Label5 = Find<QLabel>(form, "Label5");
};

TEST_F(Form2Test, LoadsWithTheDefaultsAndNoReferenceDistanceWithoutShowing)
{
    EXPECT_EQ(form->treeHeightText(), QStringLiteral("0"));
    EXPECT_EQ(form->refractionDivisorText(), QStringLiteral("14.7"));
    EXPECT_EQ(Label5->text(), QString());
    EXPECT_FALSE(form->isVisible());
}

TEST_F(Form2Test, TypedTextMustStayNumericCharacterByCharacter)
{
    // The field starts with its default "0", which would otherwise stand in front of the typed
    // digits.
    Text1->clear();
    QTest::keyClicks(Text1, QStringLiteral("2.5"));
    EXPECT_EQ(form->treeHeightText(), QStringLiteral("2.5"));
    QTest::keyClicks(Text1, QStringLiteral("m"));
    EXPECT_EQ(form->treeHeightText(), QString()) << "a letter empties the whole field";

    // Not cleared this time: the 3 joins the default 14.7 to make 14.73. Then x makes "14.73x",
    // which empties the field, and the 4 lands in it alone.
    QTest::keyClicks(Text2, QStringLiteral("3"));
    EXPECT_EQ(form->refractionDivisorText(), QStringLiteral("14.73"));
    QTest::keyClicks(Text2, QStringLiteral("x4"));
    EXPECT_EQ(form->refractionDivisorText(), QStringLiteral("4"));
}

TEST_F(Form2Test, EnterRunsFromTheTreeHeightToOkAndAThirdEnterHidesTheWindow)
{
    // 5 differs from the default 0, so an Enter that pressed the tree height's default button
    // would show in the text.
    Text1->setText(QStringLiteral("5"));
    const bool hidden = showModalFor([&] {
        // A failed ASSERT leaves only this lambda; showModalFor still goes on to hide the window.
        ASSERT_TRUE(focusComesTo(Text1)) << "shown with the focus in the tree height";
        pressEnter();
        EXPECT_TRUE(Text2->hasFocus());
        pressEnter();
        EXPECT_TRUE(Command3->hasFocus());
        pressEnter();
    });
    EXPECT_TRUE(hidden);
    EXPECT_EQ(form->treeHeightText(), QStringLiteral("5")) << "Enter in a field pressed no default button";
    EXPECT_EQ(form->refractionDivisorText(), QStringLiteral("14.7"));
}

TEST_F(Form2Test, TabFollowsTheTabIndex)
{
    showModalFor([&] {
        // Starting from Text1, five Tabs go once round and come back. Tab stops at both default
        // buttons, which Enter passes over.
        QWidget* expected[] = {Command1, Text2, Command2, Command3, Text1};
        for (QWidget* next : expected) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget(), next) << next->objectName().toStdString();
        }
    });
}

TEST_F(Form2Test, OkRefusesAnEmptyFieldAndSendsTheFocusToTheTreeHeight)
{
    struct Case {
        const char16_t* treeHeight;
        const char16_t* divisor;
    } cases[] = {{u"5", u""}, {u"", u"20"}, {u"", u""}};
    // One form serves all three cases, which works because showModalFor hides it and does not
    // close it.
    for (const Case& c : cases) {
        const QString treeHeight = QString::fromUtf16(c.treeHeight);
        const QString divisor = QString::fromUtf16(c.divisor);
        SeenMessage seen;
        bool focusInTreeHeight = false;
        bool stayed = false;
        showModalFor([&] {
            Text1->setText(treeHeight);
            Text2->setText(divisor);
            // The focus is put elsewhere first, so that finding it in Text1 afterwards is the work
            // of the refusal.
            Text2->setFocus();
            AnswerNextMessage(seen);
            QTest::mouseClick(Command3, Qt::LeftButton);
            // The form becomes active again only after the message has gone, hence the wait
            // instead of a plain hasFocus().
            focusInTreeHeight = focusComesTo(Text1);
            stayed = form->isVisible();
        });
        const std::string which = (treeHeight + u'|' + divisor).toStdString();
        EXPECT_TRUE(seen.shown) << which;
        EXPECT_EQ(seen.text, QStringLiteral("未入力の項目があります")) << which;
        EXPECT_EQ(seen.title, QStringLiteral("エラーメッセージ")) << which;
        EXPECT_TRUE(focusInTreeHeight) << which;
        EXPECT_TRUE(stayed) << which;
        EXPECT_EQ(form->treeHeightText(), treeHeight) << which;
        EXPECT_EQ(form->refractionDivisorText(), divisor) << which;
    }
}

TEST_F(Form2Test, OkAcceptsAnyNumbersAndTheWindowKeepsThemForTheNextShowing)
{
    const bool hidden = showModalFor([&] {
        // Set in one piece, "-3" is a number and stays; typed key by key, the lone minus would
        // already empty the field.
        Text1->setText(QStringLiteral("-3"));
        Text2->setText(QStringLiteral("0"));
        // Leaves the focus off the tree height, so that the next showing has to bring it back
        // there by itself.
        Command2->setFocus();
        Command3->click();
    });
    EXPECT_TRUE(hidden);

    bool focusInTreeHeight = false;
    QString shownTreeHeight;
    showModalFor([&] {
        focusInTreeHeight = Text1->hasFocus();
        shownTreeHeight = Text1->text();
        Command3->click();
    });
    EXPECT_TRUE(focusInTreeHeight) << "every showing starts in the tree height";
    EXPECT_EQ(shownTreeHeight, QStringLiteral("-3"));
    EXPECT_EQ(form->refractionDivisorText(), QStringLiteral("0"));
}

// A default button pressed by a click or by its access key.
struct DefaultCase {
    const char* how;
    const char* button;
    Qt::Key accessKey;  ///< with Alt; Qt::Key_unknown for a click
    const char16_t* treeHeight;
    const char16_t* divisor;
};

void PrintTo(const DefaultCase& c, std::ostream* os) { *os << c.how; }

// Form2Test is already a gtest fixture, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class DefaultButtons : public Form2Test, public ::testing::WithParamInterface<DefaultCase> { };

TEST_P(DefaultButtons, EachResetsOnlyItsOwnField)
{
    const DefaultCase& c = GetParam();
    // Both fields start away from their defaults 0 and 14.7, so a button that reset the wrong
    // field, or both, would be noticed.
    Text1->setText(QStringLiteral("5"));
    Text2->setText(QStringLiteral("20"));
    form->setReferenceDistanceText(QStringLiteral("23.5"));
    QPushButton* pressed = Find<QPushButton>(form, c.button);
    showModalFor([&] {
        if (c.accessKey == Qt::Key_unknown) {
            QTest::mouseClick(pressed, Qt::LeftButton);
            return;
        }
        QTest::keyClick(QApplication::focusWidget(), c.accessKey, Qt::AltModifier);
        EXPECT_TRUE(pressed->isDown()) << "the access key presses the button";
        // The click takes effect when the button comes up again. Without this wait the steps would
        // end and the window be hidden while it is still down.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !pressed->isDown(); }));  // and lets it go a moment later
    });
    EXPECT_EQ(form->treeHeightText(), QString::fromUtf16(c.treeHeight));
    EXPECT_EQ(form->refractionDivisorText(), QString::fromUtf16(c.divisor));
    EXPECT_EQ(Label5->text(), QStringLiteral("23.5"));
}

INSTANTIATE_TEST_SUITE_P(ClicksAndKeys, DefaultButtons,
                         ::testing::Values(DefaultCase{"click tree height", "Command1", Qt::Key_unknown, u"0", u"20"},
                                           DefaultCase{"click divisor", "Command2", Qt::Key_unknown, u"5", u"14.7"},
                                           DefaultCase{"Alt+M", "Command1", Qt::Key_M, u"0", u"20"},
                                           DefaultCase{"Alt+N", "Command2", Qt::Key_N, u"5", u"14.7"}));

TEST_F(Form2Test, RestoringTheDefaultsLeavesTheReferenceDistance)
{
    Text1->setText(QStringLiteral("5"));
    // An empty field is filled too, not only a changed one.
    Text2->setText(QString());
    form->setReferenceDistanceText(QStringLiteral("23.5"));
    form->restoreDefaults();
    EXPECT_EQ(form->treeHeightText(), QStringLiteral("0"));
    EXPECT_EQ(form->refractionDivisorText(), QStringLiteral("14.7"));
    EXPECT_EQ(Label5->text(), QStringLiteral("23.5"));
}

TEST_F(Form2Test, TheCloseCommandDiscardsTheWindowWithoutAnyCheck)
{
    // A check would refuse the empty field with a message: take it away, and note it.
    bool messageShown = false;
    QObject guard;  // the watch ends with the test
    // Started before showModalFor, which blocks. A message box would hold up form->close() in its
    // own event loop, where this timer still fires and can close the box.
    QTimer::singleShot(200, &guard, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            messageShown = true;
            box->close();
        }
    });
    form->setReferenceDistanceText(QStringLiteral("23.5"));
    const bool hidden = showModalFor([&] {
        Text1->setText(QStringLiteral("5"));
        Text2->setText(QString());
        form->close();
    });
    EXPECT_FALSE(messageShown);
    EXPECT_TRUE(hidden);
    // The form and Label5 are still used after close(), so closing must reset the window and not
    // delete it. Unlike restoreDefaults, it also empties the reference distance.
    EXPECT_EQ(form->treeHeightText(), QStringLiteral("0")) << "discarded: loaded afresh";
    EXPECT_EQ(form->refractionDivisorText(), QStringLiteral("14.7"));
    EXPECT_EQ(Label5->text(), QString());
}

TEST_F(Form2Test, EscDoesNotCloseTheWindow)
{
    bool stayed = false;
    showModalFor([&] {
        // Esc is tried at a field, at a button and at the window itself, since each could handle
        // the key differently.
        QTest::keyClick(Text1, Qt::Key_Escape);
        QTest::keyClick(Command1, Qt::Key_Escape);
        QTest::keyClick(form, Qt::Key_Escape);
        stayed = form->isVisible();
        // Both fields still hold their defaults, so OK finds nothing empty and hides the window.
        Command3->click();
    });
    EXPECT_TRUE(stayed);
}

}  // namespace
