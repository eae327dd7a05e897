#pragma once
// The main window as a user meets it: shown in a temporary folder that is the
// program's current directory, with its commands run through its own dialogs.

#include "FindControl.h"
#include "ModalAnswer.h"
#include "TestFiles.h"
#include "app/Form1.h"
#include "ui/PictureBox.h"

#include <QAction>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The file dialogs start in the program's current directory.
        previousDirectory = QDir::currentPath();
        QDir::setCurrent(files.path(QString()));
        window = std::make_unique<Form1>();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    void TearDown() override
    {
        window.reset();
        QDir::setCurrent(previousDirectory);
    }

    template <typename Control> Control* control(const char* name) const { return Find<Control>(window.get(), name); }
    QLineEdit* field(const char* name) const { return control<QLineEdit>(name); }
    QPushButton* button(const char* name) const { return control<QPushButton>(name); }
    void trigger(const char* menuItem) const { control<QAction>(menuItem)->trigger(); }
    const QImage& picture() const { return control<PictureBox>("Picture1")->image(); }

    // Runs the open command, typing `name` into its dialog and pressing OK (Cancel for an empty name).
    void open(const QString& name)
    {
        WhenModalShows([name](QWidget* modal) {
            if (name.isEmpty()) {
                Find<QPushButton>(modal, "cmdCancel")->click();
                return;
            }
            Find<QLineEdit>(modal, "txtFileName")->setText(name);
            Find<QPushButton>(modal, "cmdOK")->click();
        });
        trigger("MNUFO");
    }

    // What choosing a model said: in its dialog (the dialog is then cancelled), and after it.
    struct TerrainChoiceMessages {
        SeenMessage inDialog;
        SeenMessage after;
    };

    // Runs 地形データ, typing `name` into its dialog and pressing OK.
    TerrainChoiceMessages chooseTerrain(const QString& name)
    {
        TerrainChoiceMessages seen;
        WhenModalShows([&seen, name](QWidget* modal) {
            Find<QLineEdit>(modal, "txtFileName")->setText(name);
            AnswerNextMessage(seen.inDialog);
            Find<QPushButton>(modal, "cmdOK")->click();
            if (modal->isVisible()) {
                Find<QPushButton>(modal, "cmdCancel")->click();
                return;
            }
            CancelPendingAnswers();
            AnswerNextMessage(seen.after);  // what the window says once the dialog has gone
        });
        trigger("MNUKT");
        if (!seen.after.shown)
            CancelPendingAnswers();  // no message came: the answer must not take a later window
        return seen;
    }

    // Writes `lines` as a data file and opens it: its viewpoint lands in the fields.
    QString openData(const QString& name, const QStringList& lines)
    {
        QString path = files.writeKzd(name, lines);
        open(name);
        return path;
    }

    // Runs the save command with `name`; `replaceAnswer` answers the replace question when one comes.
    void save(const QString& name, SeenMessage* replaceQuestion = nullptr,
              const QString& replaceAnswer = QStringLiteral("はい(&Y)"))
    {
        WhenModalShows([name, replaceQuestion, replaceAnswer](QWidget* modal) {
            Find<QLineEdit>(modal, "txtFileName")->setText(name);
            if (replaceQuestion)
                AnswerNextMessage(*replaceQuestion, replaceAnswer);
            Find<QPushButton>(modal, "cmdOK")->click();
        });
        trigger("MNUFA");
    }

    // Runs a command that shows one message, answers it, and says what it showed.
    template <typename Command> SeenMessage messageOf(Command command)
    {
        SeenMessage seen;
        AnswerNextMessage(seen);
        command();
        return seen;
    }

    // Once a modal window has gone, the main window is active again and the focus is back in `name`.
    bool focusBackIn(const char* name)
    {
        QWidget* wanted = control<QWidget>(name);
        return QTest::qWaitFor([&] { return window->isActiveWindow() && wanted->hasFocus(); });
    }

    static int Pixels(double twips) { return int(std::lround(twips / 15.0)); }

    // The pixel of the picture that a plot position falls on.
    QColor pixelAt(int x_twips, int y_twips) const { return picture().pixelColor(Pixels(x_twips), Pixels(y_twips)); }

    // A mouse click in the picture at a plot position (the picture's border is one pixel).
    void clickPicture(Qt::MouseButton mouseButton, int x_twips, int y_twips)
    {
        QTest::mouseClick(control<PictureBox>("Picture1"), mouseButton, {},
                          QPoint(Pixels(x_twips) + 1, Pixels(y_twips) + 1));
    }

    QString previousDirectory;
    TestFiles files;
    std::unique_ptr<Form1> window;
};

inline const QColor backgroundColour(255, 255, 224);

inline bool AllBackground(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) != backgroundColour)
                return false;
    return true;
}
