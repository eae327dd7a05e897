// The menu 解析(&A): what each item needs before it opens, and how its window
// opens and closes.

#include "AnalysisTesting.h"

#include "QStringPrinter.h"
#include "analysis/AlignmentWindow.h"
#include "analysis/DataCheckWindow.h"
#include "analysis/VisibilityWindow.h"
#include "dialogs/frmFX.h"

#include <QApplication>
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
};

const MenuItem menuItems[] = {
    {"MNUKV", Qt::Key_V, "VisibilityWindow", true},
    {"MNUKS", Qt::Key_S, "AlignmentWindow", true},
    {"MNUKC", Qt::Key_C, "DataCheckWindow", false},
    {"MNUKX", Qt::Key_X, "frmFX", true},
};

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
        WhenModalShows([&](QWidget* modal) {
            shown.windowClass = QString::fromLatin1(modal->metaObject()->className());
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                shown.message = {box->windowTitle(), box->text(), true, box->icon(), {}};
                box->accept();
            } else {
                QTest::keyClick(modal, Qt::Key_Escape);
            }
        });
        choose(item);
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
                EXPECT_EQ(shown.message.text, QStringLiteral("データファイルが開かれていません"));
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

TEST_F(AnalysisMenuTest, EveryWindowIsModalInTheProgramsLookClosesOnEscAndGivesTheFocusBack)
{
    drawSample(takao);
    for (const MenuItem& item : menuItems) {
        SCOPED_TRACE(item.name);
        QString shownClass;
        bool stayedOpen = true;
        WhenModalShows([&](QWidget* modal) {
            shownClass = QString::fromLatin1(modal->metaObject()->className());
            EXPECT_TRUE(modal->isModal());
            EXPECT_EQ(modal->parentWidget(), window.get());
            EXPECT_EQ(modal->minimumSize(), modal->maximumSize()) << "a fixed size";
            ExpectNothingClipped(modal);
            if (!qobject_cast<frmFX*>(modal)) {  // the file dialog keeps the system's look, as its siblings do
                EXPECT_EQ(modal->font(), window->font()) << "the main window's font";
                EXPECT_EQ(modal->palette().color(QPalette::Window), QColor(192, 192, 192));
            }
            // As a user meets it: active, with the focus in one of its controls.
            ASSERT_TRUE(QTest::qWaitFor([&] {
                return modal->isActiveWindow() && QApplication::focusWidget()
                    && QApplication::focusWidget()->window() == modal;
            }));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            stayedOpen = modal->isVisible();
            if (stayedOpen)
                modal->close();
        });
        choose(item);
        EXPECT_EQ(shownClass, QString::fromLatin1(item.windowClass));
        EXPECT_FALSE(stayedOpen) << "Esc closes it";
        EXPECT_TRUE(focusBackIn("Text1"));
    }
}

}  // namespace
