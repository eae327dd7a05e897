/*
 * Drives the save-as dialog for bitmaps through its own widgets and checks what each way of
 * leaving it does to the shared state. A test hands the user's actions as a lambda to a modal run
 * of the dialog and compares the outcome afterwards. SetUp plants an earlier path and flag, and
 * the open dialog's pair, so that an unwanted write shows up. OK checks the extension before it
 * looks at wildcards or at the file itself. Accepting sets the flag and the path but writes no
 * file.
 */
#include "dialogs/frmFA.h"

#include "QStringPrinter.h"
#include "dialogs/DialogTesting.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

class frmFATest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        // An earlier choice, and the open dialog's own pair, that only an accepted name may change.
        state.savePathChosen = true;
        state.imageSavePath = QStringLiteral("/earlier.bmp");
        state.dataFileOpened = true;
        state.dataFilePath = QStringLiteral("/earlier.kzd");
    }

    // Made on first use, so files that a test writes beforehand are already there when the dialog
    // is built. Later calls give the same object, which lets a test show the dialog twice and see
    // what it remembers.
    frmFA& dialog()
    {
        if (!dialog_)
            dialog_ = new frmFA(&owner, state);
        return *dialog_;
    }

    // The result tells whether the user's actions closed the dialog: true after accepting or
    // cancelling, false when an answer leads back to the name.
    bool showModalFor(std::function<void()> user) { return DialogTest::showModalFor(dialog(), std::move(user)); }

    // Works on an open dialog, so it belongs inside the action given to showModalFor. `press`
    // answers the message box if one comes up; the default suits a plain message, while the
    // replace question needs one of its own buttons. When no box came up, `shown` is false in the
    // result.
    Message okWith(const QString& name, Press press = Click(QStringLiteral("OK")))
    {
        return DialogTest::okWith(dialog(), name, std::move(press));
    }

    bool focusBackInName() { return DialogTest::focusBackInName(dialog()); }

    bool earlierChoiceKept() const
    {
        return state.savePathChosen && state.imageSavePath == QStringLiteral("/earlier.bmp");
    }

    bool openPairUntouched() const
    {
        return state.dataFileOpened && state.dataFilePath == QStringLiteral("/earlier.kzd");
    }

    frmFA* dialog_ = nullptr;
};

TEST_F(frmFATest, ANameWithoutTheBitmapExtensionIsRefused)
{
    // This file is on the disk, so "a.Bmp" is refused for its letter case and not for being
    // absent: ".bmp" and ".BMP" pass, a mixture does not.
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
        // Cleared for each name, so that a flag left over from the round before cannot pass for an
        // acceptance. The path needs no reset, as no two names are alike.
        state.savePathChosen = false;
        Message seen;
        const bool hidden = showModalFor([&] { seen = okWith(QString::fromLatin1(name)); });
        EXPECT_TRUE(hidden);
        EXPECT_FALSE(seen.shown) << "no question for a new file";
        EXPECT_TRUE(state.savePathChosen);
        // The name is joined to the directory without trimming: " spaced .BMP " keeps its blanks
        // at both ends.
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
        // The pattern is "*.BMP" from the start, so the type is first moved on to show both files.
        // After that, the narrowed list proves that the typed wildcard took effect.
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
    // Enter presses the default button. That is Cancel here, so Enter ends like Esc and does not
    // replace the file.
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
        // Put back before each case, since an accepted or cancelled round leaves the pair changed.
        state.savePathChosen = true;
        state.imageSavePath = QStringLiteral("/earlier.bmp");
        Message seen;
        bool focused = false;
        QString selected;
        bool flagWhileOpen = false;
        const bool hidden = showModalFor([&] {
            seen = okWith(QString::fromLatin1(c.name), c.answer);
            // After Yes or Cancel the dialog is hidden and its focus says nothing, so these are
            // read for No alone.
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
        // Cancel clears the flag and leaves the path standing, so a stored path counts as a choice
        // only while the flag is set.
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
        // Read before OK is pressed. The file was written after the dialog was made, so finding it
        // here shows that the list is refreshed by the time the dialog opens again.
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
    // Shared, because the record returned by AnswerMessage is filled in later, while the message
    // is up, and the ending reads it before the modal run returns.
    std::shared_ptr<Message> seen;
    bool messageFirst = false;
    int endings = 0;
    // Stands in for ending the program, so the test process lives on and can count the calls.
    dialog().setFatalEnding([&] {
        ++endings;
        messageFirst = seen->shown;
    });
    showModalFor([&] {
        dialog().txtFileName->setText(QStringLiteral("nodir/x.bmp"));
        // Set up before the click, as click() does not return until the message has been answered.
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

}  // namespace
