#include "options/Form2.h"

#include "ModalAnswer.h"
#include "QStringPrinter.h"
#include "ui/EntryField.h"

#include <QApplication>
#include <QLabel>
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
        ASSERT_TRUE(QTest::qWaitForWindowActive(&owner));
    }

    // Shows the window modally and lets `user` work in it. Whatever `user`
    // leaves open is hidden afterwards (not closed: that would run the
    // window's own handler), so a window that fails to hide fails the test
    // instead of hanging it; says whether it had hidden by itself.
    bool showModalFor(std::function<void()> user)
    {
        bool hidden = false;
        WhenModalShows([&](QWidget* modal) {
            EXPECT_EQ(modal, form);
            EXPECT_TRUE(QTest::qWaitForWindowActive(modal));
            user();
            hidden = !modal->isVisible();
            modal->hide();
        });
        form->showModal();
        owner.activateWindow();  // as the main window takes the activation back
        return hidden;
    }

    bool focusComesTo(QWidget* field)
    {
        return QTest::qWaitFor([&] { return form->isActiveWindow() && field->hasFocus(); });
    }

    void pressEnter() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); }

    QWidget owner;  // stands for the main window
    Form2* form = new Form2(&owner);
};

TEST_F(Form2Test, LoadsWithTheDefaultsAndNoReferenceDistanceWithoutShowing)
{
    EXPECT_EQ(form->treeHeightText(), QStringLiteral("0"));
    EXPECT_EQ(form->refractionDivisorText(), QStringLiteral("14.7"));
    EXPECT_EQ(form->Label5->text(), QString());
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(form->discarded());
}

TEST_F(Form2Test, IsAFixedGreyWindowWithoutMinimiseMaximiseOrHelp)
{
    EXPECT_EQ(form->windowTitle(), QStringLiteral("オープション"));
    EXPECT_EQ(form->minimumSize(), form->maximumSize());
    EXPECT_EQ(form->palette().color(QPalette::Window), QColor(192, 192, 192));
    const Qt::WindowFlags flags = form->windowFlags();
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowContextHelpButtonHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
}

TEST_F(Form2Test, ControlsCarryTheirCaptionsAndColours)
{
    struct Caption {
        const char* name;
        const char16_t* text;
        bool blue;
    };
    const Caption labels[] = {
        {"Label1", u"障害位置での樹木の高さの設定", true},
        {"Label2", u"m", false},
        {"Label3", u"気差係数の設定", true},
        {"Label4", u"見掛けの高さを計算する際の基準距離", true},
        {"Label5", u"", false},
        {"Label6", u"km", false},
    };
    for (const Caption& c : labels) {
        auto* label = form->findChild<QLabel*>(QString::fromLatin1(c.name));
        ASSERT_NE(label, nullptr) << c.name;
        EXPECT_EQ(label->text(), QString::fromUtf16(c.text)) << c.name;
        EXPECT_EQ(label->palette().color(QPalette::WindowText), c.blue ? QColor(0, 0, 255) : QColor(0, 0, 0)) << c.name;
    }
    const Caption buttons[]
        = {{"Command1", u"標準値(&M)", false}, {"Command2", u"標準値(&N)", false}, {"Command3", u"ＯＫ", false}};
    for (const Caption& c : buttons) {
        auto* button = form->findChild<QPushButton*>(QString::fromLatin1(c.name));
        ASSERT_NE(button, nullptr) << c.name;
        EXPECT_EQ(button->text(), QString::fromUtf16(c.text)) << c.name;
    }
    EXPECT_EQ(form->Command1->font().family(), QStringLiteral("System"));
    EXPECT_EQ(form->Command1->font().pointSizeF(), 13.5);
    EXPECT_EQ(form->findChild<EntryField*>(QStringLiteral("Text1")), form->Text1);
    EXPECT_EQ(form->findChild<EntryField*>(QStringLiteral("Text2")), form->Text2);
}

TEST_F(Form2Test, TypedTextMustStayNumericCharacterByCharacter)
{
    form->Text1->clear();
    QTest::keyClicks(form->Text1, QStringLiteral("2.5"));
    EXPECT_EQ(form->treeHeightText(), QStringLiteral("2.5"));
    QTest::keyClicks(form->Text1, QStringLiteral("m"));
    EXPECT_EQ(form->treeHeightText(), QString()) << "a letter empties the whole field";

    QTest::keyClicks(form->Text2, QStringLiteral("3"));
    EXPECT_EQ(form->refractionDivisorText(), QStringLiteral("14.73"));
    QTest::keyClicks(form->Text2, QStringLiteral("x4"));
    EXPECT_EQ(form->refractionDivisorText(), QStringLiteral("4"));
}

TEST_F(Form2Test, EnterRunsFromTheTreeHeightToOkAndAThirdEnterHidesTheWindow)
{
    form->Text1->setText(QStringLiteral("5"));
    const bool hidden = showModalFor([&] {
        ASSERT_TRUE(form->Text1->hasFocus()) << "shown with the focus in the tree height";
        pressEnter();
        EXPECT_TRUE(form->Text2->hasFocus());
        pressEnter();
        EXPECT_TRUE(form->Command3->hasFocus());
        pressEnter();
    });
    EXPECT_TRUE(hidden);
    EXPECT_FALSE(form->discarded());
    EXPECT_EQ(form->treeHeightText(), QStringLiteral("5")) << "Enter in a field pressed no default button";
    EXPECT_EQ(form->refractionDivisorText(), QStringLiteral("14.7"));
}

TEST_F(Form2Test, TabFollowsTheTabIndex)
{
    showModalFor([&] {
        QWidget* expected[] = {form->Command1, form->Text2, form->Command2, form->Command3, form->Text1};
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
    for (const Case& c : cases) {
        const QString treeHeight = QString::fromUtf16(c.treeHeight);
        const QString divisor = QString::fromUtf16(c.divisor);
        SeenMessage seen;
        bool focusInTreeHeight = false;
        bool stayed = false;
        showModalFor([&] {
            form->Text1->setText(treeHeight);
            form->Text2->setText(divisor);
            form->Text2->setFocus();
            AnswerNextMessage(seen);
            QTest::mouseClick(form->Command3, Qt::LeftButton);
            focusInTreeHeight = focusComesTo(form->Text1);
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
        form->Text1->setText(QStringLiteral("-3"));
        form->Text2->setText(QStringLiteral("0"));
        form->Command2->setFocus();
        form->Command3->click();
    });
    EXPECT_TRUE(hidden);
    EXPECT_FALSE(form->discarded());

    bool focusInTreeHeight = false;
    QString shownTreeHeight;
    showModalFor([&] {
        focusInTreeHeight = form->Text1->hasFocus();
        shownTreeHeight = form->Text1->text();
        form->Command3->click();
    });
    EXPECT_TRUE(focusInTreeHeight) << "every showing starts in the tree height";
    EXPECT_EQ(shownTreeHeight, QStringLiteral("-3"));
    EXPECT_EQ(form->refractionDivisorText(), QStringLiteral("0"));
}

TEST_F(Form2Test, EachDefaultButtonResetsOnlyItsOwnField)
{
    form->Text1->setText(QStringLiteral("5"));
    form->Text2->setText(QStringLiteral("20"));
    form->setReferenceDistanceText(QStringLiteral("23.5"));
    form->Command1->click();
    EXPECT_EQ(form->treeHeightText(), QStringLiteral("0"));
    EXPECT_EQ(form->refractionDivisorText(), QStringLiteral("20"));

    form->Text1->setText(QStringLiteral("5"));
    form->Command2->click();
    EXPECT_EQ(form->treeHeightText(), QStringLiteral("5"));
    EXPECT_EQ(form->refractionDivisorText(), QStringLiteral("14.7"));
    EXPECT_EQ(form->Label5->text(), QStringLiteral("23.5"));
}

TEST_F(Form2Test, RestoringTheDefaultsLeavesTheReferenceDistance)
{
    form->Text1->setText(QStringLiteral("5"));
    form->Text2->setText(QString());
    form->setReferenceDistanceText(QStringLiteral("23.5"));
    form->restoreDefaults();
    EXPECT_EQ(form->treeHeightText(), QStringLiteral("0"));
    EXPECT_EQ(form->refractionDivisorText(), QStringLiteral("14.7"));
    EXPECT_EQ(form->Label5->text(), QStringLiteral("23.5"));
}

TEST_F(Form2Test, TheCloseCommandDiscardsTheWindowWithoutAnyCheck)
{
    // A check would refuse the empty field with a message: take it away, and note it.
    bool messageShown = false;
    QObject guard;  // the watch ends with the test
    QTimer::singleShot(200, &guard, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            messageShown = true;
            box->close();
        }
    });
    const bool hidden = showModalFor([&] {
        form->Text2->setText(QString());
        form->close();
    });
    EXPECT_FALSE(messageShown);
    EXPECT_TRUE(hidden);
    EXPECT_TRUE(form->discarded());
    EXPECT_EQ(form->refractionDivisorText(), QString()) << "the owner drops it; nothing restores it here";
}

TEST_F(Form2Test, EscDoesNotCloseTheWindow)
{
    bool stayed = false;
    showModalFor([&] {
        QTest::keyClick(form->Text1, Qt::Key_Escape);
        QTest::keyClick(form->Command1, Qt::Key_Escape);
        QTest::keyClick(form, Qt::Key_Escape);
        stayed = form->isVisible();
        form->Command3->click();
    });
    EXPECT_TRUE(stayed);
    EXPECT_FALSE(form->discarded());
}

}  // namespace
