// The export from the main window: each kind written as kzpano-export writes
// it, and a failed write that loses nothing.

#include "AnalysisTesting.h"

#include "QStringPrinter.h"
#include "analysis/VisibilityWindow.h"
#include "command/CommandTesting.h"
#include "ui/EntryField.h"

#include <QComboBox>
#include <QDir>

#include <gtest/gtest.h>

namespace {

// Names both the copy that the window opens in the test's folder and, through samplePath, the
// shipped file that the command reads.
const QString takao = QStringLiteral("takao-fuji.kzd");

// Gives the bytes of a file, or "(none)" when it cannot be opened, so that a missing file is told
// apart from an empty one in a failed comparison.
QByteArray ContentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
}

// The folder `written` holds the files of `expected`, each with the same bytes.
void ExpectSameFiles(const QString& written, const QString& expected)
{
    // Both listings are sorted by name, so they can be compared directly; a file too many in
    // `written` fails as well as one too few. An empty `expected` stops the check, as it would
    // compare nothing.
    const QStringList names = QDir(expected).entryList(QDir::Files, QDir::Name);
    ASSERT_FALSE(names.isEmpty());
    EXPECT_EQ(QDir(written).entryList(QDir::Files, QDir::Name), names);
    for (const QString& name : names)
        EXPECT_EQ(ContentOf(QDir(written).filePath(name)), ContentOf(QDir(expected).filePath(name)))
            << name.toStdString();
}

class ExportTest : public AnalysisTest {
protected:
    // Runs the export, choosing the type entry `typeIndex` and the name, Yes to a replace question;
    // `afterOk` runs once the dialog has accepted the name, before anything is written.
    SeenMessage exportAs(int typeIndex, const QString& name, const std::function<void()>& afterOk = {})
    {
        SeenMessage seen;
        // Set up before the menu item is triggered, because the dialog is worked in while that
        // call is still running. The lambda refers to locals of this method and must not run after
        // it returns.
        WhenModalShows([&, typeIndex, name](QWidget* modal) {
            auto* types = Find<QComboBox>(modal, "cboFileType");
            types->setFocus();
            // Steps with the arrow keys from whatever entry is current, down or up; from entry 2
            // to entry 0 that is two presses of Up. typeIndex has to be an existing entry, or the
            // loop would never reach it.
            while (types->currentIndex() < typeIndex)
                QTest::keyClick(types, Qt::Key_Down);
            while (types->currentIndex() > typeIndex)
                QTest::keyClick(types, Qt::Key_Up);
            // The name is set after the type, so it stands whatever choosing a type does to this
            // field.
            Find<QLineEdit>(modal, "txtFileName")->setText(name);
            SeenMessage question;
            // The answer has to be waiting before the click, since a replace question comes up
            // during it. One comes when a case writes to a name already taken, as the second
            // "view.svg" does.
            AnswerNextMessage(question, QStringLiteral("はい(&Y)"));
            Find<QPushButton>(modal, "cmdOK")->click();
            // An unused answer is withdrawn here: it refers to `question`, which ends with this
            // lambda, and it would otherwise take the message that the export itself shows.
            if (!question.shown)
                CancelPendingAnswers();
            if (afterOk)
                afterOk();
            AnswerNextMessage(seen);  // what the export says once the dialog has gone
        });
        trigger("MNUKX");
        if (!seen.shown)
            CancelPendingAnswers();  // no message came: the answer must not take a later window
        return seen;
    }
};

TEST_F(ExportTest, WritesEachKindAsKzpanoExportDoesWithTheVerdictsOfTheMarginLastUsed)
{
    drawSample(takao);
    const QString format = QStringLiteral("--format"), output = QStringLiteral("--output");
    const QString visibility = QStringLiteral("--visibility"), margin = QStringLiteral("--margin");
    // The margin set in the visibility window stays in force for later exports, so the case with
    // 100 comes last. The first case sets none and expects the 10 in place from the start.
    const struct {
        const char* what;
        const char* windowMargin;  ///< set in the visibility window first, or nullptr
        int typeIndex;
        const char* name;
        QStringList options;
        bool folder;
    } cases[] = {
        {"SVG",
         nullptr,
         0,
         "view.svg",
         {format, QStringLiteral("svg"), visibility, margin, QStringLiteral("10")},
         false},
        // The window takes the dip and the time zone the place keeps, as the command does unless told otherwise.
        {"landscape",
         nullptr,
         1,
         "takao",
         {format, QStringLiteral("stellarium"), visibility, QStringLiteral("--fill"), QStringLiteral("dip"),
          QStringLiteral("--timezone"), QStringLiteral("Asia/Tokyo")},
         true},
        {"horizon CSV", nullptr, 2, "skyline.csv", {format, QStringLiteral("horizon-csv")}, false},
        {"SVG after a margin of 100 m",
         "100",
         0,
         "view.svg",
         {format, QStringLiteral("svg"), visibility, margin, QStringLiteral("100")},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Entering the margin and closing the window, which inWindow does, is enough for the
        // export that follows to use it.
        if (c.windowMargin)
            inWindow<VisibilityWindow>("MNUKV", [&](VisibilityWindow* shown) {
                Find<EntryField>(shown, "txtMargin")->setText(QString::fromLatin1(c.windowMargin));
            });
        const QString written = files.path(QString::fromLatin1(c.name));
        const SeenMessage message = exportAs(c.typeIndex, QString::fromLatin1(c.name));
        // An export that succeeds shows no message, so any message is a failure and its text is
        // printed.
        EXPECT_FALSE(message.shown) << message.text.toStdString();
        EXPECT_TRUE(focusBackIn("Text1"));

        const QString expected = files.path(QStringLiteral("expected"));
        // The same path serves every case, as a file for one and as a folder for the next. Both
        // removals are tried, and the one that does not fit what is there does nothing.
        QDir(expected).removeRecursively();
        QFile::remove(expected);
        const CommandRun run = RunBinary(QStringLiteral("kzpano-export"),
                                         QStringList{samplePath(takao)} + c.options + QStringList{output, expected});
        // The command has to have succeeded before its output counts as the expectation.
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        if (!c.folder) {
            EXPECT_EQ(ContentOf(written), ContentOf(expected));
            continue;
        }
        // An ASSERT in ExpectSameFiles returns only from that function. The macro carries the
        // failure over and ends this test too.
        ASSERT_NO_FATAL_FAILURE(ExpectSameFiles(written, expected));
    }
}

TEST_F(ExportTest, WithAModelWritesTheTerrainAsKzpanoExportTerrainDoesWithTheSameDatum)
{
    const QString model = QStringLiteral("generated-takao-fuji.tif");
    // The model is copied next to the sample; the window chooses it there by name and the command
    // gets the full path of that same copy.
    ASSERT_TRUE(QFile::copy(QStringLiteral(KZPANO_SAMPLES_DIR "/terrain/") + model, files.path(model)));
    drawSample(takao);
    ASSERT_FALSE(chooseTerrain(model).after.shown);
    trigger("MNUDE");  // the picture's own rays first: the export casts its own
    const QString format = QStringLiteral("--format");
    const QStringList terrain{QStringLiteral("--terrain"), files.path(model)};
    const QStringList tokyo{QStringLiteral("--datum"), QStringLiteral("tokyo")};
    const QString visibility = QStringLiteral("--visibility");
    // The member `tokyo` says whether the menu item is ticked, while the `tokyo` added to the
    // options is the list with --datum. The two have to go together in a case; without them the
    // command runs on its default datum.
    const struct {
        const char* what;
        bool tokyo;
        int typeIndex;
        const char* name;
        QStringList options;
        bool folder;
    } cases[] = {
        {"SVG", false, 0, "view.svg", {format, QStringLiteral("svg"), visibility}, false},
        {"landscape", false, 1, "takao", {format, QStringLiteral("stellarium"), visibility}, true},
        {"horizon CSV", false, 2, "skyline.csv", {format, QStringLiteral("horizon-csv")}, false},
        {"SVG on the Tokyo Datum", true, 0, "tokyo.svg", QStringList{format, QStringLiteral("svg"), visibility} + tokyo,
         false},
        {"horizon CSV on the Tokyo Datum", true, 2, "tokyo.csv",
         QStringList{format, QStringLiteral("horizon-csv")} + tokyo, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Set in each round, ticked or not, so that no case depends on the state the one before
        // left behind.
        control<QAction>("MNUKJ")->setChecked(c.tokyo);
        const QString written = files.path(QString::fromLatin1(c.name));
        const SeenMessage message = exportAs(c.typeIndex, QString::fromLatin1(c.name));
        EXPECT_FALSE(message.shown) << message.text.toStdString();

        const QString expected = files.path(QStringLiteral("expected"));
        QDir(expected).removeRecursively();
        QFile::remove(expected);
        const CommandRun run = RunBinary(QStringLiteral("kzpano-export"),
                                         QStringList{samplePath(takao)} + c.options + terrain
                                             + QStringList{QStringLiteral("--output"), expected});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        if (!c.folder) {
            EXPECT_EQ(ContentOf(written), ContentOf(expected));
            // Equal bytes would also come about if both sides had left the model out, so the file
            // has to mention the terrain as well.
            EXPECT_TRUE(ContentOf(written).contains("terrain"));
            continue;
        }
        ASSERT_NO_FATAL_FAILURE(ExpectSameFiles(written, expected));
    }
}

TEST_F(ExportTest, AFailedWriteSaysSoAndLeavesWhatWasThere)
{
    drawSample(takao);
    // A folder of the user's, not a landscape: a folder stands where the horizon list goes.
    const QString land = files.path(QStringLiteral("land"));
    // mkpath makes land along with it. horizon.txt is a folder here, so a landscape's file of that
    // name could not be written over it.
    ASSERT_TRUE(QDir().mkpath(land + QStringLiteral("/horizon.txt")));
    files.writeBytes(QStringLiteral("land/landscape.ini"), "old");
    // Both folders exist while the dialog takes the name and are removed or replaced only in
    // afterOk, so it is the write that fails and not the choice of a name.
    ASSERT_TRUE(QDir().mkpath(files.path(QStringLiteral("sub"))));
    ASSERT_TRUE(QDir().mkpath(files.path(QStringLiteral("gone"))));
    // Gives back a function for exportAs to call later. It holds `name` by value, and puts a file
    // in the folder's place so that nothing can be created beneath that path.
    const auto folderBecomesAFile = [&](const char* name) {
        return [this, name] {
            QDir(files.path(QString::fromLatin1(name))).removeRecursively();
            files.writeBytes(QString::fromLatin1(name), "x");
        };
    };
    // The first two cases spoil the target through afterOk. The third leaves it empty, which
    // exportAs skips, as the folder `land` is already unfit; its message ends with the full path.
    const struct {
        const char* what;
        int typeIndex;
        const char* name;
        std::function<void()> afterOk;
        QString message;
    } cases[] = {
        {"a picture whose folder went away", 0, "sub/view.svg",
         [&] { QDir(files.path(QStringLiteral("sub"))).removeRecursively(); },
         QStringLiteral("SVG画像を保存出来ませんでした")},
        {"a landscape whose folder cannot be made", 1, "gone/land", folderBecomesAFile("gone"),
         QStringLiteral("Stellarium の風景を保存出来ませんでした")},
        {"a landscape over a folder that is not one",
         1,
         "land",
         {},
         QStringLiteral("kzpano が書き出した風景のディレクトリではないため、置き換えませんでした: ") + land},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const SeenMessage failure = exportAs(c.typeIndex, QString::fromLatin1(c.name), c.afterOk);
        EXPECT_EQ(failure.text, c.message);
        EXPECT_EQ(failure.title, QStringLiteral("エラー"));
        EXPECT_TRUE(focusBackIn("Text1"));
    }
    // The failed export must not have left a picture behind either, nor made the removed folder
    // again to hold one.
    EXPECT_FALSE(QFile::exists(files.path(QStringLiteral("sub/view.svg"))));
    EXPECT_EQ(ContentOf(land + QStringLiteral("/landscape.ini")), "old") << "the user's folder stays whole";
    // Hidden entries are listed too, so a leftover whose name begins with a dot would show up
    // here.
    EXPECT_EQ(QDir(land).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
              (QStringList{QStringLiteral("horizon.txt"), QStringLiteral("landscape.ini")}))
        << "nothing is added to it";
    // Looks beside `land`, in the folder that holds it, for entries with ".kzpano-" anywhere in
    // their name, hidden ones included.
    EXPECT_EQ(QDir(QFileInfo(land).path())
                  .entryList(QDir::Hidden | QDir::AllEntries | QDir::NoDotAndDotDot)
                  .filter(QStringLiteral(".kzpano-")),
              QStringList())
        << "no temporary folder is left";
}

}  // namespace
