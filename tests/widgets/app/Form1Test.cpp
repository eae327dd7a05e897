/*
 * Drives the main window as a user would, with keys, clicks and menu commands, and checks the
 * fields, focus, messages, pixels and names that result. Opening the fixture fills the four
 * fields; a draw then reads the file, paints the picture and fills a table of plot positions,
 * which a right-click searches for the name to show. Picture and table are separate state:
 * clearing empties the first, a refused draw the second. Commands that show a modal window return
 * only once it is closed, so its answer is set up beforehand.
 */
#include "MainWindowTesting.h"

#include "PanoramaFixture.h"
#include "QStringPrinter.h"
#include "dialogs/Form3.h"
#include "options/Form2.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Compared exactly with the picture's pixels: target lines are red, obstacle lines black.
const QColor red(255, 0, 0);
const QColor black(0, 0, 0);

class Form1Test : public MainWindowTest {
protected:
    // Opens the fixture: its viewpoint line fills the fields.
    void openFixture()
    {
        openData(QStringLiteral("fixture.kzd"), fixture::lines);
        // A fatal failure in a helper leaves only the helper; the calling test goes on.
        ASSERT_TRUE(focusBackIn("Text1"));
    }

    // Right-clicks at a point and says whose name the results window showed (empty: no window).
    QString nameShownAt(int x_twips, int y_twips)
    {
        QString shown;
        // The name also stays empty when the click brings up the message asking to try again,
        // since anything but Form3 is just closed.
        WhenModalShows([&shown](QWidget* modal) {
            if (qobject_cast<Form3*>(modal))
                shown = Find<QLabel>(modal, "Label2")->text();
            modal->close();
        });
        clickPicture(Qt::RightButton, x_twips, y_twips);
        return shown;
    }

    // Shows the options window, lets `user` work in it, and presses its OK.
    void withOptions(const std::function<void(QWidget* options)>& user)
    {
        WhenModalShows([user](QWidget* modal) {
            ASSERT_NE(qobject_cast<Form2*>(modal), nullptr);
            user(modal);
            // `user` may already have closed the window, and then there is no OK left to press.
            if (modal->isVisible())
                Find<QPushButton>(modal, "Command3")->click();
        });
        trigger("MNUAA");
    }
};

TEST_F(Form1Test, StartsWithEmptyFieldsAFocusInTheLatitudeAndNothingElseLoaded)
{
    for (const char* name : {"Text1", "Text2", "Text3", "Text4"})
        EXPECT_EQ(field(name)->text(), QString()) << name;
    EXPECT_TRUE(field("Text1")->hasFocus());
    // The search covers hidden children too, so null means that the window doesn't exist yet, not
    // merely that it isn't showing. After a draw the same search finds it.
    EXPECT_EQ(window->findChild<Form2*>(), nullptr) << "no other window is loaded at start";
    EXPECT_EQ(picture().size(), QSize(466, 333));
    EXPECT_TRUE(AllBackground(picture()));
}

// A menu command reached with its access keys, as the keyboard user does.
struct AccessKeyCase {
    // Only names the case in test output; the two keys choose the command.
    const char* command;
    Qt::Key menu;
    Qt::Key item;
    const char* modalClass;  ///< the window the command shows
};

// Found by GoogleTest through the argument's namespace; without it a failing case would be printed
// as raw bytes.
void PrintTo(const AccessKeyCase& c, std::ostream* os) { *os << c.command; }

class AccessKeys : public Form1Test, public ::testing::WithParamInterface<AccessKeyCase> { };

TEST_P(AccessKeys, OpenTheirMenuAndRunTheirCommand)
{
    QString shownClass;
    // Each kind of window is ended in its own way: the message is accepted, the options take their
    // OK, and the file dialogs are cancelled so that nothing is opened or saved.
    WhenModalShows([&shownClass](QWidget* modal) {
        shownClass = QString::fromLatin1(modal->metaObject()->className());
        if (auto* box = qobject_cast<QMessageBox*>(modal))
            box->accept();
        else if (qobject_cast<Form2*>(modal))
            Find<QPushButton>(modal, "Command3")->click();
        else
            Find<QPushButton>(modal, "cmdCancel")->click();
    });
    QTest::keyClick(window.get(), GetParam().menu, Qt::AltModifier);
    QWidget* menu = QApplication::activePopupWidget();
    ASSERT_NE(qobject_cast<QMenu*>(menu), nullptr) << "the access key opens the menu";
    // Sent to the popup, without Alt, because the open menu is what takes the item's key. The
    // command's window opens and closes inside this call, so the class name is known when it
    // returns.
    QTest::keyClick(menu, GetParam().item);
    EXPECT_EQ(shownClass, QString::fromLatin1(GetParam().modalClass));
    EXPECT_TRUE(focusBackIn("Text1"));
}

// No file is open in these tests, so "draw" ends in its refusal and a QMessageBox is the window to
// expect. For "save", Alt+G opens the menu and S then brings up frmFA.
INSTANTIATE_TEST_SUITE_P(Menus, AccessKeys,
                         ::testing::Values(AccessKeyCase{"open", Qt::Key_F, Qt::Key_O, "frmFO"},
                                           AccessKeyCase{"draw", Qt::Key_D, Qt::Key_E, "QMessageBox"},
                                           AccessKeyCase{"save", Qt::Key_G, Qt::Key_S, "frmFA"},
                                           AccessKeyCase{"settings", Qt::Key_P, Qt::Key_M, "Form2"}));

TEST_F(Form1Test, EnterRingsThroughTheFourFields)
{
    QTest::keyClicks(field("Text1"), QStringLiteral("35.2"));
    const char* ring[] = {"Text2", "Text3", "Text4", "Text1"};
    for (const char* next : ring) {
        // The key goes to whichever field has the focus, so each step starts where the last one
        // ended; the fourth wraps from Text4 to Text1.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_TRUE(field(next)->hasFocus()) << next;
    }
    EXPECT_EQ(field("Text1")->text(), QStringLiteral("35.2"));
}

TEST_F(Form1Test, DrawRefusalsShowTheirMessageAndReturnTheFocus)
{
    // The fields are still empty too, so this message also shows that the missing file is checked
    // before the missing entries.
    const SeenMessage noFile = messageOf([&] { trigger("MNUDE"); });
    EXPECT_EQ(noFile.text, QStringLiteral("データファイルが開かれていません"));
    EXPECT_EQ(noFile.title, QStringLiteral("エラーメッセージ"));
    EXPECT_TRUE(focusBackIn("Text1"));

    openFixture();
    field("Text3")->setText(QString());
    // Moves the focus away from the fields, so that finding it in Text1 afterwards is the
    // refusal's doing and not a leftover.
    button("Command6")->setFocus();
    const SeenMessage missing = messageOf([&] { trigger("MNUDE"); });
    EXPECT_EQ(missing.text, QStringLiteral("未入力の項目があります"));
    EXPECT_EQ(missing.title, QStringLiteral("エラーメッセージ"));
    EXPECT_TRUE(focusBackIn("Text1"));
}

TEST_F(Form1Test, FailedReadsAndAZeroDivisorAreReportedAndNothingIsDrawn)
{
    openFixture();
    // The draw reads the file itself instead of reusing what the opening read, so removing it in
    // between makes the draw fail.
    QFile::remove(files.path(QStringLiteral("fixture.kzd")));
    const SeenMessage unreadable = messageOf([&] { window->DrawPanorama(); });
    EXPECT_EQ(unreadable.text, QStringLiteral("データファイルを開けませんでした"));
    EXPECT_EQ(unreadable.title, QStringLiteral("エラー"));
    EXPECT_TRUE(AllBackground(picture()));

    // Writes the file again, so the coefficient of 0 is the only thing left to stop the draw.
    openFixture();
    withOptions([](QWidget* options) { Find<QLineEdit>(options, "Text2")->setText(QStringLiteral("0")); });
    const SeenMessage zero = messageOf([&] { window->DrawPanorama(); });
    EXPECT_EQ(zero.title, QStringLiteral("エラー"));
    EXPECT_TRUE(zero.text.contains(QStringLiteral("気差係数")));
    EXPECT_TRUE(AllBackground(picture()));
    EXPECT_EQ(nameShownAt(5561, 1392), QString()) << "the table was emptied";
}

TEST_F(Form1Test, ADialogThatCannotGoOnEndsTheProgramFromTheEventLoopOnceTheMessageIsDismissed)
{
    // A folder with a data file's name can be typed into the dialog but not read as a file.
    ASSERT_TRUE(QDir().mkpath(files.path(QStringLiteral("folder.kzd"))));
    SeenMessage seen;
    WhenModalShows([&seen](QWidget* modal) {
        Find<QLineEdit>(modal, "txtFileName")->setText(QStringLiteral("folder.kzd"));
        Find<QPushButton>(modal, "cmdOK")->click();
        AnswerNextMessage(seen);  // the main window's, once the dialog has gone
    });
    trigger("MNUFO");
    EXPECT_EQ(seen.title, QStringLiteral("エラー"));
    EXPECT_EQ(seen.text, QStringLiteral("予期しないエラーです。プログラムを終了します"));
    // The exit has to be still queued when the command returns: one carried out before this loop
    // starts would have no loop to end. The timer's -1 differs from EXIT_FAILURE, so a timeout
    // can't pass for the expected end.
    QEventLoop loop;
    QTimer::singleShot(5000, &loop, [&loop] { loop.exit(-1); });
    EXPECT_EQ(loop.exec(), EXIT_FAILURE) << "the event loop is told to end the program";
}

TEST_F(Form1Test, DrawPlotsEveryPointWhereTheInspectionFindsItAndFillsTheOptions)
{
    openFixture();
    trigger("MNUDE");
    for (const fixture::Expected& e : fixture::points)
        EXPECT_EQ(nameShownAt(e.plotX, e.plotY), QString::fromUtf16(e.name)) << e.number;
    EXPECT_EQ(pixelAt(4225, 1729), red) << "target 0 starts the red line";
    EXPECT_EQ(pixelAt(5561, 1392), red);
    EXPECT_EQ(pixelAt(217, 3073), black) << "obstacle 100 starts a black line";
    EXPECT_EQ(pixelAt(2325, 2796), black);
    EXPECT_EQ(pixelAt(1200, 4785), red) << "the legend's red sample";
    EXPECT_EQ(pixelAt(3500, 50), black) << "the centre tick";
    // Image pixels here, not twips: the picture is 466 wide, so 465 is its last column.
    EXPECT_EQ(picture().pixelColor(465, 200), backgroundColour);
    auto* options = window->findChild<Form2*>();
    ASSERT_NE(options, nullptr) << "the draw loads the options window";
    EXPECT_FALSE(options->isVisible());
    EXPECT_EQ(Find<QLabel>(options, "Label5")->text(), QStringLiteral("14.7")) << "written though never shown";
    EXPECT_TRUE(focusBackIn("Text1"));
}

TEST_F(Form1Test, ZoomButtonsRedrawAtTheirScaleAndPassTheFocusOn)
{
    // No draw command follows, so each zoom button must draw by itself from the opened file.
    openFixture();
    struct Step {
        const char* button;
        // A divisor of the scale: the smaller it is, the further the points spread from the
        // centre.
        double zoomFactor;
        const char* next;
    } steps[] = {{"Command8", 0.5, "Command5"},
                 {"Command5", 1, "Command6"},
                 {"Command6", 0.8, "Command7"},
                 {"Command7", 0.6, "Command8"}};
    for (const Step& step : steps) {
        QTest::mouseClick(button(step.button), Qt::LeftButton);
        EXPECT_TRUE(button(step.next)->hasFocus()) << step.button;
        // Obstacle 101 on the coarse scales around 305.5 degrees and 800 m.
        const int x = 3500 + int(std::floor((304.912573903 - 305.5) * 2000 / step.zoomFactor));
        const int y = 2500 + int(std::floor((800 - 740.792281) * 5 / step.zoomFactor));
        EXPECT_EQ(pixelAt(x, y), black) << step.button;
        EXPECT_EQ(nameShownAt(x, y), QStringLiteral("尾根２ ")) << step.button;
        ASSERT_TRUE(focusBackIn("Text1"));
    }
}

TEST_F(Form1Test, ClearLeavesThePlotPositionsForTheInspection)
{
    openFixture();
    window->DrawPanorama();
    trigger("MNUFX");
    EXPECT_TRUE(AllBackground(picture()));
    // The click is 30 twips off in both directions, so the inspection must accept a near miss as
    // well as find its table intact.
    EXPECT_EQ(nameShownAt(5561 + 30, 1392 - 30), QStringLiteral("山Ｂ "));
    EXPECT_TRUE(focusBackIn("Text1"));
}

TEST_F(Form1Test, RightClickFarAwayOrAfterARefusedDrawAsksToTryAgain)
{
    openFixture();
    window->DrawPanorama();
    SeenMessage far;
    AnswerNextMessage(far);
    clickPicture(Qt::RightButton, 3500, 4500);
    EXPECT_EQ(far.text, QStringLiteral("もう一度やり直して下さい"));
    EXPECT_EQ(far.title, QStringLiteral("エラーメッセージ"));

    field("Text1")->setText(QString());
    messageOf([&] { window->DrawPanorama(); });  // refused: the table is emptied, the picture stays
    EXPECT_FALSE(AllBackground(picture()));
    SeenMessage afterRefusal;
    AnswerNextMessage(afterRefusal);
    // A good draw names 山Ｂ here and its line is still on the picture, so only the emptied table
    // can explain the message.
    clickPicture(Qt::RightButton, 5561, 1392);
    EXPECT_EQ(afterRefusal.text, QStringLiteral("もう一度やり直して下さい"));
}

TEST_F(Form1Test, LeftAndMiddleClicksDoNothing)
{
    openFixture();
    // Puts a point under the clicks that a right-click would name; without one, silence would say
    // nothing about the button.
    window->DrawPanorama();
    // A window shown by a click would hold the click until answered.
    bool anything = false;
    WhenModalShows([&](QWidget* modal) {
        anything = true;
        modal->close();
    });
    for (Qt::MouseButton mouseButton : {Qt::LeftButton, Qt::MiddleButton})
        clickPicture(mouseButton, 5561, 1392);
    EXPECT_FALSE(anything);
}

TEST_F(Form1Test, OptionsKeepTheirValuesAfterOkAndTheirDefaultsAfterTheCloseCommand)
{
    field("Text2")->setFocus();
    withOptions([](QWidget* options) { Find<QLineEdit>(options, "Text1")->setText(QStringLiteral("5")); });
    EXPECT_TRUE(focusBackIn("Text1")) << "back from the options window";
    QString shown;
    withOptions([&](QWidget* options) { shown = Find<QLineEdit>(options, "Text1")->text(); });
    EXPECT_EQ(shown, QStringLiteral("5"));

    // Closing drops more than the 20 just typed: the 5 accepted earlier goes as well, and both
    // fields return to 0 and 14.7.
    WhenModalShows([](QWidget* options) {
        Find<QLineEdit>(options, "Text2")->setText(QStringLiteral("20"));
        options->close();
    });
    trigger("MNUAA");
    QStringList texts;
    withOptions([&](QWidget* options) {
        texts = {Find<QLineEdit>(options, "Text1")->text(), Find<QLineEdit>(options, "Text2")->text()};
    });
    EXPECT_EQ(texts, (QStringList{QStringLiteral("0"), QStringLiteral("14.7")}));
}

TEST_F(Form1Test, ExitEndsTheProgramWithItsSecondaryWindowsLoaded)
{
    // Leaves Form2 loaded but hidden, so the exit has to work with more than the main window in
    // existence.
    withOptions([](QWidget*) {});
    bool timedOut = false;
    // Queued so that the exit runs inside exec(); called directly, it would come before there is a
    // loop to end.
    QTimer::singleShot(0, window.get(), [&] { trigger("MNUFC"); });
    QTimer::singleShot(5000, qApp, [&] {  // never hang the suite
        timedOut = true;
        QCoreApplication::quit();
    });
    QApplication::exec();
    EXPECT_FALSE(timedOut) << "the exit command must end the event loop";
    EXPECT_FALSE(window->isVisible());
}

}  // namespace
