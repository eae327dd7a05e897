// A seeded storm of key presses, clicks and menu commands over every window
// of the program, each modal window answered: nothing may crash or hang, and
// the program must still draw afterwards.

#include "MainWindowTesting.h"

#include "QStringPrinter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

namespace {

constexpr unsigned stormSeed = 20240611;
constexpr int stormEvents = 5000;

const char* const samples[] = {"takao-fuji.kzd", "daibosatsu-fuji.kzd"};

// Keys a user presses: digits and letters for the fields, the keys that move
// the focus or end a window, and the access keys of every menu and button.
struct StormKey {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};
const StormKey stormKeys[] = {
    {Qt::Key_0, {}},
    {Qt::Key_1, {}},
    {Qt::Key_3, {}},
    {Qt::Key_5, {}},
    {Qt::Key_9, {}},
    {Qt::Key_Period, {}},
    {Qt::Key_Minus, {}},
    {Qt::Key_E, {}},
    {Qt::Key_A, {}},
    {Qt::Key_Space, {}},
    {Qt::Key_Backspace, {}},
    {Qt::Key_Delete, {}},
    {Qt::Key_Return, {}},
    {Qt::Key_Enter, {}},
    {Qt::Key_Escape, {}},
    {Qt::Key_Tab, {}},
    {Qt::Key_Backtab, {}},
    {Qt::Key_Left, {}},
    {Qt::Key_Down, {}},
    {Qt::Key_Up, {}},
    {Qt::Key_F, Qt::AltModifier},
    {Qt::Key_D, Qt::AltModifier},
    {Qt::Key_G, Qt::AltModifier},
    {Qt::Key_P, Qt::AltModifier},
    {Qt::Key_M, Qt::AltModifier},
    {Qt::Key_N, Qt::AltModifier},
    {Qt::Key_R, Qt::AltModifier},
    {Qt::Key_E, Qt::AltModifier},
    {Qt::Key_O, {}},
    {Qt::Key_S, {}},
    {Qt::Key_X, {}},
    {Qt::Key_C, {}},
    {Qt::Key_M, {}},
    {Qt::Key_A, Qt::ControlModifier},
    {Qt::Key_C, Qt::ControlModifier},
    {Qt::Key_V, Qt::ControlModifier},
    {Qt::Key_Z, Qt::ControlModifier},
};

// Whether a button shows itself pressed between the storm's events: only a click
// on its way is (an access key's, which comes on a timer), since every press the
// storm sends is released at once.
bool ClickOnItsWay()
{
    const QWidgetList widgets = QApplication::allWidgets();
    return std::any_of(widgets.begin(), widgets.end(), [](QWidget* w) {
        const auto* button = qobject_cast<QAbstractButton*>(w);
        return button && button->isDown();
    });
}

class EventStormTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        for (const char* sample : samples)
            QFile::copy(QStringLiteral(KZPANO_SAMPLES_DIR "/") + QString::fromLatin1(sample),
                        files.path(QString::fromLatin1(sample)));
    }

    // Runs the storm to its end inside the application's event loop, so that
    // it goes on inside every modal window's own loop.
    void runStorm()
    {
        QTimer::singleShot(0, qApp, [this] { tick(); });
        while (!finished) {
            QApplication::exec();  // the exit command ends it: the program is started again
            if (!finished) {
                ++exits;
                window->show();
            }
        }
        // What the last events left on their way plays out now, and any window it brings up is
        // closed as the storm would, from inside that window's own loop.
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [this] { closeTopWindow(); });
        closer.start(1);
        do
            QTest::qWait(1);
        while (ClickOnItsWay() || topWindow() != window.get());
        closer.stop();
    }

    std::mt19937 random{stormSeed};
    int sent = 0;
    int exits = 0;
    bool finished = false;
    std::set<QString> windowsVisited;

private:
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }
    bool chance(int percent) { return below(100) < percent; }

    void tick()
    {
        // Inside an event sent by the tick in progress at this loop level, not a new loop: later.
        const int level = QThread::currentThread()->loopLevel();
        if (tickLevel >= level) {
            QTimer::singleShot(0, qApp, [this] { tick(); });
            return;
        }
        // A button pressed by its access key clicks a moment later, on a timer: the storm waits for
        // that click, so that the same seed takes the same path however busy the machine is.
        if (ClickOnItsWay()) {
            QTimer::singleShot(1, qApp, [this] { tick(); });
            return;
        }
        const int outerLevel = tickLevel;
        tickLevel = level;
        if (sent < stormEvents) {
            // Scheduled first: if this event opens a modal window, the storm goes on inside it.
            QTimer::singleShot(0, qApp, [this] { tick(); });
            ++sent;
            oneEvent();
        } else if (closeTopWindow()) {
            QTimer::singleShot(0, qApp, [this] { tick(); });
        } else {
            finished = true;
            QCoreApplication::exit(0);  // not quit(), which would close the windows
        }
        tickLevel = outerLevel;
    }

    QWidget* topWindow() const
    {
        if (QWidget* popup = QApplication::activePopupWidget())
            return popup;
        if (QWidget* modal = QApplication::activeModalWidget())
            return modal;
        return window.get();
    }

    void oneEvent()
    {
        QWidget* top = topWindow();
        const QString kind = QString::fromLatin1(top->metaObject()->className());
        windowsVisited.insert(kind);
        if (kind == QStringLiteral("frmFO") || kind == QStringLiteral("frmFA")) {
            answerFileDialog(top);
            return;
        }
        if (top != window.get() && !qobject_cast<QMenu*>(top) && chance(4)) {
            top->close();  // the window's own close command
            return;
        }
        if (top == window.get() && chance(8)) {
            menuCommand();
            return;
        }
        const int which = below(10);
        if (which < 5)
            press(top);
        else if (which < 8)
            click(top, chance(70) ? Qt::LeftButton : Qt::MiddleButton);
        else
            click(top, Qt::RightButton);
    }

    void press(QWidget* top)
    {
        const StormKey& key = stormKeys[below(int(std::size(stormKeys)))];
        QWidget* focus = QApplication::focusWidget();
        QPointer<QWidget> receiver = focus && focus->window() == top ? focus : top;
        QTest::keyPress(receiver, key.key, key.modifiers);
        if (receiver)
            QTest::keyRelease(receiver, key.key, key.modifiers);
    }

    void click(QWidget* top, Qt::MouseButton button)
    {
        // Right-clicks go mostly to the picture, where the drawn points are.
        QWidget* area = top;
        if (top == window.get() && button == Qt::RightButton && chance(80))
            area = control<QWidget>("Picture1");
        const QPoint at(below(std::max(1, area->width())), below(std::max(1, area->height())));
        QWidget* child = area->childAt(at);
        QPointer<QWidget> receiver = child ? child : area;
        const QPoint local = receiver->mapFrom(area, at);
        QTest::mousePress(receiver, button, {}, local);
        if (receiver)
            QTest::mouseRelease(receiver, button, {}, local);
    }

    void menuCommand()
    {
        // Every command but the exit, which the keys reach through the file menu now and then.
        const char* items[] = {"MNUFO", "MNUDE", "MNUFA", "MNUFX", "MNUAA"};
        trigger(items[below(int(std::size(items)))]);
    }

    // The file dialogs get only answers that stay in the temporary folder:
    // a folder or drive changed at random could send a saved picture anywhere.
    void answerFileDialog(QWidget* dialog)
    {
        auto* name = Find<QLineEdit>(dialog, "txtFileName");
        const bool opening = qstrcmp(dialog->metaObject()->className(), "frmFO") == 0;
        const int choice = below(10);
        if (choice < 3) {
            QTest::mouseClick(Find<QPushButton>(dialog, "cmdCancel"), Qt::LeftButton);
        } else if (choice < 4) {
            QTest::keyClick(name, Qt::Key_Escape);
        } else if (choice < 5) {
            dialog->close();
        } else {
            const char* opened[] = {"takao-fuji.kzd", "daibosatsu-fuji.kzd", "takao-fuji.kzd", "nofile.kzd"};
            const char* saved[] = {"storm.bmp", "storm.bmp", "storm2.bmp", "storm.txt"};
            name->setText(QString::fromLatin1(opening ? opened[below(4)] : saved[below(4)]));
            if (chance(50))
                QTest::keyClick(name, Qt::Key_Return);
            else
                QTest::mouseClick(Find<QPushButton>(dialog, "cmdOK"), Qt::LeftButton);
        }
    }

    // After the storm: closes what is still open, one window per tick; false once none is.
    bool closeTopWindow()
    {
        QWidget* top = topWindow();
        if (top == window.get())
            return false;
        if (auto* box = qobject_cast<QMessageBox*>(top))
            box->reject();
        else if (top->findChild<QPushButton*>(QStringLiteral("cmdCancel")))
            Find<QPushButton>(top, "cmdCancel")->click();
        else
            top->close();
        return true;
    }

    int tickLevel = -1;  // the loop level of the tick in progress; -1 for none
};

TEST_F(EventStormTest, ASeededStormOverEveryWindowNeitherCrashesNorHangsAndTheProgramStillDraws)
{
    runStorm();
    EXPECT_EQ(sent, stormEvents);
    // The storm must have reached every kind of window to mean something.
    for (const char* kind : {"Form1", "Form2", "Form3", "frmFO", "frmFA", "QMessageBox", "QMenu"})
        EXPECT_EQ(windowsVisited.count(QString::fromLatin1(kind)), 1u) << kind << " never met";

    // Afterwards the program works as on its first day.
    ASSERT_TRUE(window->isVisible());
    open(QString::fromLatin1(samples[0]));
    ASSERT_TRUE(focusBackIn("Text1"));
    WhenModalShows([](QWidget* options) {
        Find<QPushButton>(options, "Command1")->click();
        Find<QPushButton>(options, "Command2")->click();
        Find<QPushButton>(options, "Command3")->click();
    });
    trigger("MNUAA");
    trigger("MNUDE");
    EXPECT_FALSE(AllBackground(picture())) << "drawn after the storm";
    RecordProperty("exits", exits);
}

}  // namespace
