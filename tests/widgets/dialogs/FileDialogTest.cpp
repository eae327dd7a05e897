// The open and save-as dialogs as a user meets them: one table over both
// where they behave alike, and their own outcomes where they differ.

#include "dialogs/FileDialog.h"

#include "ModalAnswer.h"
#include "QStringPrinter.h"
#include "TestFiles.h"
#include "files/FileChoice.h"
#include "dialogs/frmFA.h"
#include "dialogs/frmFO.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStorageInfo>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <vector>

namespace {

// Works the open and save-as dialogs with simulated keys and mouse clicks, running shared
// behaviour over a table of both kinds and the outcomes of OK over a second table of names. The
// fixture moves the program into a temporary folder and makes one dialog per test; dialog() has to
// run before controls(), which reads what it fills in. showModalFor registers the user's steps and
// then blocks in the dialog until they have run, so results come back through captured variables.
// Message boxes block in the same way, so okWith and the tests register the answer before the key
// or click that brings the message.
QString Latin(const char* text) { return QString::fromLatin1(text); }

QString Utf16(const char16_t* text) { return QString::fromUtf16(text); }

// The rows keep their order, so a comparison with an expected list checks the sorting as well as
// the content.
QStringList Texts(const QListWidget* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

// Where several rows have the same text the first is taken. In the directory list the folders on
// the way down come before the subfolders, so an ancestor would win over a child of the same name.
QListWidgetItem* ItemNamed(QListWidget* list, const QString& text)
{
    const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.first();
}

// A user's double-click: the first click, then the second.
void DoubleClick(QListWidget* list, QListWidgetItem* item)
{
    // The position is in the coordinates of the viewport, the widget that receives an item view's
    // mouse events. It is taken once, before the first click.
    const QPoint centre = list->visualItemRect(item).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, centre);
}

void ClickItem(QListWidget* list, QListWidgetItem* item)
{
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

// The controls of a dialog, found by the names the program knows them by.
struct Controls {
    // The search goes through all levels below the dialog by object name and gives null for a name
    // that is missing, which complete() then reports. The pointers belong to the dialog and are
    // good for as long as it lives.
    explicit Controls(QWidget* dialog)
        : txtFileName(dialog->findChild<QLineEdit*>(QStringLiteral("txtFileName")))
        , filF(dialog->findChild<QListWidget*>(QStringLiteral("filF")))
        , lblDirName(dialog->findChild<QLabel*>(QStringLiteral("lblDirName")))
        , dirF(dialog->findChild<QListWidget*>(QStringLiteral("dirF")))
        , cboFileType(dialog->findChild<QComboBox*>(QStringLiteral("cboFileType")))
        , drvF(dialog->findChild<QComboBox*>(QStringLiteral("drvF")))
        , cmdOK(dialog->findChild<QPushButton*>(QStringLiteral("cmdOK")))
        , cmdCancel(dialog->findChild<QPushButton*>(QStringLiteral("cmdCancel")))
    {
    }
    bool complete() const
    {
        return txtFileName && filF && lblDirName && dirF && cboFileType && drvF && cmdOK && cmdCancel;
    }

    QLineEdit* txtFileName;
    QListWidget* filF;
    QLabel* lblDirName;
    QListWidget* dirF;
    QComboBox* cboFileType;
    QComboBox* drvF;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
};

// What tells the two dialogs apart, as the user sees it.
struct Kind {
    // Goes into the names of the generated tests, where googletest accepts only letters, digits
    // and underscores.
    const char* name;
    bool open;  ///< the open dialog, else the save-as dialog
    const char16_t* caption;
    // In the order of the dialog's type list. The first is the one selected at the start, and both
    // kinds have "*.*" second, which lets tests reach it with a single Down key.
    QStringList types;
    const char* extension;       ///< the lower-case form a name must carry
    const char* upperExtension;  ///< the upper-case form
    const char* mixedExtension;  ///< neither form
    const char16_t* extensionMessage;
};

// The order matters: tests that need one particular dialog take kinds[0] for opening and kinds[1]
// for saving.
const Kind kinds[] = {
    {"open",
     true,
     u"ファイルを開く",
     {QStringLiteral("*.KZD"), QStringLiteral("*.*"), QStringLiteral("*.TXT"), QStringLiteral("*.BMP; *.ICO; *.WMF")},
     ".kzd",
     ".KZD",
     ".Kzd",
     u"こなゆきやデータではありません"},
    {"save",
     false,
     u"名前を付けて保存",
     {QStringLiteral("*.BMP"), QStringLiteral("*.*")},
     ".bmp",
     ".BMP",
     ".Bmp",
     u"BMP形式のファイルではありません"},
};

std::string KindName(const ::testing::TestParamInfo<Kind>& info) { return info.param.name; }

// Runs in a temporary folder made the program's current directory, with an
// owner window up standing for the main window, and puts the directory back.
class DialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousDirectory = QDir::currentPath();
        // Asks the test folder for the path of a file that need not exist, to learn the folder's
        // own path. The canonical form has symbolic links resolved, so that it can equal the path
        // the dialog reports for the current directory.
        directory = QDir(QFileInfo(files.path(QStringLiteral("x"))).absolutePath()).canonicalPath();
        // The dialog starts in the program's current directory, so this has to be done before a
        // dialog is created.
        ASSERT_TRUE(QDir::setCurrent(directory));
        owner.resize(400, 300);
        owner.show();
        // The focus checks depend on window activation, so the owner is active before any dialog
        // is put over it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&owner));
    }
    // The current directory belongs to the whole process. It is put back before the fixture's
    // members are destroyed, so the program is no longer standing in the temporary folder when
    // that goes.
    void TearDown() override { QDir::setCurrent(previousDirectory); }

    /// Creates the dialog of `kind` (once) in the program's current directory.
    FileDialog& dialog(const Kind& kind)
    {
        // Later calls return the same dialog, whatever kind they pass. Tests rely on this to see
        // what a dialog remembers from one use to the next.
        if (!dialog_) {
            if (kind.open) {
                // The owner window is the Qt parent and deletes the dialog with itself; the raw
                // pointer kept here owns nothing.
                dialog_ = new frmFO(&owner);
                // Only the open dialog is connected, so the counter stays at 0 for the save-as
                // dialog however often OK runs.
                QObject::connect(dialog_, &FileDialog::okPressed, [this] { ++restores; });
            } else {
                dialog_ = new frmFA(&owner);
            }
            controls_.emplace(dialog_);
            EXPECT_TRUE(controls_->complete());
        }
        return *dialog_;
    }
    // Reads an optional that dialog() fills, so a test has to call dialog() before this.
    const Controls& controls() const { return *controls_; }

    // hidItself tells whether the dialog was already hidden when the user's steps ended, and
    // chosen holds the path it returned, or nothing after a cancel or an unfinished try.
    struct Shown {
        bool hidItself = false;
        std::optional<QString> chosen;
    };

    // Shows the dialog modally and lets `user` work in it. Whatever `user`
    // leaves open is hidden afterwards (not closed: that would cancel), so a
    // dialog that fails to hide fails the test instead of hanging it.
    Shown showModalFor(FileDialog& shown, const std::function<void()>& user)
    {
        Shown result;
        // Registered before showModal(), which does not return until the dialog is hidden. The
        // lambda runs inside that call, so the local result it refers to is still there.
        WhenModalShows([&](QWidget* modal) {
            EXPECT_EQ(modal, &shown);
            EXPECT_TRUE(QTest::qWaitForWindowActive(modal));
            // As a user finds it: the focus in the name field, which the dialog puts there after showing.
            auto* name = modal->findChild<QLineEdit*>(QStringLiteral("txtFileName"));
            // The steps begin only once the dialog has put its focus in place. A focus set by a
            // test before that moment would be taken away again.
            EXPECT_TRUE(QTest::qWaitFor([&] { return name && name->hasFocus(); }));
            user();
            // Read before the hide() on the next line, which would make every dialog look as if it
            // had closed by itself.
            result.hidItself = !modal->isVisible();
            modal->hide();
        });
        result.chosen = shown.showModal();
        owner.activateWindow();  // as the main window takes the activation back
        return result;
    }

    /// Types `name` and presses Enter in the name field; `answer` answers the message it brings, if any.
    SeenMessage okWith(const QString& name, const MessageAnswer& answer = ::Click(QStringLiteral("OK")))
    {
        // setText replaces whatever the field held, so one use can try several names. The Enter
        // key that follows runs OK with the field as it then stands.
        controls().txtFileName->setText(name);
        SeenMessage seen;
        // Has to come before the key: the message box runs inside the key event, so keyClick
        // returns only after it has been answered, with what was seen already filled in.
        AnswerNextMessage(seen, answer);
        QTest::keyClick(controls().txtFileName, Qt::Key_Return);
        if (!seen.shown)
            CancelPendingAnswers();  // no message came: the answer must not take a later one
        return seen;
    }

    /// Waits for the dialog to be active again with the focus in its name field.
    bool focusBackInName()
    {
        // The focus returns after the message box has closed and the window system has activated
        // the dialog again, so this waits instead of looking once.
        return QTest::qWaitFor([&] { return dialog_->isActiveWindow() && controls().txtFileName->hasFocus(); });
    }

    // The content defaults to one byte, as most tests care only that the file exists.
    void write(const QString& relativePath, const QByteArray& bytes = "x") { files.writeBytes(relativePath, bytes); }

    QString previousDirectory;
    TestFiles files;
    QString directory;  ///< the program's current directory, where the dialog starts
    QWidget owner;
    // Counts the okPressed signals of the open dialog. Tests compare it with 1 after an OK,
    // refused or not, and with 0 after the ways of cancelling.
    int restores = 0;  ///< runs of the open dialog's options reset

private:
    FileDialog* dialog_ = nullptr;
    // Empty until dialog() has made the dialog, because the controls can be looked up only then.
    std::optional<Controls> controls_;
};

// Runs each test once for each kind. Its dialog() and showModalFor() hide the base class versions
// and fill in the kind, so test bodies need no mention of which dialog they are in.
class BothDialogs : public DialogTest, public ::testing::WithParamInterface<Kind> {
protected:
    FileDialog& dialog() { return DialogTest::dialog(GetParam()); }
    Shown showModalFor(const std::function<void()>& user) { return DialogTest::showModalFor(dialog(), user); }
    QString withExtension(const char* stem) const { return Latin(stem) + Latin(GetParam().extension); }
};

INSTANTIATE_TEST_SUITE_P(Kinds, BothDialogs, ::testing::ValuesIn(kinds), KindName);

// ---- the window and its lists ----

TEST_P(BothDialogs, StartsHiddenInTheProgramsDirectoryWithItsFirstTypeListed)
{
    // One file for each dialog's first type and one for neither, so a single name is expected in
    // the list: b.kzd for opening, a.bmp for saving.
    for (const char* name : {"a.bmp", "b.kzd", "c.txt"})
        write(Latin(name));
    FileDialog& shown = dialog();
    EXPECT_FALSE(shown.isVisible());
    EXPECT_EQ(shown.windowTitle(), Utf16(GetParam().caption));
    // Equal minimum and maximum sizes are how a fixed-size window shows itself in Qt.
    EXPECT_EQ(shown.minimumSize(), shown.maximumSize()) << "not resizable";
    EXPECT_FALSE(shown.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    QStringList types;
    for (int i = 0; i < controls().cboFileType->count(); ++i)
        types << controls().cboFileType->itemText(i);
    EXPECT_EQ(types, GetParam().types);
    EXPECT_EQ(controls().cboFileType->currentIndex(), 0);
    EXPECT_FALSE(controls().cboFileType->isEditable());
    EXPECT_EQ(Texts(controls().filF), QStringList{withExtension(GetParam().open ? "b" : "a")});
    EXPECT_EQ(controls().lblDirName->text(), directory);
    EXPECT_EQ(controls().txtFileName->text(), QString());
    // The volume that holds it: in a chroot, whose mount table has no root, the root folder.
    const QList<Volume> volumes = MountedVolumes();
    // The index is below 0 when no volume holds the path, so it is asserted before it is used to
    // pick from the list.
    const int volume = VolumeIndexOf(volumes, directory);
    ASSERT_GE(volume, 0);
    EXPECT_EQ(controls().drvF->currentData().toString(), volumes[volume].rootPath);
    const QStorageInfo mounted(directory);
    if (mounted.isValid()) {
        EXPECT_EQ(volumes[volume].rootPath, mounted.rootPath());
    }
}

TEST_P(BothDialogs, EachTypeListsItsKindsWhateverTheirCaseAndLeavesTheNameAlone)
{
    // The mixed cases check two things: that a type matches whatever the case, and that sorting
    // ignores it, since a plain character order would put B.ICO before a.bmp. The name without an
    // extension has to appear under "*.*" as well.
    for (const char* name : {"a.bmp", "B.ICO", "c.Wmf", "d.kzd", "e.txt", "f.jpg", "noext"})
        write(Latin(name));
    const QStringList every{QStringLiteral("a.bmp"), QStringLiteral("B.ICO"), QStringLiteral("c.Wmf"),
                            QStringLiteral("d.kzd"), QStringLiteral("e.txt"), QStringLiteral("f.jpg"),
                            QStringLiteral("noext")};
    const std::vector<QStringList> listed = GetParam().open
        ? std::vector<QStringList>{{QStringLiteral("d.kzd")},
                                   every,
                                   {QStringLiteral("e.txt")},
                                   {QStringLiteral("a.bmp"), QStringLiteral("B.ICO"), QStringLiteral("c.Wmf")}}
        : std::vector<QStringList>{{QStringLiteral("a.bmp")}, every};
    showModalFor([&] {
        controls().txtFileName->setText(QStringLiteral("typed"));
        controls().cboFileType->setFocus();
        for (size_t i = 0; i < listed.size(); ++i) {
            // The first type is already selected, so the first round presses nothing; each later
            // Down moves one type on. Row i of the expected lists therefore belongs to type i.
            if (i > 0)
                QTest::keyClick(controls().cboFileType, Qt::Key_Down);
            EXPECT_EQ(controls().cboFileType->currentText(), GetParam().types[qsizetype(i)]);
            EXPECT_EQ(Texts(controls().filF), listed[i]) << i;
        }
        EXPECT_EQ(controls().txtFileName->text(), QStringLiteral("typed"));
        EXPECT_EQ(controls().lblDirName->text(), directory);
    });
}

TEST_P(BothDialogs, TabFollowsTheTabIndexAndEachAccessKeyReachesItsControl)
{
    dialog();
    const Controls& c = controls();
    showModalFor([&] {
        EXPECT_TRUE(QTest::qWaitFor([&] { return c.txtFileName->hasFocus(); }))
            << "shown with the focus in the name field";
        // The row ends with the name field, where the walk began, so the loop goes once around the
        // whole dialog and would notice an extra stop between two controls.
        for (QWidget* next :
             {static_cast<QWidget*>(c.filF), static_cast<QWidget*>(c.dirF), static_cast<QWidget*>(c.cboFileType),
              static_cast<QWidget*>(c.drvF), static_cast<QWidget*>(c.cmdOK), static_cast<QWidget*>(c.cmdCancel),
              static_cast<QWidget*>(c.txtFileName)}) {
            // The key goes to whichever widget has the focus at that moment, as the window system
            // would send it.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget(), next) << next->objectName().toStdString();
        }
        const std::pair<Qt::Key, QWidget*> keys[]
            = {{Qt::Key_D, c.dirF}, {Qt::Key_T, c.cboFileType}, {Qt::Key_V, c.drvF}, {Qt::Key_N, c.txtFileName}};
        for (const auto& [key, control] : keys) {
            QTest::keyClick(QApplication::focusWidget(), key, Qt::AltModifier);
            EXPECT_EQ(QApplication::focusWidget(), control) << control->objectName().toStdString();
        }
    });
}

TEST_P(BothDialogs, TheNameFieldSelectsItsWholeTextWhenItGetsTheFocus)
{
    dialog();
    const Controls& c = controls();
    // Three ways for the focus to arrive: by mouse, by keyboard, and set by the dialog itself
    // after a refusal. For the last, "old" has no extension and so brings the extension message.
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"a click", [&] { QTest::mouseClick(c.txtFileName, Qt::LeftButton); }},
        {"its access key", [&] { QTest::keyClick(c.cmdOK, Qt::Key_N, Qt::AltModifier); }},
        {"a refused OK clicked with the mouse",
         [&] {
             SeenMessage refusal;
             AnswerNextMessage(refusal);
             QTest::mouseClick(c.cmdOK, Qt::LeftButton);
             EXPECT_EQ(refusal.text, Utf16(GetParam().extensionMessage));
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.first);
        bool selected = false;
        showModalFor([&] {
            c.txtFileName->setText(QStringLiteral("old"));
            // The selection is cleared and the focus moved to a button first, so a selection found
            // afterwards was made when the focus arrived.
            c.txtFileName->deselect();
            c.cmdOK->setFocus();
            way.second();
            selected = QTest::qWaitFor(
                [&] { return c.txtFileName->hasFocus() && c.txtFileName->selectedText() == QStringLiteral("old"); });
        });
        EXPECT_TRUE(selected);
    }
}

TEST_P(BothDialogs, LeavingTheNameFieldWithAWildcardListsItAndComesBack)
{
    write(QStringLiteral("a.txt"));
    write(withExtension("b"));
    dialog();
    const Controls& c = controls();
    bool back = false;
    showModalFor([&] {
        // "*.txt" is the pattern of neither dialog's first type, so a.txt in the list shows that
        // the typed pattern has replaced the chosen one.
        QTest::keyClicks(c.txtFileName, QStringLiteral("*.txt"));
        QTest::keyClick(c.txtFileName, Qt::Key_Tab);
        EXPECT_EQ(Texts(c.filF), QStringList{QStringLiteral("a.txt")});
        // The focus comes back a little after the Tab has moved it away, so the test waits for it.
        back = QTest::qWaitFor([&] { return c.txtFileName->hasFocus(); });

        c.txtFileName->setText(withExtension("plain"));
        QTest::keyClick(c.txtFileName, Qt::Key_Tab);
        // Lets a delayed return of the focus happen if one was queued; without it the check that
        // the focus stays in the list could pass too early.
        QCoreApplication::processEvents();
        EXPECT_EQ(Texts(c.filF), QStringList{QStringLiteral("a.txt")}) << "no wildcard, no change";
        EXPECT_TRUE(c.filF->hasFocus()) << "and the focus moves on";
    });
    EXPECT_TRUE(back);
}

TEST_P(BothDialogs, ClickingAFileNamesItAndDoubleClickingRunsOkOnIt)
{
    write(withExtension("first"));
    write(withExtension("second"));
    dialog();
    const Controls& c = controls();
    // The save-as dialog asks before it takes a file that is there: Yes.
    SeenMessage question;
    const Shown shown = showModalFor([&] {
        c.txtFileName->setText(QStringLiteral("typed"));
        ClickItem(c.filF, ItemNamed(c.filF, withExtension("first")));
        EXPECT_EQ(c.txtFileName->text(), withExtension("first"));
        EXPECT_TRUE(dialog().isVisible()) << "a click alone runs no OK";
        // Only saving asks about a file that is there, so the answer is registered for that dialog
        // alone. It has to be waiting before the double-click, because the question appears inside
        // it.
        if (!GetParam().open)
            AnswerNextMessage(question, QStringLiteral("はい(&Y)"));
        DoubleClick(c.filF, ItemNamed(c.filF, withExtension("second")));
    });
    EXPECT_TRUE(shown.hidItself);
    // The first click put "first" in the field, so a result ending in "second" shows that the
    // double-click renamed it before running OK.
    EXPECT_EQ(shown.chosen, directory + u'/' + withExtension("second"));
    EXPECT_EQ(question.shown, !GetParam().open);
}

// One walk through the file list: the files present, where it starts, the keys pressed, and the
// name the field should hold at the end.
struct KeyCase {
    std::vector<const char*> files;
    const char* clicked;  ///< a file clicked first, or nullptr
    std::vector<Qt::Key> keys;
    const char* named;  ///< the name field afterwards
};

class FileListKeys : public DialogTest, public ::testing::WithParamInterface<KeyCase> { };

TEST_P(FileListKeys, MovingTheSelectionNamesTheFileAsAClickDoes)
{
    const KeyCase& k = GetParam();
    for (const char* name : k.files)
        write(Latin(name));
    FileDialog& shown = dialog(kinds[0]);
    const Controls& c = controls();
    QString named;
    bool stayed = false;
    showModalFor(shown, [&] {
        // A name that is in none of the lists, so the field keeps it only when a move has chosen
        // nothing.
        c.txtFileName->setText(QStringLiteral("typed.kzd"));
        if (k.clicked)
            ClickItem(c.filF, ItemNamed(c.filF, Latin(k.clicked)));
        else
            QTest::keyClick(c.txtFileName, Qt::Key_Tab);  // into the list as a user gets there
        // In a lambda a failed ASSERT leaves just the lambda. The name stays empty then and fails
        // the comparison after the dialog has closed.
        ASSERT_TRUE(c.filF->hasFocus());
        for (Qt::Key key : k.keys)
            QTest::keyClick(c.filF, key);
        named = c.txtFileName->text();
        stayed = shown.isVisible();
    });
    EXPECT_EQ(named, Latin(k.named));
    EXPECT_TRUE(stayed) << "moving chooses, it runs no OK";
}

// The first group enters the list by Tab with nothing chosen, so Down, Down over a, b, c gives
// first a and then b. The second group starts from a clicked file, where one Down from a gives b
// at once, and Down on the last file stays there without wrapping.
INSTANTIATE_TEST_SUITE_P(
    Examples, FileListKeys,
    ::testing::Values(
        // Nothing chosen yet: the first move chooses the first file, the one under the focus frame.
        KeyCase{{"only.kzd"}, nullptr, {Qt::Key_Down}, "only.kzd"},
        KeyCase{{"a.kzd", "b.kzd", "c.kzd"}, nullptr, {Qt::Key_Down}, "a.kzd"},
        KeyCase{{"a.kzd", "b.kzd", "c.kzd"}, nullptr, {Qt::Key_Up}, "a.kzd"},
        KeyCase{{"a.kzd", "b.kzd", "c.kzd"}, nullptr, {Qt::Key_Down, Qt::Key_Down}, "b.kzd"},
        KeyCase{{"a.kzd", "b.kzd", "c.kzd"}, nullptr, {Qt::Key_Home}, "a.kzd"},
        KeyCase{{"a.kzd", "b.kzd", "c.kzd"}, nullptr, {Qt::Key_End}, "c.kzd"},
        // From a file clicked before.
        KeyCase{{"a.kzd", "b.kzd", "c.kzd"}, "a.kzd", {Qt::Key_Down}, "b.kzd"},
        KeyCase{{"a.kzd", "b.kzd", "c.kzd"}, "c.kzd", {Qt::Key_Up, Qt::Key_Up}, "a.kzd"},
        KeyCase{{"a.kzd", "b.kzd", "c.kzd"}, "b.kzd", {Qt::Key_Home}, "a.kzd"},
        KeyCase{{"a.kzd", "b.kzd", "c.kzd"}, "c.kzd", {Qt::Key_Down}, "c.kzd"},
        // An empty list leaves the name as typed.
        KeyCase{{}, nullptr, {Qt::Key_Down}, "typed.kzd"}));

TEST_P(BothDialogs, DoubleClickingADirectoryOpensItAndListsItWithTheSamePattern)
{
    ASSERT_TRUE(QDir().mkpath(directory + QStringLiteral("/sub/deeper")));
    ASSERT_TRUE(QDir().mkpath(directory + QStringLiteral("/Alpha")));
    write(withExtension("top"));
    write(withExtension("sub/inner"));
    write(QStringLiteral("sub/inner.txt"));
    dialog();
    const Controls& c = controls();
    // The directory list shows the path from the root one folder to a row and then the subfolders.
    // For a start in /tmp/abc that is "/", "tmp", "abc", "Alpha", "sub".
    QStringList wayDown{QStringLiteral("/")};
    wayDown << directory.split(u'/', Qt::SkipEmptyParts);
    EXPECT_EQ(Texts(c.dirF), wayDown + QStringList({QStringLiteral("Alpha"), QStringLiteral("sub")}));
    EXPECT_EQ(c.dirF->currentItem()->text(), wayDown.last()) << "the current directory is the opened one";

    const Shown shown = showModalFor([&] {
        c.txtFileName->setText(QStringLiteral("kept"));
        DoubleClick(c.dirF, ItemNamed(c.dirF, QStringLiteral("sub")));
        EXPECT_EQ(c.lblDirName->text(), directory + QStringLiteral("/sub"));
        EXPECT_EQ(Texts(c.filF), QStringList{withExtension("inner")}) << "still the first type";
        // The opened folder joins the way down and its former sibling Alpha is gone; just its own
        // subfolder follows it.
        EXPECT_EQ(Texts(c.dirF), wayDown + QStringList({QStringLiteral("sub"), QStringLiteral("deeper")}));

        // Up two levels through an ancestor.
        DoubleClick(c.dirF, c.dirF->item(c.dirF->currentRow() - 2));
        // The current row was "sub"; one row above it is the start directory and two rows above is
        // that one's parent, which is where the dialog should now be. The typed name has come
        // through both moves unchanged.
        EXPECT_EQ(c.lblDirName->text(), QFileInfo(directory).absolutePath());
        EXPECT_EQ(c.txtFileName->text(), QStringLiteral("kept"));
    });
    EXPECT_FALSE(shown.hidItself) << "opening a directory runs no OK";
}

TEST_P(BothDialogs, EnterRunsOkFromEveryControlButAnotherButton)
{
    write(QStringLiteral("new.txt"));
    dialog();
    const Controls& c = controls();
    // Pairs each control with whether Enter on it should run OK. The Cancel button is the
    // exception, since a focused button takes Enter for itself.
    struct Case {
        QWidget* control;
        bool ok;
    } cases[] = {{c.txtFileName, true}, {c.filF, true},  {c.dirF, true},      {c.cboFileType, true},
                 {c.drvF, true},        {c.cmdOK, true}, {c.cmdCancel, false}};
    // With no such file, opening stops at a message and saving accepts without a question, so the
    // two dialogs give opposite signs that OK has run.
    const QString name = withExtension("new");  // no such file: both dialogs take it or refuse it at once
    for (const Case& k : cases) {
        SCOPED_TRACE(k.control->objectName().toStdString());
        SeenMessage seen;
        const Shown shown = showModalFor([&] {
            c.txtFileName->setText(name);
            k.control->setFocus();
            if (GetParam().open)
                AnswerNextMessage(seen);
            QTest::keyClick(k.control, Qt::Key_Return);
            // On the Cancel button no message comes, and the answer left waiting would be taken by
            // the next round.
            if (!seen.shown)
                CancelPendingAnswers();
        });
        // Enter in the directory list must run OK and not open the selected folder, as a
        // double-click would.
        EXPECT_EQ(c.lblDirName->text(), directory) << "no directory opened";
        if (GetParam().open) {  // OK looks for the file and says it is not there
            EXPECT_EQ(seen.text, k.ok ? QStringLiteral("指定されたファイルが見つかりません") : QString());
            EXPECT_FALSE(shown.chosen);
        } else {
            EXPECT_EQ(shown.chosen, k.ok ? std::optional(directory + u'/' + name) : std::nullopt);
        }
        // The dialog stays in one combination only: opening, with OK run, since the file is not
        // found. Cancelling hides either dialog, and saving under a new name hides that one too.
        EXPECT_EQ(shown.hidItself, !GetParam().open || !k.ok);
    }
}

TEST_P(BothDialogs, CancelEscAndTheCloseCommandChooseNothingAndLeaveTheOptions)
{
    dialog();
    const Controls& c = controls();
    // Four ways of leaving without a choice, run one after the other on the same dialog. Each has
    // a good name in the field, so an OK run by mistake would at least show in the save-as result.
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"button", [&] { QTest::mouseClick(c.cmdCancel, Qt::LeftButton); }},
        {"Esc", [&] { QTest::keyClick(c.txtFileName, Qt::Key_Escape); }},
        {"Esc in a list", [&] { QTest::keyClick(c.dirF, Qt::Key_Escape); }},
        {"close", [&] { dialog().close(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.first);
        const Shown shown = showModalFor([&] {
            c.txtFileName->setText(withExtension("a"));
            way.second();
        });
        EXPECT_TRUE(shown.hidItself);
        EXPECT_EQ(shown.chosen, std::nullopt);
    }
    EXPECT_EQ(restores, 0) << "only OK resets the options";
}

// ---- OK ----

enum class Outcome {
    Refused,       ///< the extension message; stays
    Pattern,       ///< the name becomes the list pattern; stays
    NotFound,      ///< the not-found message; stays
    Chosen,        ///< accepted at once
    Replace,       ///< the replace question; Yes accepts
    NoSuchFolder,  ///< a folder on the way is not there; stays
    NotAFolder,    ///< something on the way is no folder; stays
};

// One name to try, with the outcome expected from each dialog. The same name can end differently:
// opening needs a file that exists, saving asks about one.
struct OkCase {
    const char* name;  ///< "{e}", "{E}", "{m}": the extension in lower, upper and mixed case
    Outcome open;
    Outcome save;
    const char* folder = nullptr;  ///< the folder the message names, below the start directory
};

// QString::replace is case-sensitive by default, so {e} and {E} stay apart. For the save-as dialog
// "none{E}" becomes none.BMP and "present{m}" becomes present.Bmp.
QString Expand(const char* text, const Kind& kind)
{
    return Latin(text)
        .replace(QStringLiteral("{e}"), Latin(kind.extension))
        .replace(QStringLiteral("{E}"), Latin(kind.upperExtension))
        .replace(QStringLiteral("{m}"), Latin(kind.mixedExtension));
}

// Takes every name with each kind, so a test's parameter is a pair: first the kind, then the case.
class OkAction : public DialogTest, public ::testing::WithParamInterface<std::tuple<Kind, OkCase>> { };

TEST_P(OkAction, LooksAtTheNameThenAtWhatIsThere)
{
    const Kind& kind = std::get<0>(GetParam());
    const OkCase& k = std::get<1>(GetParam());
    ASSERT_TRUE(QDir().mkpath(directory + QStringLiteral("/sub")));
    // The files the cases refer to: one with content, one empty and one in a subfolder. other.txt
    // is not named by any case; it serves as the mark that tells whether the list was changed.
    write(Expand("present{e}", kind), "data");
    write(Expand("empty{e}", kind), "");
    write(Expand("sub/inner{e}", kind), "data");
    write(QStringLiteral("other.txt"));
    const QString name = Expand(k.name, kind);
    const Outcome outcome = kind.open ? k.open : k.save;
    FileDialog& shown = dialog(kind);
    const Controls& c = controls();

    SeenMessage seen;
    bool focused = false;
    QString selected;
    QStringList listed;
    const Shown result = showModalFor(shown, [&] {
        c.cboFileType->setFocus();
        // With "*.*" chosen other.txt is in the list. A pattern such as *.KZD then removes it,
        // while the other outcomes leave it there.
        QTest::keyClick(c.cboFileType, Qt::Key_Down);  // "*.*": a pattern shows in the list
        // The replace question has no OK button, so that case answers Yes; the other messages are
        // closed with OK. Where no message comes, okWith withdraws the answer.
        seen = okWith(name, ::Click(outcome == Outcome::Replace ? QStringLiteral("はい(&Y)") : QStringLiteral("OK")));
        // Looked at while the dialog is still up, since showModalFor hides it after these steps
        // and the focus would be lost.
        if (shown.isVisible()) {
            focused = focusBackInName();
            selected = c.txtFileName->selectedText();
            listed = Texts(c.filF);
        }
    });

    struct Expected {
        const char16_t* title;
        QString text;
        QMessageBox::Icon icon;
    };
    // The message names the folder by its full path, and the name stops at the part that is at
    // fault: for "sub/nodir/x{e}" it is sub/nodir and not the file.
    const QString folder = k.folder ? directory + u'/' + Expand(k.folder, kind) : QString();
    // Describes the message each outcome should bring, or nothing for the two that bring none. The
    // title and icon are part of it, as they differ between the messages.
    const std::optional<Expected> message = [&]() -> std::optional<Expected> {
        switch (outcome) {
        case Outcome::Refused:
            return Expected{u"エラーメッセージ", Utf16(kind.extensionMessage), QMessageBox::Warning};
        case Outcome::NotFound:
            return Expected{u"エラー", QStringLiteral("指定されたファイルが見つかりません"), QMessageBox::NoIcon};
        case Outcome::Replace:
            return Expected{u"ファイル", QStringLiteral("指定されたファイルはすでに存在します。上書きしますか？"),
                            QMessageBox::Warning};
        case Outcome::NoSuchFolder:
            return Expected{u"エラー", QStringLiteral("指定されたディレクトリ「%1」が見つかりません").arg(folder),
                            QMessageBox::NoIcon};
        case Outcome::NotAFolder:
            return Expected{u"エラー", QStringLiteral("「%1」はディレクトリではありません").arg(folder),
                            QMessageBox::NoIcon};
        case Outcome::Pattern:
        case Outcome::Chosen:
            return std::nullopt;
        }
        return std::nullopt;
    }();

    SCOPED_TRACE(name.toStdString());
    EXPECT_EQ(seen.shown, message.has_value());
    if (message) {
        EXPECT_EQ(seen.title, Utf16(message->title));
        EXPECT_EQ(seen.text, message->text);
        EXPECT_EQ(seen.icon, message->icon);
    }
    // The count is the same for refused and accepted names, which shows that the reset comes with
    // OK itself and not with its success.
    EXPECT_EQ(restores, kind.open ? 1 : 0) << "the open dialog resets the options on every OK";
    if (outcome == Outcome::Chosen || outcome == Outcome::Replace) {
        EXPECT_TRUE(result.hidItself);
        // The name is joined to the folder unchanged; even the blanks in " spaced {e} " are kept.
        EXPECT_EQ(result.chosen, directory + u'/' + name) << "as typed";
    } else {
        EXPECT_FALSE(result.hidItself) << "the dialog stays for another try";
        EXPECT_TRUE(focused) << "the focus is back in the name field";
        EXPECT_EQ(selected, name) << "with the whole name selected";
        EXPECT_EQ(c.txtFileName->text(), name) << "nothing added";
        EXPECT_EQ(listed.contains(QStringLiteral("other.txt")), outcome != Outcome::Pattern)
            << "only a pattern changes the list";
    }
}

// Together the rows fix the order of the checks: extension first, then wildcard, then the folders
// on the way, then the file. "*.txt" fails at the first step in spite of its wildcard, and
// "none{e}.txt" passes it because the extension is somewhere in the name, so opening goes on to
// find no such file and saving accepts.
const OkCase okCases[] = {
    {"", Outcome::Refused, Outcome::Refused},
    {"present", Outcome::Refused, Outcome::Refused},
    {"present{m}", Outcome::Refused, Outcome::Refused},  // neither of the two forms
    {"*.txt", Outcome::Refused, Outcome::Refused},       // the extension comes before the wildcard
    {"*{E}", Outcome::Pattern, Outcome::Pattern},
    {"present{e}", Outcome::Chosen, Outcome::Replace},
    {"empty{e}", Outcome::Chosen, Outcome::Replace},  // an empty file is a file all the same
    {"sub/inner{e}", Outcome::Chosen, Outcome::Replace},
    {"none{E}", Outcome::NotFound, Outcome::Chosen},
    {"none{e}.txt", Outcome::NotFound, Outcome::Chosen},  // the extension need not end the name
    {" spaced {e} ", Outcome::NotFound, Outcome::Chosen},
    {"nodir/x{e}", Outcome::NoSuchFolder, Outcome::NoSuchFolder, "nodir"},
    {"sub/nodir/x{e}", Outcome::NoSuchFolder, Outcome::NoSuchFolder, "sub/nodir"},
    {"present{e}/x{e}", Outcome::NotAFolder, Outcome::NotAFolder, "present{e}"},
};

// The names tried contain dots, slashes and blanks, which a test name may not, so the index tells
// the cases apart: open_0 is the first.
std::string OkCaseName(const ::testing::TestParamInfo<std::tuple<Kind, OkCase>>& info)
{
    return std::string(std::get<0>(info.param).name) + '_' + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(Names, OkAction, ::testing::Combine(::testing::ValuesIn(kinds), ::testing::ValuesIn(okCases)),
                         OkCaseName);

TEST_P(BothDialogs, WhatCannotBeMeantAsAFileEndsTheDialogAsFailed)
{
    ASSERT_TRUE(QDir().mkpath(directory + u'/' + withExtension("folder")));
    // Both names carry the right extension and so get past the name check. The first is an
    // existing folder; the second, with 300 letters before the extension, is longer than common
    // file systems allow.
    const QString names[] = {withExtension("folder"), QString(300, u'n') + Latin(GetParam().extension)};
    for (const QString& name : names) {
        SCOPED_TRACE(name.left(20).toStdString());
        dialog();
        controls().txtFileName->setText(name);
        // The button is clicked without showing the dialog modally, so nothing is registered to
        // answer a message, and none must come.
        controls().cmdOK->click();  // a message box of its own would block here
        EXPECT_TRUE(dialog().failedUnexpectedly()) << "the main window says so and ends the program";
        EXPECT_FALSE(dialog().isVisible());
    }
}

TEST_F(DialogTest, SaveAsAsksBeforeReplacingAndEachAnswerDoesItsOwnThing)
{
    write(QStringLiteral("old.bmp"), "BM");
    const Kind& save = kinds[1];
    dialog(save);
    // Enter is sent to the box and not to a button, so it tests which button is the default. Esc
    // does the same for the one that stands for escape.
    const MessageAnswer pressEnter = [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); };
    const MessageAnswer pressEsc = [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); };
    enum class After { Chosen, BackToName, Cancelled };
    // The cases share one dialog and one file. The dialog just returns a path and leaves the file
    // alone, so old.bmp is there to ask about each time, even after a Yes.
    const std::tuple<const char*, MessageAnswer, After> cases[] = {
        {"Yes", ::Click(QStringLiteral("はい(&Y)")), After::Chosen},
        {"No", ::Click(QStringLiteral("いいえ(&N)")), After::BackToName},
        {"Cancel", ::Click(QStringLiteral("キャンセル")), After::Cancelled},
        {"Enter: Cancel is the default", pressEnter, After::Cancelled},
        {"Esc", pressEsc, After::Cancelled},
    };
    for (const auto& [what, answer, after] : cases) {
        SCOPED_TRACE(what);
        SeenMessage seen;
        bool focused = false;
        QString selected;
        // The answer is captured by an initialiser because C++17 does not let a lambda capture a
        // structured binding by its name alone.
        const Shown shown = showModalFor(dialog(save), [&, &answer = answer] {
            seen = okWith(QStringLiteral("old.bmp"), answer);
            if (dialog(save).isVisible()) {
                focused = focusBackInName();
                selected = controls().txtFileName->selectedText();
            }
        });
        EXPECT_EQ(seen.defaultButton, QStringLiteral("キャンセル"));
        // No is the one answer that keeps the dialog open. Cancel in the question cancels the
        // whole dialog, so it hides with nothing chosen.
        EXPECT_EQ(shown.hidItself, after != After::BackToName);
        EXPECT_EQ(shown.chosen,
                  after == After::Chosen ? std::optional(directory + QStringLiteral("/old.bmp")) : std::nullopt);
        if (after == After::BackToName) {
            EXPECT_TRUE(focused);
            EXPECT_EQ(selected, QStringLiteral("old.bmp"));
        }
    }
}

// ---- between uses ----

TEST_P(BothDialogs, ASecondUseStartsWhereTheFirstEndedWithTheListsReadAgain)
{
    ASSERT_TRUE(QDir().mkpath(directory + QStringLiteral("/sub")));
    write(withExtension("sub/one"));
    write(QStringLiteral("sub/one.txt"));
    // Gives "o*.KZD" or "o*.BMP". The upper-case form passes the extension check and still has to
    // match files in lower case.
    const QString pattern = QStringLiteral("o*") + Latin(GetParam().upperExtension);
    dialog();
    const Controls& c = controls();
    showModalFor([&] {
        DoubleClick(c.dirF, ItemNamed(c.dirF, QStringLiteral("sub")));
        c.cboFileType->setFocus();
        QTest::keyClick(c.cboFileType, Qt::Key_Down);  // "*.*"
        // The typed pattern and the type list now disagree. The second use has to list by the
        // pattern: under "*.*" one.txt would be listed as well.
        okWith(pattern);                               // a typed pattern, while the type list shows "*.*"
        c.cmdCancel->click();
    });
    // Meanwhile the program's current directory moves and a file appears.
    ASSERT_TRUE(QDir::setCurrent(QDir::tempPath()));
    // Created after the first use, so it can be in the list only if the folder is read again on
    // showing.
    write(withExtension("sub/other"));

    bool focusInName = false;
    QString selection;
    showModalFor([&] {
        focusInName = QTest::qWaitFor([&] { return c.txtFileName->hasFocus(); });
        selection = c.txtFileName->selectedText();
    });
    // The dialog keeps the folder it was left in. The program's current directory has moved to the
    // temporary root since and must not draw the dialog after it.
    EXPECT_EQ(c.lblDirName->text(), directory + QStringLiteral("/sub"));
    EXPECT_EQ(c.cboFileType->currentText(), QStringLiteral("*.*"));
    EXPECT_EQ(c.cboFileType->count(), GetParam().types.size()) << "the types are filled once";
    EXPECT_EQ(c.txtFileName->text(), pattern);
    // Both files begin with "o" and have the right extension, while one.txt is left out, so the
    // pattern is still in force and the new file has been found.
    EXPECT_EQ(Texts(c.filF), (QStringList{withExtension("one"), withExtension("other")}));
    EXPECT_TRUE(focusInName);
    EXPECT_EQ(selection, pattern);
}

// ---- the drive list ----

TEST_P(BothDialogs, AVolumeWhoseFolderHasGoneAsksToRetryAndCancelLeavesTheListsWhereTheyWere)
{
    ASSERT_TRUE(QDir().mkpath(directory + QStringLiteral("/sub")));
    write(withExtension("top"));
    dialog();
    const Controls& c = controls();
    const QString sub = directory + QStringLiteral("/sub");
    // Choosing the volume shown, as a user does through its list.
    const auto chooseVolume = [&] {
        // The entry chosen is the one already shown, so its index does not change. The dialog has
        // to react to the choice as such, or a user could not return to the same volume after a
        // failure.
        c.drvF->setFocus();
        c.drvF->showPopup();
        QTest::keyClick(c.drvF->view(), Qt::Key_Return);
    };
    showModalFor([&] {
        DoubleClick(c.dirF, ItemNamed(c.dirF, QStringLiteral("sub")));
        ASSERT_EQ(c.lblDirName->text(), sub);
        // Removed behind the dialog's back, while the lists still show it as the current folder.
        ASSERT_TRUE(QDir(sub).removeRecursively());  // the folder the volume was left in

        SeenMessage first;
        SeenMessage second;
        // The answer for the second message is registered before Retry is clicked, because that
        // click leads straight to the next failure and its message. Cancel there ends the chain.
        AnswerNextMessage(first, [&](QMessageBox* box) {
            AnswerNextMessage(second, ::Click(QStringLiteral("キャンセル")));
            ::Click(QStringLiteral("再試行(&R)"))(box);
        });
        chooseVolume();
        for (const SeenMessage* seen : {&first, &second}) {
            EXPECT_EQ(seen->title, QStringLiteral("エラー"));
            EXPECT_EQ(seen->text, QStringLiteral("ディスクの準備ができていません"));
            EXPECT_EQ(seen->icon, QMessageBox::NoIcon);
        }
        EXPECT_TRUE(second.shown) << "Retry tries again and fails again";
        // The label still names the folder that has gone: after a cancel the dialog keeps what it
        // showed and does not fall back to another folder.
        EXPECT_EQ(c.lblDirName->text(), sub) << "Cancel leaves the lists";

        // Put right while the message is up, Retry gets through.
        SeenMessage third;
        // The folder is created again while the message is open, so the same Retry that failed
        // above now finds it.
        AnswerNextMessage(third, [&](QMessageBox* box) {
            ASSERT_TRUE(QDir().mkpath(sub));
            write(withExtension("sub/back"));
            ::Click(QStringLiteral("再試行(&R)"))(box);
        });
        chooseVolume();
        EXPECT_TRUE(third.shown);
        EXPECT_EQ(c.lblDirName->text(), sub);
        // The file written during the message is the whole list, so the folder was read anew and
        // nothing from the earlier listing remains.
        EXPECT_EQ(Texts(c.filF), QStringList{withExtension("back")});
    });
}

}  // namespace
