// The import from the main window: the same data file as kzpano-convert
// writes, which then is the chosen one.

#include "app/MainWindowTesting.h"

#include "QStringPrinter.h"
#include "command/CommandTesting.h"
#include "dialogs/ImportWindow.h"
#include "dialogs/frmFI.h"
#include "dialogs/frmFK.h"

#include <QCheckBox>
#include <QFile>

namespace {

// Drives the import command through the main window's own dialogs and checks the written data
// file, the messages and the window afterwards. The fixture's import() chains the answers to the
// three windows, reading its inputs from an Answers object and putting what it saw back into it.
// The tests compare a limited import byte for byte with the converter's output, then cover an
// import without a viewpoint, a cancel and a refused source. The middle point below has no ele, so
// two of the three can be taken in.
constexpr char gpx[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<gpx version="1.1" creator="hand" xmlns="http://www.topografix.com/GPX/1/1">
 <wpt lat="35.3606255" lon="138.7273634"><ele>3776</ele><name>富士山</name></wpt>
 <wpt lat="35.5" lon="139.0"><name>標高なし</name></wpt>
 <wpt lat="35.4474" lon="139.1449"><ele>1567</ele><name>丹沢山</name></wpt>
</gpx>
)";

// A file that cannot be opened gives "(none)" instead of an empty array, so a missing target
// cannot pass for equal to an empty converter output.
QByteArray ContentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
}

class ImportTest : public MainWindowTest {
protected:
    // Carries data both ways: import() reads the source, first number, limit and target, and fills
    // in withinAllowed and notes.
    struct Answers {
        QString source;
        QString first = QStringLiteral("0");
        std::optional<QString> within_km;  ///< ticks the box
        QString target;
        bool withinAllowed = false;  ///< what the window offered
        SeenMessage notes;
    };

    // Runs the import through its three windows, each answered as a user would.
    void import(Answers& answers)
    {
        // Each later answer is set up after the click, inside the handler of the window being
        // closed. This relies on the next window opening only once that handler has returned.
        WhenModalShows([&](QWidget* open) {
            ASSERT_TRUE(qobject_cast<frmFI*>(open));
            Find<QLineEdit>(open, "txtFileName")->setText(answers.source);
            Find<QPushButton>(open, "cmdOK")->click();
            WhenModalShows([&](QWidget* asked) {
                ASSERT_TRUE(qobject_cast<ImportWindow*>(asked));
                Find<QLineEdit>(asked, "txtFirst")->setText(answers.first);
                auto* within = Find<QCheckBox>(asked, "chkWithin");
                // Read before the box is touched: setChecked() works on a disabled box too, so
                // ticking it would not show whether a user could have.
                answers.withinAllowed = within->isEnabled();
                if (answers.within_km) {
                    within->setChecked(true);
                    Find<QLineEdit>(asked, "txtWithin")->setText(*answers.within_km);
                }
                Find<QPushButton>(asked, "cmdOK")->click();
                WhenModalShows([&](QWidget* save) {
                    ASSERT_TRUE(qobject_cast<frmFK*>(save));
                    Find<QLineEdit>(save, "txtFileName")->setText(answers.target);
                    Find<QPushButton>(save, "cmdOK")->click();
                    AnswerNextMessage(answers.notes);
                });
            });
        });
        trigger("MNUFI");
        // A pending answer still refers to the caller's Answers and would take the next window
        // that shows, so it is dropped when no message came.
        if (!answers.notes.shown)
            CancelPendingAnswers();
    }
};

TEST_F(ImportTest, WritesWhatKzpanoConvertWritesAndMakesItTheChosenDataFile)
{
    const QString source = files.writeBytes(QStringLiteral("peaks.gpx"), QByteArray(gpx));
    // The converter below gets these same viewpoint values. Having them in the fields is also what
    // makes the distance box available; the next test leaves them out and finds it disabled.
    field("Text1")->setText(QStringLiteral("35.37310"));
    field("Text2")->setText(QStringLiteral("139.14370"));
    field("Text3")->setText(QStringLiteral("599"));
    field("Text4")->setText(QStringLiteral("高尾山"));
    Answers answers;
    answers.source = QStringLiteral("peaks.gpx");
    answers.first = QStringLiteral("100");
    answers.within_km = QStringLiteral("30");
    answers.target = QStringLiteral("near.kzd");
    import(answers);
    EXPECT_TRUE(answers.withinAllowed);
    EXPECT_TRUE(focusBackIn("Text1"));
    EXPECT_TRUE(answers.notes.shown);
    EXPECT_EQ(answers.notes.text, u"点「標高なし」は標高がないため除きました");

    const CommandRun run
        = RunBinary(QStringLiteral("kzpano-convert"),
                    {source, QStringLiteral("--to"), QStringLiteral("kzd"), QStringLiteral("--viewpoint"),
                     QStringLiteral("35.37310"), QStringLiteral("139.14370"), QStringLiteral("599"),
                     QStringLiteral("--viewpoint-name"), QStringLiteral("高尾山"), QStringLiteral("--first"),
                     QStringLiteral("100"), QStringLiteral("--within"), QStringLiteral("30")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(ContentOf(files.path(QStringLiteral("near.kzd"))), run.outBytes);
    EXPECT_TRUE(run.outBytes.contains("&100") && !run.outBytes.contains("&102"));  // Fuji lies beyond 30 km

    // The new file is the one a draw reads, its viewpoint in the fields.
    EXPECT_EQ(field("Text4")->text(), u"高尾山 ");
    // No open command runs before this draw, so the picture can only fill if the import left a
    // readable data file chosen.
    trigger("MNUDE");
    EXPECT_FALSE(AllBackground(picture()));
}

TEST_F(ImportTest, WithoutAViewpointKeepsEveryPointAndCancellingWritesNothing)
{
    files.writeBytes(QStringLiteral("peaks.gpx"), QByteArray(gpx));
    Answers answers;
    answers.source = QStringLiteral("peaks.gpx");
    answers.target = QStringLiteral("all.kzd");
    import(answers);
    EXPECT_FALSE(answers.withinAllowed);
    // Counts one "&" per point: three points less the one without a height leaves two. A missing
    // file would count 0, as "(none)" has no "&".
    EXPECT_EQ(ContentOf(files.path(QStringLiteral("all.kzd"))).count("&"), 2);

    // Cancel in the middle window: no file is written.
    const QStringList before = QDir(files.path(QString())).entryList(QDir::Files);
    // The listing was taken after the first import, so all.kzd is already in it and only a newly
    // added file makes the lists differ.
    WhenModalShows([](QWidget* open) {
        Find<QLineEdit>(open, "txtFileName")->setText(QStringLiteral("peaks.gpx"));
        Find<QPushButton>(open, "cmdOK")->click();
        WhenModalShows([](QWidget* asked) { Find<QPushButton>(asked, "cmdCancel")->click(); });
    });
    trigger("MNUFI");
    EXPECT_TRUE(focusBackIn("Text1"));
    EXPECT_EQ(QDir(files.path(QString())).entryList(QDir::Files), before);
}

TEST_F(ImportTest, TellsWhyAFileCannotBeTakenIn)
{
    files.writeBytes(QStringLiteral("words.txt"), QByteArray("just words\n"));
    SeenMessage seen;
    WhenModalShows([&](QWidget* open) {
        Find<QLineEdit>(open, "txtFileName")->setText(QStringLiteral("words.txt"));
        Find<QPushButton>(open, "cmdOK")->click();
        // The message is awaited right after the file dialog, so the refusal has to come before
        // the import window would open.
        AnswerNextMessage(seen);
    });
    trigger("MNUFI");
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(seen.title, u"エラー");
    EXPECT_TRUE(seen.text.startsWith(QStringLiteral("ファイルを開けませんでした"))) << seen.text.toStdString();
    EXPECT_TRUE(focusBackIn("Text1"));
}

}  // namespace
