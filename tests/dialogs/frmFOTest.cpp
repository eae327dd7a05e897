/*
 * Checks the open dialog for data files from the user's side: what is typed, picked or cancelled,
 * and what then stands in the shared state. Each press of OK runs the options reset once, whether
 * the name is refused, becomes a pattern, is not found or is accepted, while a cancel runs none.
 * The stored path changes on acceptance alone, and the save-as dialog's pair stays as SetUp left
 * it. The list is filled as soon as the dialog is made, so the tests write their files before they
 * first call dialog().
 */
#include "dialogs/frmFO.h"

#include "QStringPrinter.h"
#include "dialogs/DialogTesting.h"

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

class frmFOTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        // An earlier choice, and the save-as dialog's own pair, that only an accepted file may change.
        state.dataFileOpened = true;
        state.dataFilePath = QStringLiteral("/earlier.kzd");
        state.savePathChosen = true;
        state.imageSavePath = QStringLiteral("/earlier.bmp");
    }

    // Made once per test and reused, with a callback that counts the option resets instead of
    // doing one. The callback holds `this`, so it is good for as long as the fixture lives.
    frmFO& dialog()
    {
        if (!dialog_)
            dialog_ = new frmFO(&owner, state, [this] { ++restores; });
        return *dialog_;
    }

    bool showModalFor(std::function<void()> user) { return DialogTest::showModalFor(dialog(), std::move(user)); }

    // Answers the message it brings, if any, with OK.
    Message okWith(const QString& name) { return DialogTest::okWith(dialog(), name); }

    bool focusBackInName() { return DialogTest::focusBackInName(dialog()); }

    bool earlierChoiceKept() const
    {
        return state.dataFileOpened && state.dataFilePath == QStringLiteral("/earlier.kzd");
    }

    int restores = 0;  ///< runs of the options reset
    frmFO* dialog_ = nullptr;
};

TEST_F(frmFOTest, ANameWithoutTheDataExtensionIsRefusedButTheOptionsAreResetAnyway)
{
    files.writeBytes(QStringLiteral("notes.txt"), "text");
    // Present on the disk, so its refusal comes from the mixed case of ".Kzd" and not from a
    // missing file.
    files.writeBytes(QStringLiteral("data.Kzd"), "data");
    // Wildcards too: the extension comes first.
    for (const char* name : {"", "data", "data.Kzd", "notes.txt", "*.txt", "data.KZ D"}) {
        SCOPED_TRACE(name);
        restores = 0;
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
        EXPECT_EQ(seen.text, QStringLiteral("こなゆきやデータではありません"));
        EXPECT_EQ(seen.icon, QMessageBox::Warning);
        EXPECT_EQ(restores, 1);
        EXPECT_TRUE(stayed);
        EXPECT_TRUE(focused);
        EXPECT_TRUE(kept);
        EXPECT_EQ(dialog().txtFileName->text(), QString::fromLatin1(name));
        // "*.txt" leaves the pattern alone: a wildcard counts once its extension has passed.
        EXPECT_EQ(dialog().listPattern(), QStringLiteral("*.KZD"));
    }
}

TEST_F(frmFOTest, AWildcardNameWithTheExtensionBecomesThePatternAndStaysSelected)
{
    files.writeBytes(QStringLiteral("a.kzd"), "data");
    files.writeBytes(QStringLiteral("b.txt"), "text");
    bool stayed = false;
    bool focused = false;
    bool kept = false;
    showModalFor([&] {
        dialog().cboFileType->setFocus();
        // The dialog starts on "*.KZD", so the typed wildcard could not be told from the starting
        // state. One step down shows both files, and the narrowing to "a.kzd" is then the
        // wildcard's doing.
        QTest::keyClick(dialog().cboFileType, Qt::Key_Down);  // "*.*"
        ASSERT_EQ(Texts(dialog().filF), (QStringList{QStringLiteral("a.kzd"), QStringLiteral("b.txt")}));
        const Message seen = okWith(QStringLiteral("*.KZD"));
        EXPECT_FALSE(seen.shown);
        focused = focusBackInName();
        stayed = dialog().isVisible();
        kept = earlierChoiceKept();
    });
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(focused);
    EXPECT_TRUE(kept);
    EXPECT_EQ(restores, 1);
    // The typed pattern rules the list while the type box still shows "*.*", so the two may differ
    // and the pattern has to be read from listPattern().
    EXPECT_EQ(dialog().listPattern(), QStringLiteral("*.KZD"));
    EXPECT_EQ(dialog().cboFileType->currentText(), QStringLiteral("*.*")) << "the type list keeps its entry";
    EXPECT_EQ(Texts(dialog().filF), QStringList{QStringLiteral("a.kzd")});
    EXPECT_EQ(dialog().txtFileName->selectedText(), QStringLiteral("*.KZD"));
}

TEST_F(frmFOTest, AMissingFileIsReportedWithoutIconAndTheNameIsSelectedForAnotherTry)
{
    Message seen;
    bool stayed = false;
    bool focused = false;
    bool kept = false;
    QString selected;
    showModalFor([&] {
        // The directory is there and the file is not. The user can mend that in the name field,
        // unlike a missing directory, which ends the program.
        seen = okWith(QStringLiteral("none.kzd"));
        focused = focusBackInName();
        selected = dialog().txtFileName->selectedText();
        stayed = dialog().isVisible();
        kept = earlierChoiceKept();
    });
    EXPECT_EQ(seen.title, QStringLiteral("エラー"));
    EXPECT_EQ(seen.text, QStringLiteral("指定されたファイルが見つかりません"));
    EXPECT_EQ(seen.icon, QMessageBox::NoIcon);
    EXPECT_EQ(restores, 1);
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(focused);
    EXPECT_EQ(selected, QStringLiteral("none.kzd"));
    EXPECT_TRUE(kept);
}

TEST_F(frmFOTest, APresentOrEmptyDataFileIsAcceptedWithItsFullPath)
{
    ASSERT_TRUE(QDir().mkpath(directory + QStringLiteral("/sub")));
    // Four bytes of plain text, or none at all, are enough: OK goes by the name and the presence
    // of the file, not by its content.
    files.writeBytes(QStringLiteral("data.kzd"), "data");
    files.writeBytes(QStringLiteral("empty.KZD"), "");
    files.writeBytes(QStringLiteral("sub/inner.kzd"), "data");
    for (const char* name : {"data.kzd", "empty.KZD", "sub/inner.kzd"}) {
        SCOPED_TRACE(name);
        state.dataFileOpened = false;
        restores = 0;
        Message seen;
        const bool hidden = showModalFor([&] { seen = okWith(QString::fromLatin1(name)); });
        EXPECT_TRUE(hidden);
        EXPECT_FALSE(seen.shown);
        EXPECT_TRUE(state.dataFileOpened);
        EXPECT_EQ(state.dataFilePath, directory + u'/' + QString::fromLatin1(name));
        EXPECT_EQ(restores, 1);
        EXPECT_TRUE(state.savePathChosen) << "the save-as pair is not this dialog's";
        EXPECT_EQ(state.imageSavePath, QStringLiteral("/earlier.bmp"));
    }
}

TEST_F(frmFOTest, CancelAfterAnAcceptedFileClearsTheFlagKeepsThePathAndLeavesTheOptions)
{
    files.writeBytes(QStringLiteral("data.kzd"), "data");
    showModalFor([&] { okWith(QStringLiteral("data.kzd")); });
    ASSERT_TRUE(state.dataFileOpened);
    ASSERT_EQ(restores, 1);

    // Esc is sent to the name field, where a user would be typing, and still cancels the dialog as
    // a whole.
    const bool hidden = showModalFor([&] { QTest::keyClick(dialog().txtFileName, Qt::Key_Escape); });
    EXPECT_TRUE(hidden);
    EXPECT_FALSE(state.dataFileOpened);
    EXPECT_EQ(state.dataFilePath, directory + QStringLiteral("/data.kzd"));
    EXPECT_EQ(restores, 1) << "only OK resets the options";
    EXPECT_TRUE(state.savePathChosen);
}

TEST_F(frmFOTest, EachTypeListsItsKindsWhateverTheirCaseButOnlyDataFilesPassOk)
{
    // The mixed cases matter: "*.ICO" has to find "B.ICO", and "*.WMF" has to find "c.Wmf".
    // "f.jpg" and "noext" belong to no type but "*.*".
    for (const char* name : {"a.bmp", "B.ICO", "c.Wmf", "d.kzd", "e.txt", "f.jpg", "noext"})
        files.writeBytes(QString::fromLatin1(name), "x");
    struct Case {
        const char* type;
        QStringList listed;
    };
    // The rows follow the order of the type box after "*.KZD", because each press of Down moves
    // one entry on. A row put elsewhere would be compared with the wrong entry.
    const Case cases[] = {
        {"*.*",
         {QStringLiteral("a.bmp"), QStringLiteral("B.ICO"), QStringLiteral("c.Wmf"), QStringLiteral("d.kzd"),
          QStringLiteral("e.txt"), QStringLiteral("f.jpg"), QStringLiteral("noext")}},
        {"*.TXT", {QStringLiteral("e.txt")}},
        {"*.BMP; *.ICO; *.WMF", {QStringLiteral("a.bmp"), QStringLiteral("B.ICO"), QStringLiteral("c.Wmf")}},
    };
    ASSERT_EQ(Texts(dialog().filF), QStringList{QStringLiteral("d.kzd")}) << "*.KZD at creation";
    std::shared_ptr<Message> refused;
    showModalFor([&] {
        dialog().txtFileName->setText(QStringLiteral("typed.kzd"));
        dialog().cboFileType->setFocus();
        for (const Case& c : cases) {
            QTest::keyClick(dialog().cboFileType, Qt::Key_Down);
            EXPECT_EQ(dialog().cboFileType->currentText(), QString::fromLatin1(c.type));
            EXPECT_EQ(dialog().listPattern(), QString::fromLatin1(c.type));
            EXPECT_EQ(Texts(dialog().filF), c.listed) << c.type;
            EXPECT_EQ(dialog().txtFileName->text(), QStringLiteral("typed.kzd")) << "the type changes the list only";
            EXPECT_EQ(dialog().currentDirectory(), directory);
        }
        // A picture chosen from the list is still no data file.
        QListWidgetItem* picture = dialog().filF->item(0);
        // An item view takes its mouse events on the viewport, and the click needs the item's own
        // rectangle to land on it.
        QTest::mouseClick(dialog().filF->viewport(), Qt::LeftButton, {},
                          dialog().filF->visualItemRect(picture).center());
        ASSERT_EQ(dialog().txtFileName->text(), QStringLiteral("a.bmp"));
        refused = AnswerWithOk();
        dialog().cmdOK->click();
    });
    EXPECT_EQ(refused->text, QStringLiteral("こなゆきやデータではありません"));
}

TEST_F(frmFOTest, ADirectoryThatIsNotThereEndsTheProgramOnceTheMessageIsDismissed)
{
    std::shared_ptr<Message> seen;
    bool messageFirst = false;
    int endings = 0;
    // Takes the place of the real ending. It runs while the click is still being handled, so
    // `seen` has been assigned by then and tells whether the message came first.
    dialog().setFatalEnding([&] {
        ++endings;
        messageFirst = seen->shown;
    });
    showModalFor([&] {
        dialog().txtFileName->setText(QStringLiteral("nodir/x.kzd"));
        seen = AnswerWithOk();
        dialog().cmdOK->click();
    });
    EXPECT_EQ(seen->title, QStringLiteral("エラー"));
    EXPECT_EQ(seen->text, QStringLiteral("予期しないエラーです。プログラムを終了します"));
    EXPECT_EQ(seen->icon, QMessageBox::Warning);
    EXPECT_EQ(endings, 1);
    EXPECT_TRUE(messageFirst) << "the message is dismissed before the program ends";
    // Even on this path the reset has run, although no file was accepted.
    EXPECT_EQ(restores, 1);
    EXPECT_TRUE(earlierChoiceKept());
}

}  // namespace
