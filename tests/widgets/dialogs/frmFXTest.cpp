// The export dialog: the save-as window whose type list decides what is
// written, each type with its own name rule, and a folder for a landscape.

#include "dialogs/frmFX.h"

#include "FindControl.h"
#include "ModalAnswer.h"
#include "QStringPrinter.h"
#include "TestFiles.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace {

using Kind = frmFX::Kind;

// One use of the dialog, as a user goes through it.
struct ExportCase {
    const char* what;
    // Used three ways: the number of Down presses, the index into listedByType and the value cast
    // to Kind. The order of the combo box, of that array and of the enumerators must therefore
    // agree; here 0 is the picture, 1 the folder and 2 the table.
    int typeIndex;  ///< chosen with the arrow keys, as a user does
    const char* name;
    const char16_t* messageTitle;  ///< of the message OK brings, or nullptr for none
    // nullptr here is what means that no message is expected; messageTitle is read only when this
    // is set. A %1 in the text stands for the test directory.
    const char16_t* message;
    bool accepted;  ///< Yes to a question; accepted with the kind of the type
};

// gtest finds this overload through the argument's namespace and prints the case's words in a
// failure instead of its raw bytes.
void PrintTo(const ExportCase& c, std::ostream* os) { *os << c.what; }

class ExportDialogCases : public ::testing::TestWithParam<ExportCase> {
protected:
    void SetUp() override
    {
        // The current directory belongs to the whole process, so it is kept here for TearDown to
        // put back, which gtest calls even when an ASSERT in SetUp fails.
        previous = QDir::currentPath();
        // Paths and messages are compared as text, so symbolic links are resolved once here. The
        // file x need not exist: only the directory that would hold it is taken.
        directory = QDir(QFileInfo(files.path(QStringLiteral("x"))).absolutePath()).canonicalPath();
        ASSERT_TRUE(QDir::setCurrent(directory));
        // What the cases find there: a picture, a table, a file, an empty folder and a landscape.
        files.writeBytes(QStringLiteral("old.svg"), "<svg/>");
        files.writeBytes(QStringLiteral("old.csv"), "a\r\n");
        files.writeBytes(QStringLiteral("plain"), "x");
        ASSERT_TRUE(QDir(directory).mkpath(QStringLiteral("empty")));
        ASSERT_TRUE(QDir(directory).mkpath(QStringLiteral("landscape")));
        // This one file is the difference between the two folders: with it "landscape" brings the
        // question about overwriting, without it "empty" is accepted silently.
        files.writeBytes(QStringLiteral("landscape/landscape.ini"), "[landscape]\n");
        owner.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&owner));
    }
    void TearDown() override { QDir::setCurrent(previous); }

    QString previous;
    TestFiles files;
    QString directory;
    QWidget owner;
};

TEST_P(ExportDialogCases, EachTypeTakesItsOwnNamesAndAsksBeforeReplacing)
{
    const ExportCase& c = GetParam();
    frmFX dialog(&owner);
    SeenMessage seen;
    bool stayed = false;
    QStringList listed;
    // Set up before chooseExport, because the steps run while that call waits for the dialog; the
    // locals they fill are checked after it returns.
    WhenModalShows([&](QWidget* modal) {
        auto* types = Find<QComboBox>(modal, "cboFileType");
        types->setFocus();
        // Counts on the list starting at its first entry: two presses reach index 2, the table.
        for (int i = 0; i < c.typeIndex; ++i)
            QTest::keyClick(types, Qt::Key_Down);
        auto* list = Find<QListWidget>(modal, "filF");
        for (int i = 0; i < list->count(); ++i)
            listed << list->item(i)->text();
        Find<QLineEdit>(modal, "txtFileName")->setText(QString::fromUtf8(c.name));
        // The answer must be waiting before the click, since a message box holds up click() until
        // it is answered.
        AnswerNextMessage(seen, QStringLiteral("はい(&Y)"));
        Find<QPushButton>(modal, "cmdOK")->click();
        // An answer nobody needed is withdrawn, so that it cannot take hold of a later window.
        if (!seen.shown)
            CancelPendingAnswers();
        // Read before hide(), which would make it false in every case. A refused name leaves the
        // dialog open, and hiding it is what lets chooseExport return.
        stayed = modal->isVisible();
        modal->hide();
    });
    const std::optional<frmFX::Choice> chosen = dialog.chooseExport();

    // The folder type expects an empty list although "plain" and the two old files lie in the same
    // directory.
    const QStringList listedByType[] = {{QStringLiteral("old.svg")}, {}, {QStringLiteral("old.csv")}};
    EXPECT_EQ(listed, listedByType[c.typeIndex]) << "the type lists its own files";
    EXPECT_EQ(seen.shown, c.message != nullptr);
    if (c.message) {
        EXPECT_EQ(seen.title, QString::fromUtf16(c.messageTitle));
        EXPECT_EQ(seen.text, QString::fromUtf16(c.message).arg(directory));
    }
    ASSERT_EQ(chosen.has_value(), c.accepted);
    EXPECT_EQ(stayed, !c.accepted);
    if (chosen) {
        // The name was typed relative to the current directory, and the choice returns it as a
        // full path with its letter case kept: "view.CSV" stays so.
        EXPECT_EQ(chosen->path, directory + u'/' + QString::fromUtf8(c.name));
        EXPECT_EQ(chosen->kind, Kind(c.typeIndex));
    }
}

// "view.CSV" passes where "view.svg" fails for a table, so the ending is compared without regard
// to case. For a folder only the parent must exist: "takao" is accepted though it is not there,
// while "missing/takao" is refused with a message naming "missing", not "takao".
INSTANTIATE_TEST_SUITE_P(
    Names, ExportDialogCases,
    ::testing::Values(ExportCase{"a new picture", 0, "view.svg", nullptr, nullptr, true},
                      ExportCase{"a picture that is there", 0, "old.svg", u"ファイル",
                                 u"指定されたファイルはすでに存在します。上書きしますか？", true},
                      ExportCase{"a table named as a picture", 0, "view.csv", u"エラーメッセージ",
                                 u"SVG形式のファイルではありません", false},
                      ExportCase{"a new table", 2, "view.CSV", nullptr, nullptr, true},
                      ExportCase{"a table that is there", 2, "old.csv", u"ファイル",
                                 u"指定されたファイルはすでに存在します。上書きしますか？", true},
                      ExportCase{"a picture named as a table", 2, "view.svg", u"エラーメッセージ",
                                 u"CSV形式のファイルではありません", false},
                      ExportCase{"a new folder", 1, "takao", nullptr, nullptr, true},
                      ExportCase{"a folder without a landscape", 1, "empty", nullptr, nullptr, true},
                      ExportCase{"a folder with a landscape", 1, "landscape", u"ファイル",
                                 u"指定されたディレクトリにはすでに風景があります。上書きしますか？", true},
                      ExportCase{"no folder name", 1, "", u"エラーメッセージ",
                                 u"書き出すディレクトリの名前を入力して下さい", false},
                      ExportCase{"a file where the folder would be", 1, "plain", u"エラー",
                                 u"「%1/plain」はディレクトリではありません", false},
                      ExportCase{"a folder inside one that is not there", 1, "missing/takao", u"エラー",
                                 u"指定されたディレクトリ「%1/missing」が見つかりません", false}));

}  // namespace
