// The menu 解析(&A): what each item needs before it opens, how its window
// opens and closes, and the windows that stay beside the picture while the
// user goes on with it.

#include "AnalysisTesting.h"

#include "QStringPrinter.h"
#include "analysis/AlignmentWindow.h"
#include "analysis/DataCheckWindow.h"
#include "analysis/VisibilityWindow.h"
#include "dialogs/frmFX.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>

#include <gtest/gtest.h>

namespace {

const QString takao = QStringLiteral("takao-fuji.kzd");

struct MenuItem {
    const char* name;
    Qt::Key accessKey;
    const char* windowClass;
    bool needsDraw;  ///< else only a data file
    bool modal;      ///< else beside the picture
};

const MenuItem menuItems[] = {
    {"MNUKV", Qt::Key_V, "VisibilityWindow", true, false},
    {"MNUKS", Qt::Key_S, "AlignmentWindow", true, false},
    {"MNUKC", Qt::Key_C, "DataCheckWindow", false, false},
    {"MNUKX", Qt::Key_X, "frmFX", true, true},
};

// The window of the program's own that is up beside the main one, of `windowClass`.
QWidget* ShownBeside(QWidget* main, const char* windowClass)
{
    for (QWidget* child : main->findChildren<QWidget*>())
        if (child->isWindow() && child->isVisible() && qstrcmp(child->metaObject()->className(), windowClass) == 0)
            return child;
    return nullptr;
}

class AnalysisMenuTest : public AnalysisTest {
protected:
    // Opens the menu with Alt+A and chooses the item by its access key, as the keyboard user does.
    void choose(const MenuItem& item)
    {
        QTest::keyClick(window.get(), Qt::Key_A, Qt::AltModifier);
        QWidget* menu = QApplication::activePopupWidget();
        ASSERT_NE(qobject_cast<QMenu*>(menu), nullptr) << "Alt+A opens the menu";
        QTest::keyClick(menu, item.accessKey);
    }

    // What the item shows: its window's class, or the message it refuses with.
    struct Shown {
        QString windowClass;
        SeenMessage message;
    };
    Shown shownBy(const MenuItem& item)
    {
        Shown shown;
        bool modalCame = false;
        WhenModalShows([&](QWidget* modal) {
            modalCame = true;
            shown.windowClass = QString::fromLatin1(modal->metaObject()->className());
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                shown.message = {box->windowTitle(), box->text(), true, box->icon(), {}};
                box->accept();
            } else {
                QTest::keyClick(modal, Qt::Key_Escape);
            }
        });
        choose(item);
        if (!modalCame) {
            CancelPendingAnswers();
            if (QWidget* beside = ShownBeside(window.get(), item.windowClass)) {
                shown.windowClass = QString::fromLatin1(beside->metaObject()->className());
                beside->close();
            }
        }
        return shown;
    }
};

TEST_F(AnalysisMenuTest, EachItemRefusesAsTheDrawDoesUntilThereIsWhatItReads)
{
    const struct State {
        const char* what;
        std::function<void()> reach;
        bool drawn;
        bool fileChosen;
    } states[] = {
        {"before anything", [] {}, false, false},
        {"with a data file chosen, not drawn",
         [&] {
             ASSERT_TRUE(QFile::copy(samplePath(takao), files.path(takao)));
             open(takao);
         },
         false, true},
        {"after a draw that was refused",
         [&] {
             trigger("MNUDE");
             field("Text3")->setText(QString());
             messageOf([&] { trigger("MNUDE"); });
         },
         false, true},
    };
    for (const State& state : states) {
        SCOPED_TRACE(state.what);
        state.reach();
        ASSERT_TRUE(focusBackIn("Text1"));
        for (const MenuItem& item : menuItems) {
            SCOPED_TRACE(item.name);
            const bool refused = item.needsDraw ? !state.drawn : !state.fileChosen;
            const Shown shown = shownBy(item);
            if (refused) {
                // What is missing: the file, or with one chosen the draw.
                EXPECT_EQ(shown.message.text, state.fileChosen ? QStringLiteral("描画がまだ実行されていません")
                                                               : QStringLiteral("データファイルが開かれていません"));
                EXPECT_EQ(shown.message.title, QStringLiteral("エラーメッセージ"));
                EXPECT_EQ(shown.message.icon, QMessageBox::Warning);
            } else {
                EXPECT_EQ(shown.windowClass, QString::fromLatin1(item.windowClass));
            }
            EXPECT_TRUE(focusBackIn("Text1"));
        }
    }
}

// Every named control lies whole inside its container and inside the window.
void ExpectNothingClipped(QWidget* shown)
{
    for (QWidget* control : shown->findChildren<QWidget*>()) {
        if (control->objectName().isEmpty() || control->isWindow() || control->isHidden())
            continue;
        const std::string name = control->objectName().toStdString();
        EXPECT_TRUE(control->parentWidget()->rect().contains(control->geometry())) << name;
        EXPECT_TRUE(shown->rect().contains(QRect(control->mapTo(shown, QPoint(0, 0)), control->size()))) << name;
    }
}

// The window an item shows: the modal one as it comes, or the one it brings up beside the main window.
template <typename Check> void OnWindowOf(QWidget* main, const MenuItem& item, const std::function<void()>& choose,
                                          Check check)
{
    if (item.modal) {
        WhenModalShows([&](QWidget* modal) { check(modal); });
        choose();
        return;
    }
    choose();
    QWidget* beside = ShownBeside(main, item.windowClass);
    ASSERT_NE(beside, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(beside));
    check(beside);
}

TEST_F(AnalysisMenuTest, EveryWindowIsInTheProgramsLookClosesOnEscAndGivesTheFocusBack)
{
    drawSample(takao);
    for (const MenuItem& item : menuItems) {
        SCOPED_TRACE(item.name);
        QString shownClass;
        bool stayedOpen = true;
        OnWindowOf(window.get(), item, [&] { choose(item); }, [&](QWidget* shown) {
            shownClass = QString::fromLatin1(shown->metaObject()->className());
            EXPECT_EQ(shown->isModal(), item.modal) << "書き出し asks; the analyses stay beside the picture";
            if (!item.modal) {
                EXPECT_EQ(shown->windowType(), Qt::Tool);
            }
            EXPECT_EQ(shown->parentWidget(), window.get());
            EXPECT_EQ(shown->minimumSize(), shown->maximumSize()) << "a fixed size";
            ExpectNothingClipped(shown);
            if (!qobject_cast<frmFX*>(shown)) {  // the file dialog keeps the system's look, as its siblings do
                EXPECT_EQ(shown->font(), window->font()) << "the main window's font";
                EXPECT_EQ(shown->palette().color(QPalette::Window), QColor(192, 192, 192));
            }
            // As a user meets it: active, with the focus in one of its controls.
            ASSERT_TRUE(QTest::qWaitFor([&] {
                return shown->isActiveWindow() && QApplication::focusWidget()
                    && QApplication::focusWidget()->window() == shown;
            }));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            stayedOpen = shown->isVisible();
            if (stayedOpen)
                shown->close();
        });
        EXPECT_EQ(shownClass, QString::fromLatin1(item.windowClass));
        EXPECT_FALSE(stayedOpen) << "Esc closes it";
        EXPECT_TRUE(focusBackIn("Text1"));
    }
}

TEST_F(AnalysisMenuTest, TheWindowsBesideThePictureLetTheUserZoomInspectAndRedrawAndFollowEachDraw)
{
    drawSample(takao);
    auto* visibility = shownAfter<VisibilityWindow>("MNUKV");
    ASSERT_NE(visibility, nullptr);
    auto* alignment = shownAfter<AlignmentWindow>("MNUKS");
    ASSERT_NE(alignment, nullptr);
    auto* check = shownAfter<DataCheckWindow>("MNUKC");
    ASSERT_NE(check, nullptr);
    auto* points = Find<AnalysisList>(visibility, "lstPoints");
    ASSERT_GT(points->shownRows(), 0);

    // The zoom buttons answer with the windows up, and the draw they make reaches the windows.
    const QImage before = picture();
    QTest::mouseClick(button("Command8"), Qt::LeftButton);
    EXPECT_NE(picture(), before) << "zoomed";
    for (QWidget* beside : std::initializer_list<QWidget*>{visibility, alignment, check})
        EXPECT_TRUE(beside->isVisible()) << beside->metaObject()->className();

    // A right-click is still heard: the results window, or the request to try again, comes over the main one.
    bool answered = false;
    WhenModalShows([&](QWidget* modal) {
        answered = true;
        modal->close();
    });
    clickPicture(Qt::RightButton, 3000, 1500);
    CancelPendingAnswers();
    EXPECT_TRUE(answered);

    // A redraw after an edit of the viewpoint and of the file: the verdicts, the targets and the check follow it.
    ASSERT_EQ(Find<AnalysisList>(check, "lstFindings")->shownRows(), 0) << "the sample has no faults";
    {
        QFile data(files.path(takao));
        ASSERT_TRUE(data.open(QIODevice::Append));
        data.write("bad 35.2000 139.1000 x &500\r\n");  // an elevation that is no number
    }
    field("Text3")->setText(QStringLiteral("3000"));
    trigger("MNUDE");
    EXPECT_GT(Find<AnalysisList>(check, "lstFindings")->shownRows(), 0) << "the file checked again";
    EXPECT_TRUE(visibility->isVisible());
    EXPECT_TRUE(Find<QLabel>(visibility, "lblSensitivity")->text().contains(QStringLiteral("標高 3000 m")));
    EXPECT_TRUE(Find<QLabel>(alignment, "lblStatus")->text().startsWith(QStringLiteral("描画し直しました")));

    // A draw that stops empties the lists, and says why.
    field("Text3")->setText(QString());
    messageOf([&] { trigger("MNUDE"); });
    EXPECT_EQ(points->shownRows(), 0);
    EXPECT_EQ(Find<QLabel>(visibility, "lblSummary")->text(), QStringLiteral("描画が止まったため、判定する点がありません"));
}

TEST_F(AnalysisMenuTest, ChoosingAnItemAgainRaisesItsOneWindowAndTheMainWindowTakesThemAllAlong)
{
    drawSample(takao);
    const struct {
        const char* item;
        const char* windowClass;
    } analyses[] = {{"MNUKV", "VisibilityWindow"}, {"MNUKS", "AlignmentWindow"}, {"MNUKC", "DataCheckWindow"}};
    QList<QWidget*> shown;
    for (const auto& a : analyses) {
        SCOPED_TRACE(a.item);
        trigger(a.item);
        QWidget* first = ShownBeside(window.get(), a.windowClass);
        ASSERT_NE(first, nullptr);
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        trigger(a.item);
        EXPECT_EQ(ShownBeside(window.get(), a.windowClass), first) << "the same window";
        int windows = 0;
        for (QWidget* child : window->findChildren<QWidget*>())
            windows += child->isWindow() && qstrcmp(child->metaObject()->className(), a.windowClass) == 0;
        EXPECT_EQ(windows, 1) << "one of each";
        EXPECT_TRUE(QTest::qWaitForWindowActive(first)) << "raised and active";
        shown << first;
    }
    window->close();
    for (QWidget* w : shown)
        EXPECT_FALSE(w->isVisible()) << w->metaObject()->className() << " goes with the main window";
}

}  // namespace
