#include "dialogs/frmFA.h"

#include "ModalAnswer.h"
#include "QStringPrinter.h"
#include "TestFiles.h"
#include "data/ProgramState.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

struct Message {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString defaultButton;
    bool shown = false;
};

// The next message box: what it shows, filled in once `press` has answered it.
// The dialog itself is modal too: only a message box counts.
std::shared_ptr<Message> AnswerMessage(std::function<void(QMessageBox*)> press,
                                       std::shared_ptr<Message> seen = std::make_shared<Message>(),
                                       int pollsLeft = 300)
{
    WhenModalShows([=](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box) {
            if (pollsLeft > 0)
                AnswerMessage(press, seen, pollsLeft - 1);
            return;
        }
        *seen = {box->windowTitle(), box->text(), box->icon(),
                 box->defaultButton() ? box->defaultButton()->text() : QString(), true};
        press(box);
    });
    return seen;
}

std::function<void(QMessageBox*)> Click(const QString& buttonText)
{
    return [buttonText](QMessageBox* box) {
        for (QAbstractButton* button : box->buttons())
            if (button->text() == buttonText) {
                button->click();
                return;
            }
        box->reject();
    };
}

QStringList Texts(const QListWidget* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

class frmFATest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousDirectory = QDir::currentPath();
        directory = QDir(QFileInfo(files.path(QStringLiteral("x"))).absolutePath()).canonicalPath();
        ASSERT_TRUE(QDir::setCurrent(directory));
        owner.resize(400, 300);
        owner.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&owner));
        // An earlier choice, and the open dialog's own pair, that only an accepted name may change.
        state.savePathChosen = true;
        state.imageSavePath = QStringLiteral("/earlier.bmp");
        state.dataFileOpened = true;
        state.dataFilePath = QStringLiteral("/earlier.kzd");
    }
    void TearDown() override { QDir::setCurrent(previousDirectory); }

    frmFA& dialog()
    {
        if (!dialog_)
            dialog_ = new frmFA(&owner, state);
        return *dialog_;
    }

    // Shows the dialog modally and lets `user` work in it. Whatever `user`
    // leaves open is hidden afterwards (not closed: that would cancel), so a
    // dialog that fails to hide fails the test instead of hanging it; says
    // whether it had hidden by itself.
    bool showModalFor(std::function<void()> user)
    {
        bool hidden = false;
        WhenModalShows([&](QWidget* modal) {
            EXPECT_EQ(modal, &dialog());
            EXPECT_TRUE(QTest::qWaitForWindowActive(modal));
            user();
            hidden = !modal->isVisible();
            if (!hidden)
                modal->hide();
        });
        dialog().showModal();
        owner.activateWindow();  // as the main window takes the activation back
        return hidden;
    }

    // Types `name` and presses Enter in the name field; `press` answers the message it brings, if any.
    Message okWith(const QString& name, std::function<void(QMessageBox*)> press = Click(QStringLiteral("OK")))
    {
        dialog().txtFileName->setText(name);
        const std::shared_ptr<Message> seen = AnswerMessage(std::move(press));
        QTest::keyClick(dialog().txtFileName, Qt::Key_Return);
        if (!seen->shown)
            CancelPendingAnswers();  // no message came: the answer must not take a later one
        return *seen;
    }

    bool focusBackInName()
    {
        return QTest::qWaitFor([&] { return dialog().isActiveWindow() && dialog().txtFileName->hasFocus(); });
    }

    bool earlierChoiceKept() const
    {
        return state.savePathChosen && state.imageSavePath == QStringLiteral("/earlier.bmp");
    }

    bool openPairUntouched() const
    {
        return state.dataFileOpened && state.dataFilePath == QStringLiteral("/earlier.kzd");
    }

    QString previousDirectory;
    TestFiles files;
    QString directory;  ///< the program's current directory, where the dialog starts
    QWidget owner;      // stands for the main window
    ProgramState state;
    frmFA* dialog_ = nullptr;
};

TEST_F(frmFATest, ANameWithoutTheBitmapExtensionIsRefused)
{
    files.writeBytes(QStringLiteral("a.Bmp"), "BM");
    for (const char* name : {"", "picture", "a.Bmp", "a.bMP", "*.png", "a.BM P"}) {
        SCOPED_TRACE(name);
        Message seen;
        bool stayed = false;
        bool focused = false;
        bool kept = false;
        showModalFor([&] {
            seen = okWith(QString::fromLatin1(name));
            focused = focusBackInName();
            stayed = dialog().isVisible();
            kept = earlierChoiceKept();
        });
        EXPECT_EQ(seen.title, QStringLiteral("エラーメッセージ"));
        EXPECT_EQ(seen.text, QStringLiteral("BMP形式のファイルではありません"));
        EXPECT_EQ(seen.icon, QMessageBox::Warning);
        EXPECT_TRUE(stayed);
        EXPECT_TRUE(focused);
        EXPECT_TRUE(kept);
        EXPECT_EQ(dialog().txtFileName->text(), QString::fromLatin1(name)) << "no extension is added";
        EXPECT_EQ(dialog().listPattern(), QStringLiteral("*.BMP"));
    }
}

TEST_F(frmFATest, ANewNameIsAcceptedAtOnceAsTyped)
{
    ASSERT_TRUE(QDir().mkpath(directory + QStringLiteral("/sub")));
    // The extension may stand anywhere in the name.
    for (const char* name : {"new.bmp", "a.bmp.txt", " spaced .BMP ", "sub/new.BMP"}) {
        SCOPED_TRACE(name);
        state.savePathChosen = false;
        Message seen;
        const bool hidden = showModalFor([&] { seen = okWith(QString::fromLatin1(name)); });
        EXPECT_TRUE(hidden);
        EXPECT_FALSE(seen.shown) << "no question for a new file";
        EXPECT_TRUE(state.savePathChosen);
        EXPECT_EQ(state.imageSavePath, directory + u'/' + QString::fromLatin1(name));
        EXPECT_TRUE(openPairUntouched());
        EXPECT_FALSE(QFileInfo::exists(state.imageSavePath)) << "the dialog writes nothing";
    }
}

TEST_F(frmFATest, AWildcardNameWithTheExtensionBecomesThePatternAndStaysSelected)
{
    files.writeBytes(QStringLiteral("a.bmp"), "BM");
    files.writeBytes(QStringLiteral("b.txt"), "text");
    bool stayed = false;
    bool focused = false;
    bool kept = false;
    showModalFor([&] {
        dialog().cboFileType->setFocus();
        QTest::keyClick(dialog().cboFileType, Qt::Key_Down);  // "*.*"
        ASSERT_EQ(Texts(dialog().filF), (QStringList{QStringLiteral("a.bmp"), QStringLiteral("b.txt")}));
        const Message seen = okWith(QStringLiteral("*.BMP"));
        EXPECT_FALSE(seen.shown);
        focused = focusBackInName();
        stayed = dialog().isVisible();
        kept = earlierChoiceKept();
    });
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(focused);
    EXPECT_TRUE(kept);
    EXPECT_EQ(dialog().listPattern(), QStringLiteral("*.BMP"));
    EXPECT_EQ(Texts(dialog().filF), QStringList{QStringLiteral("a.bmp")});
    EXPECT_EQ(dialog().txtFileName->selectedText(), QStringLiteral("*.BMP"));
}

TEST_F(frmFATest, APresentFileBringsTheReplaceQuestionAndEachAnswerDoesItsOwnThing)
{
    files.writeBytes(QStringLiteral("old.bmp"), "BM");
    files.writeBytes(QStringLiteral("empty.bmp"), "");
    const auto pressEnter = [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); };
    const auto pressEsc = [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); };
    enum class Outcome { Accepted, BackToName, Cancelled };
    struct Case {
        const char* what;
        const char* name;
        std::function<void(QMessageBox*)> answer;
        Outcome outcome;
    };
    const Case cases[] = {
        {"Yes", "old.bmp", Click(QStringLiteral("はい(&Y)")), Outcome::Accepted},
        {"Yes for an empty file", "empty.bmp", Click(QStringLiteral("はい(&Y)")), Outcome::Accepted},
        {"No", "old.bmp", Click(QStringLiteral("いいえ(&N)")), Outcome::BackToName},
        {"Cancel", "old.bmp", Click(QStringLiteral("キャンセル")), Outcome::Cancelled},
        {"Enter", "old.bmp", pressEnter, Outcome::Cancelled},
        {"Esc", "old.bmp", pressEsc, Outcome::Cancelled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        state.savePathChosen = true;
        state.imageSavePath = QStringLiteral("/earlier.bmp");
        Message seen;
        bool focused = false;
        QString selected;
        bool flagWhileOpen = false;
        const bool hidden = showModalFor([&] {
            seen = okWith(QString::fromLatin1(c.name), c.answer);
            if (dialog().isVisible()) {
                focused = focusBackInName();
                selected = dialog().txtFileName->selectedText();
                flagWhileOpen = earlierChoiceKept();
            }
        });
        EXPECT_EQ(seen.title, QStringLiteral("ファイル"));
        EXPECT_EQ(seen.text, QStringLiteral("指定されたファイルはすでに存在します。上書きしますか？"));
        EXPECT_EQ(seen.icon, QMessageBox::Warning);
        EXPECT_EQ(seen.defaultButton, QStringLiteral("キャンセル"));
        switch (c.outcome) {
        case Outcome::Accepted:
            EXPECT_TRUE(hidden);
            EXPECT_TRUE(state.savePathChosen);
            EXPECT_EQ(state.imageSavePath, directory + u'/' + QString::fromLatin1(c.name));
            break;
        case Outcome::BackToName:
            EXPECT_FALSE(hidden);
            EXPECT_TRUE(focused);
            EXPECT_EQ(selected, QString::fromLatin1(c.name));
            EXPECT_TRUE(flagWhileOpen) << "the flag keeps its value";
            break;
        case Outcome::Cancelled:
            EXPECT_TRUE(hidden) << "the whole dialog is cancelled";
            EXPECT_FALSE(state.savePathChosen);
            EXPECT_EQ(state.imageSavePath, QStringLiteral("/earlier.bmp"));
            break;
        }
        EXPECT_TRUE(openPairUntouched());
    }
}

TEST_F(frmFATest, ASecondSaveProposesTheFirstNameAndThenAsksToReplaceIt)
{
    showModalFor([&] { okWith(QStringLiteral("view.bmp")); });
    ASSERT_TRUE(state.savePathChosen);
    files.writeBytes(QStringLiteral("view.bmp"), "BM");  // what the save command then writes

    QString proposed;
    QStringList listed;
    Message seen;
    const bool hidden = showModalFor([&] {
        proposed = dialog().txtFileName->text();
        listed = Texts(dialog().filF);
        seen = okWith(proposed, Click(QStringLiteral("はい(&Y)")));
    });
    EXPECT_EQ(proposed, QStringLiteral("view.bmp"));
    EXPECT_EQ(listed, QStringList{QStringLiteral("view.bmp")});
    EXPECT_EQ(seen.text, QStringLiteral("指定されたファイルはすでに存在します。上書きしますか？"));
    EXPECT_TRUE(hidden);
    EXPECT_TRUE(state.savePathChosen);
    EXPECT_EQ(state.imageSavePath, directory + QStringLiteral("/view.bmp"));
}

TEST_F(frmFATest, CancelClearsTheFlagAndKeepsThePath)
{
    const bool hidden = showModalFor([&] { QTest::mouseClick(dialog().cmdCancel, Qt::LeftButton); });
    EXPECT_TRUE(hidden);
    EXPECT_FALSE(state.savePathChosen);
    EXPECT_EQ(state.imageSavePath, QStringLiteral("/earlier.bmp"));
    EXPECT_TRUE(openPairUntouched());
}

TEST_F(frmFATest, ADirectoryThatIsNotThereEndsTheProgramOnceTheMessageIsDismissed)
{
    std::shared_ptr<Message> seen;
    bool messageFirst = false;
    int endings = 0;
    dialog().setFatalEnding([&] {
        ++endings;
        messageFirst = seen->shown;
    });
    showModalFor([&] {
        dialog().txtFileName->setText(QStringLiteral("nodir/x.bmp"));
        seen = AnswerMessage(Click(QStringLiteral("OK")));
        dialog().cmdOK->click();
    });
    EXPECT_EQ(seen->title, QStringLiteral("エラー"));
    EXPECT_EQ(seen->text, QStringLiteral("予期しないエラーです。プログラムを終了します"));
    EXPECT_EQ(endings, 1);
    EXPECT_TRUE(messageFirst) << "the message is dismissed before the program ends";
    EXPECT_TRUE(earlierChoiceKept());
    EXPECT_TRUE(openPairUntouched());
}

} // namespace
