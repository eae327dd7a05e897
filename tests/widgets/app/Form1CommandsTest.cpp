// The open-data-file and save commands through the program's own dialogs.

#include "MainWindowTesting.h"

#include "PanoramaFixture.h"
#include "QStringPrinter.h"
#include "dialogs/Form3.h"
#include "options/Form2.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The helpers here set up the answer to a window before the action that shows it. The action
// returns only after that window has closed, so an answer set up afterwards would come too late,
// and locals captured by reference are filled by the time the action returns.
class Form1CommandsTest : public MainWindowTest {
protected:
    QStringList viewpointTexts() const
    {
        // In the order of a viewpoint line: latitude, longitude, height, name.
        return {field("Text1")->text(), field("Text2")->text(), field("Text3")->text(), field("Text4")->text()};
    }

    QString treeHeightShown()
    {
        QString shown;
        // The window must be left through Command3. The close command puts the options back to
        // their defaults, so merely reading the value that way would change it for the rest of the
        // test.
        WhenModalShows([&shown](QWidget* options) {
            shown = Find<QLineEdit>(options, "Text1")->text();
            Find<QPushButton>(options, "Command3")->click();
        });
        trigger("MNUAA");
        return shown;
    }

    // Right-clicks at a plot position and says whose name the results window showed.
    QString nameShownAt(int x_twips, int y_twips)
    {
        QString name;
        // A modal window other than Form3, such as the message asking to try again, is closed too
        // and leaves the name empty.
        WhenModalShows([&name](QWidget* modal) {
            if (qobject_cast<Form3*>(modal))
                name = Find<QLabel>(modal, "Label2")->text();
            modal->close();
        });
        clickPicture(Qt::RightButton, x_twips, y_twips);
        return name;
    }
};

TEST_F(Form1CommandsTest, OpeningTakesTheLastViewpointLineAndResetsTheOptionsAndTheZoom)
{
    files.writeKzd(QStringLiteral("fixture.kzd"), fixture::lines);
    // Two lines end in X and the last one must win, so 最初 never stays in the fields; the line
    // ending in &000 is no viewpoint. The coordinates come out with five decimals: 35.373100 shows
    // as 35.37310 and 139.1437001 as 139.14370.
    files.writeKzd(QStringLiteral("two.kzd"),
                   {QStringLiteral("最初 36.00000 140.00000 10 X"), QStringLiteral("山 35.20000 139.00000 1500 &000"),
                    QStringLiteral("高尾山 35.373100 139.1437001 599 X")});
    // The default is 0, so a 5 is accepted first; otherwise the 0 expected after opening would
    // prove nothing.
    WhenModalShows([](QWidget* options) {
        Find<QLineEdit>(options, "Text1")->setText(QStringLiteral("5"));
        Find<QPushButton>(options, "Command3")->click();
    });
    trigger("MNUAA");
    open(QStringLiteral("two.kzd"));
    EXPECT_EQ(viewpointTexts(),
              (QStringList{QStringLiteral("35.37310"), QStringLiteral("139.14370"), QStringLiteral("599 "),
                           QStringLiteral("高尾山 ")}));
    EXPECT_EQ(treeHeightShown(), QStringLiteral("0"));

    // After "3", opening a file sets the zoom back to 1: the draw's scale is the first one.
    open(QStringLiteral("fixture.kzd"));
    QTest::mouseClick(button("Command8"), Qt::LeftButton);
    open(QStringLiteral("fixture.kzd"));
    trigger("MNUDE");
    // At the first scale obstacle 101 lies at x = 3500 + floor(-0.587426 * 2000) = 2325 and y =
    // 2500 + floor(59.207719 * 5) = 2796. Had the zoom of Command8 survived the opening, it would
    // lie at (1150, 3092) instead.
    EXPECT_EQ(nameShownAt(2325, 2796), QStringLiteral("尾根２ "));
}

TEST_F(Form1CommandsTest, CancelKeepsTheFieldsAndTheNextDrawIsRefused)
{
    files.writeKzd(QStringLiteral("a.kzd"), fixture::lines);
    open(QStringLiteral("a.kzd"));
    const QStringList before = viewpointTexts();
    // A null name stands for cancelling the dialog. The fields keep a.kzd's values, yet the next
    // draw is refused as if no file had been opened, so filled fields don't mean that a file is
    // open.
    open(QString());
    EXPECT_EQ(viewpointTexts(), before);
    const SeenMessage refusal = messageOf([&] { window->DrawPanorama(); });
    EXPECT_EQ(refusal.text, QStringLiteral("データファイルが開かれていません"));
}

TEST_F(Form1CommandsTest, BrokenViewpointLineFailsKeepsEarlierFieldsAndTheMendedFileOpens)
{
    // The second line ends in X like a viewpoint but has no fields to split. The first has already
    // reached the text fields by then, and the failure doesn't take it back.
    files.writeKzd(QStringLiteral("v.kzd"), {QStringLiteral("前 35.1234 139.1234 10 X"), QStringLiteral("壊れた行X")});
    SeenMessage failure;
    WhenModalShows([&](QWidget* modal) {
        Find<QLineEdit>(modal, "txtFileName")->setText(QStringLiteral("v.kzd"));
        Find<QPushButton>(modal, "cmdOK")->click();
        AnswerNextMessage(failure);  // shown by the command once the dialog has gone
    });
    trigger("MNUFO");
    EXPECT_EQ(failure.text, QStringLiteral("データファイルを開けませんでした"));
    EXPECT_EQ(failure.title, QStringLiteral("エラー"));
    EXPECT_EQ(field("Text4")->text(), QStringLiteral("前 "));

    // The same name is written again with a good line, which shows that the failed opening neither
    // blocks the file nor leaves the command unusable.
    files.writeKzd(QStringLiteral("v.kzd"), {QStringLiteral("後 35.2234 139.2234 20 X")});
    open(QStringLiteral("v.kzd"));
    EXPECT_EQ(field("Text4")->text(), QStringLiteral("後 "));
}

TEST_F(Form1CommandsTest, OpenDrawZoomInspectSaveAndRedrawThroughTheMenus)
{
    files.writeKzd(QStringLiteral("fixture.kzd"), fixture::lines);
    open(QStringLiteral("fixture.kzd"));
    ASSERT_EQ(field("Text1")->text(), QStringLiteral("35.12340"));
    trigger("MNUDE");
    EXPECT_EQ(nameShownAt(5561, 1392), QStringLiteral("山Ｂ "));

    QTest::mouseClick(button("Command8"), Qt::LeftButton);
    // Command8 doubles the scale, so 2000 and 5 become 4000 and 10, giving (1150, 3092) for
    // obstacle 101. The floor matters for the negative offset: -2349.7 must become -2350, where a
    // plain int() would give -2349.
    EXPECT_EQ(
        nameShownAt(3500 + int(std::floor((304.912573903 - 305.5) * 4000)), 2500 + int(std::floor(59.207719 * 10))),
        QStringLiteral("尾根２ "));

    save(QStringLiteral("view.bmp"));
    const QImage saved(files.path(QStringLiteral("view.bmp")));
    // QImage's comparison takes the pixel format into account, so the loaded file is brought to
    // RGB32 first.
    EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32), picture());

    SeenMessage replaceQuestion;
    save(QStringLiteral("view.bmp"), &replaceQuestion);  // the dialog kept the name; now it exists
    EXPECT_EQ(replaceQuestion.text, QStringLiteral("指定されたファイルはすでに存在します。上書きしますか？"));

    // Command5 returns to the first scale, where 山Ｂ is at (5561, 1392) again; at Command8's scale
    // that position would not be its own.
    QTest::mouseClick(button("Command5"), Qt::LeftButton);
    EXPECT_EQ(nameShownAt(5561, 1392), QStringLiteral("山Ｂ ")) << "saving never changes the data file the draw reads";
}

TEST_F(Form1CommandsTest, SavingBeforeAnyDrawWritesThePlainBackground)
{
    save(QStringLiteral("plain.bmp"));
    const QImage saved = QImage(files.path(QStringLiteral("plain.bmp"))).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(saved.size(), QSize(466, 333));
    EXPECT_TRUE(AllBackground(saved));
}

TEST_F(Form1CommandsTest, ASaveCancelledOrClosedAfterASaveWritesNothingAndKeepsTheName)
{
    save(QStringLiteral("first.bmp"));
    // With the file gone, finding it again after a cancelled save can only mean that the save
    // wrote it. The second pass also checks that the name outlives the first cancelled dialog.
    ASSERT_TRUE(QFile::remove(files.path(QStringLiteral("first.bmp"))));
    const std::pair<const char*, std::function<void(QWidget*)>> ways[] = {
        {"Cancel", [](QWidget* dialog) { Find<QPushButton>(dialog, "cmdCancel")->click(); }},
        {"the close command", [](QWidget* dialog) { dialog->close(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.first);
        QString shownName;
        WhenModalShows([&](QWidget* modal) {
            shownName = Find<QLineEdit>(modal, "txtFileName")->text();
            way.second(modal);
        });
        trigger("MNUFA");
        EXPECT_EQ(shownName, QStringLiteral("first.bmp"));
        EXPECT_FALSE(QFile::exists(files.path(QStringLiteral("first.bmp"))));
        ASSERT_TRUE(focusBackIn("Text1"));
    }
}

TEST_F(Form1CommandsTest, AFailedWriteSaysSoAndChangesNothingElse)
{
    // The dialog accepts a new name in an existing folder; the write then finds the folder gone.
    files.writeKzd(QStringLiteral("fixture.kzd"), fixture::lines);
    open(QStringLiteral("fixture.kzd"));
    trigger("MNUDE");
    const QImage before = picture();
    ASSERT_TRUE(QDir().mkpath(files.path(QStringLiteral("sub"))));
    SeenMessage failure;
    WhenModalShows([&](QWidget* modal) {
        Find<QLineEdit>(modal, "txtFileName")->setText(QStringLiteral("sub/x.bmp"));
        Find<QPushButton>(modal, "cmdOK")->click();
        // The order matters: OK has checked the folder, but the command can't write until this
        // handler returns to the dialog's loop. The path is relative, so the current directory has
        // to be the temporary folder where "sub" was made.
        QDir(QStringLiteral("sub")).removeRecursively();
        AnswerNextMessage(failure);
    });
    trigger("MNUFA");
    EXPECT_EQ(failure.text, QStringLiteral("画像を保存出来ませんでした"));
    EXPECT_EQ(failure.title, QStringLiteral("エラー"));
    EXPECT_EQ(picture(), before);
    EXPECT_EQ(nameShownAt(5561, 1392), QStringLiteral("山Ｂ "));
}

}  // namespace
