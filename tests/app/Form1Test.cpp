#include "app/Form1.h"

#include "ModalAnswer.h"
#include "PanoramaFixture.h"
#include "QStringPrinter.h"
#include "TestFiles.h"
#include "inspect/Form3.h"
#include "options/Form2.h"
#include "ui/EntryField.h"
#include "ui/PictureBox.h"

#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

const QColor background(255, 255, 224);
const QColor red(255, 0, 0);

// The pixel of the picture's image that a plot position falls on.
QColor PixelAt(const Form1& window, int x_twips, int y_twips)
{
    return window.Picture1->image().pixelColor(int(std::lround(x_twips / 15.0)), int(std::lround(y_twips / 15.0)));
}

bool AllBackground(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) != background)
                return false;
    return true;
}

class Form1Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<Form1>();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // Chooses the fixture as the data file and types its viewpoint.
    void chooseFixture()
    {
        window->state().dataFileOpened = true;
        window->state().dataFilePath = files.writeKzd(QStringLiteral("fixture.kzd"), fixture::lines);
        window->Text1->setText(QString::fromUtf16(fixture::latitudeText));
        window->Text2->setText(QString::fromUtf16(fixture::longitudeText));
        window->Text3->setText(QString::fromUtf16(fixture::elevationText));
    }

    // Runs a command that shows one message, answers it, and says what it showed.
    template <typename Command> SeenMessage messageOf(Command command)
    {
        SeenMessage seen;
        AnswerNextMessage(seen);
        command();
        return seen;
    }

    // Once a modal window has gone, the main window is active again and its focus is back.
    bool focusBackIn(QWidget* field)
    {
        return QTest::qWaitFor([&] { return window->isActiveWindow() && field->hasFocus(); });
    }

    void rightClick(int x_twips, int y_twips)
    {
        QTest::mouseClick(window->Picture1, Qt::RightButton, {},
                          QPoint(int(std::lround(x_twips / 15.0)) + 1, int(std::lround(y_twips / 15.0)) + 1));
    }

    TestFiles files;
    std::unique_ptr<Form1> window;
};

TEST_F(Form1Test, StartsWithEmptyFieldsZoomTenAndFocusInTheLatitude)
{
    EXPECT_EQ(window->windowTitle(), QStringLiteral("こなゆきや連続データ描画簡易ツール（KZPANO01.EXE）"));
    for (EntryField* field : {window->Text1, window->Text2, window->Text3, window->Text4})
        EXPECT_EQ(field->text(), QString());
    EXPECT_EQ(window->state().zoomCode, 10);
    EXPECT_FALSE(window->state().dataFileOpened);
    EXPECT_TRUE(window->Text1->hasFocus());
    EXPECT_FALSE(window->form2Loaded()) << "no other window is loaded at start";
    EXPECT_EQ(window->Picture1->image().size(), QSize(466, 333));
    EXPECT_TRUE(AllBackground(window->Picture1->image()));
}

TEST_F(Form1Test, MenusCarryTheirCaptionsInOrder)
{
    QStringList menus;
    for (QAction* action : window->menuBar()->actions())
        menus << action->text();
    EXPECT_EQ(menus,
              (QStringList{QStringLiteral("ファイル(&F)"), QStringLiteral("描画(&D)"), QStringLiteral("画像(&G)"),
                           QStringLiteral("オープション(&P)")}));
    EXPECT_EQ(window->MNUFO->text(), QStringLiteral("データファイルのオープン(&O)"));
    EXPECT_EQ(window->MNUFC->text(), QStringLiteral("簡易ツールの終了(&C)"));
    EXPECT_EQ(window->MNUDE->text(), QStringLiteral("描画実行(&E)"));
    EXPECT_EQ(window->MNUFA->text(), QStringLiteral("画像保存(&S)"));
    EXPECT_EQ(window->MNUFX->text(), QStringLiteral("画像クリア(&X)"));
    EXPECT_EQ(window->MNUAA->text(), QStringLiteral("設定（&M)"));
}

TEST_F(Form1Test, EnterRingsThroughTheFourFields)
{
    QTest::keyClicks(window->Text1, QStringLiteral("35.2"));
    QTest::keyClick(window->Text1, Qt::Key_Return);
    EXPECT_TRUE(window->Text2->hasFocus());
    QTest::keyClick(window->Text2, Qt::Key_Return);
    EXPECT_TRUE(window->Text3->hasFocus());
    QTest::keyClick(window->Text3, Qt::Key_Return);
    EXPECT_TRUE(window->Text4->hasFocus());
    QTest::keyClick(window->Text4, Qt::Key_Return);
    EXPECT_TRUE(window->Text1->hasFocus());
    EXPECT_EQ(window->Text1->text(), QStringLiteral("35.2"));
}

TEST_F(Form1Test, DrawRefusalsShowTheirMessageAndReturnTheFocus)
{
    const SeenMessage noFile = messageOf([&] { window->MNUDE->trigger(); });
    EXPECT_EQ(noFile.text, QStringLiteral("データファイルが開かれていません"));
    EXPECT_EQ(noFile.title, QStringLiteral("エラーメッセージ"));
    EXPECT_TRUE(focusBackIn(window->Text1));

    chooseFixture();
    window->Text3->setText(QString());
    window->Command6->setFocus();
    const SeenMessage missing = messageOf([&] { window->MNUDE->trigger(); });
    EXPECT_EQ(missing.text, QStringLiteral("未入力の項目があります"));
    EXPECT_EQ(missing.title, QStringLiteral("エラーメッセージ"));
    EXPECT_TRUE(focusBackIn(window->Text1));
    EXPECT_TRUE(window->state().pointTable.allEmpty());
}

TEST_F(Form1Test, FailedReadsAndAZeroDivisorAreReportedAndNothingIsDrawn)
{
    chooseFixture();
    QFile::remove(window->state().dataFilePath);
    const SeenMessage unreadable = messageOf([&] { window->DrawPanorama(); });
    EXPECT_EQ(unreadable.text, QStringLiteral("データファイルを開けませんでした"));
    EXPECT_EQ(unreadable.title, QStringLiteral("エラー"));
    EXPECT_TRUE(AllBackground(window->Picture1->image()));

    chooseFixture();
    window->form2().Text2->setText(QStringLiteral("0"));
    const SeenMessage zero = messageOf([&] { window->DrawPanorama(); });
    EXPECT_EQ(zero.title, QStringLiteral("エラー"));
    EXPECT_TRUE(zero.text.contains(QStringLiteral("気差係数")));
    EXPECT_TRUE(AllBackground(window->Picture1->image()));
    EXPECT_TRUE(window->state().pointTable.allEmpty());
}

TEST_F(Form1Test, DrawPaintsTheLinesAtThePlotPositionsAndFillsTheOptions)
{
    chooseFixture();
    window->MNUDE->trigger();
    const QImage& image = window->Picture1->image();
    for (const fixture::Expected& e : fixture::points) {
        EXPECT_EQ(window->state().pointTable[e.number].plotX, e.plotX) << e.number;
        EXPECT_EQ(window->state().pointTable[e.number].plotY, e.plotY) << e.number;
    }
    EXPECT_EQ(PixelAt(*window, 4225, 1729), red) << "target 0 starts the red line";
    EXPECT_EQ(PixelAt(*window, 5561, 1392), red);
    EXPECT_EQ(PixelAt(*window, 217, 3073), QColor(Qt::black)) << "obstacle 100 starts a black line";
    EXPECT_EQ(PixelAt(*window, 2325, 2796), QColor(Qt::black));
    EXPECT_EQ(PixelAt(*window, 1200, 4785), red) << "the legend's red sample";
    EXPECT_EQ(PixelAt(*window, 3500, 50), QColor(Qt::black)) << "the centre tick";
    EXPECT_EQ(image.pixelColor(465, 200), background);
    EXPECT_EQ(window->form2().Label5->text(), QStringLiteral("14.7")) << "written though never shown";
    EXPECT_TRUE(window->Text1->hasFocus());
}

TEST_F(Form1Test, ZoomButtonsRedrawAndPassTheFocusOn)
{
    chooseFixture();
    struct Step {
        QPushButton* button;
        int16_t zoomCode;
        QPushButton* next;
    } steps[] = {{window->Command8, 5, window->Command5},
                 {window->Command5, 10, window->Command6},
                 {window->Command6, 8, window->Command7},
                 {window->Command7, 6, window->Command8}};
    for (const Step& step : steps) {
        QTest::mouseClick(step.button, Qt::LeftButton);
        EXPECT_EQ(window->state().zoomCode, step.zoomCode);
        EXPECT_TRUE(step.next->hasFocus()) << step.zoomCode;
        const int expectedX = 3500 + int(std::floor((304.912573903 - 305.5) * 2000 / (step.zoomCode / 10.0)));
        EXPECT_EQ(window->state().pointTable[101].plotX, expectedX) << step.zoomCode;
    }
    QTest::mouseClick(window->Command5, Qt::LeftButton);
    EXPECT_EQ(window->state().pointTable[101].plotX, 2325) << "back to the first drawing's scale";
}

TEST_F(Form1Test, ClearLeavesThePlotPositionsForTheInspection)
{
    chooseFixture();
    window->DrawPanorama();
    window->MNUFX->trigger();
    EXPECT_TRUE(AllBackground(window->Picture1->image()));
    EXPECT_EQ(window->state().pointTable[1].plotX, 5561);

    QString shownName;
    WhenModalShows([&](QWidget* modal) {
        if (auto* results = qobject_cast<Form3*>(modal))
            shownName = results->Label2->text();
        modal->close();
    });
    rightClick(5561 + 30, 1392 - 30);
    EXPECT_EQ(shownName, QStringLiteral("山Ｂ "));
    EXPECT_TRUE(focusBackIn(window->Text1));
}

TEST_F(Form1Test, RightClickFarAwayOrAfterARefusedDrawAsksToTryAgain)
{
    chooseFixture();
    window->DrawPanorama();
    SeenMessage far;
    AnswerNextMessage(far);
    rightClick(3500, 4500);
    EXPECT_EQ(far.text, QStringLiteral("もう一度やり直して下さい"));
    EXPECT_EQ(far.title, QStringLiteral("エラーメッセージ"));

    window->Text1->setText(QString());
    messageOf([&] { window->DrawPanorama(); });  // refused: the table is emptied, the picture stays
    EXPECT_FALSE(AllBackground(window->Picture1->image()));
    SeenMessage afterRefusal;
    AnswerNextMessage(afterRefusal);
    rightClick(5561, 1392);
    EXPECT_EQ(afterRefusal.text, QStringLiteral("もう一度やり直して下さい"));
}

TEST_F(Form1Test, LeftAndMiddleClicksDoNothing)
{
    chooseFixture();
    window->DrawPanorama();
    bool anything = false;
    WhenModalShows([&](QWidget* modal) {
        anything = true;
        modal->close();
    });
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::MiddleButton})
        QTest::mouseClick(window->Picture1, button, {}, QPoint(50, 50));
    QTest::qWait(50);
    EXPECT_FALSE(anything);
}

TEST_F(Form1Test, OptionsOkKeepsTheWindowAndItsCloseCommandDiscardsIt)
{
    WhenModalShows([](QWidget* modal) {
        auto* options = qobject_cast<Form2*>(modal);
        ASSERT_NE(options, nullptr);
        options->Text1->setText(QStringLiteral("5"));
        options->Command3->click();
    });
    window->Text2->setFocus();
    window->MNUAA->trigger();
    EXPECT_TRUE(window->form2Loaded());
    EXPECT_EQ(window->form2().treeHeightText(), QStringLiteral("5"));
    EXPECT_TRUE(focusBackIn(window->Text1)) << "back from the options window";

    WhenModalShows([](QWidget* modal) {
        qobject_cast<Form2*>(modal)->Text2->setText(QStringLiteral("20"));
        modal->close();
    });
    window->MNUAA->trigger();
    EXPECT_FALSE(window->form2Loaded());
    EXPECT_EQ(window->form2().treeHeightText(), QStringLiteral("0"));
    EXPECT_EQ(window->form2().refractionDivisorText(), QStringLiteral("14.7"));
}

TEST_F(Form1Test, ExitEndsTheProgramWithItsSecondaryWindowsLoaded)
{
    WhenModalShows([](QWidget* modal) { qobject_cast<Form2*>(modal)->Command3->click(); });
    window->MNUAA->trigger();
    ASSERT_TRUE(window->form2Loaded());
    bool timedOut = false;
    QTimer::singleShot(0, window.get(), [&] { window->MNUFC->trigger(); });
    QTimer::singleShot(5000, qApp, [&] {  // never hang the suite
        timedOut = true;
        QCoreApplication::quit();
    });
    QApplication::exec();
    EXPECT_FALSE(timedOut) << "the exit command must end the event loop";
    EXPECT_FALSE(window->isVisible());
}

}  // namespace
