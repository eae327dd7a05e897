#pragma once
// What the tests of the file dialogs share: answering their message boxes,
// reading their lists, and a fixture that owns the dialogs in a folder of their own.

#include "ModalAnswer.h"
#include "TestFiles.h"
#include "data/ProgramState.h"

#include <QList>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

class FileDialog;
class QListWidget;

/// A message box as the user saw it.
struct Message {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString defaultButton;
    bool shown = false;
};

/// How the user answers a message box.
using Press = std::function<void(QMessageBox*)>;

/// Clicks the button whose text is `buttonText`; without one, rejects the box.
Press Click(const QString& buttonText);

/// The next message box: what it shows, filled in once `press` has answered it.
/// The dialog itself is modal too: only a message box counts.
std::shared_ptr<Message> AnswerMessage(Press press, std::shared_ptr<Message> seen = std::make_shared<Message>(),
                                       int pollsLeft = 300);

/// The next message box, answered with its OK button.
std::shared_ptr<Message> AnswerWithOk();

/// Answers the message boxes a command shows one after the other, with the
/// buttons in turn. The dialog itself is modal too: only message boxes count.
void AnswerMessages(std::shared_ptr<QList<SeenMessage>> seen, QStringList buttons, int pollsLeft = 300);

/// The texts of a list's items, top to bottom.
QStringList Texts(const QListWidget* list);

/// Runs in a temporary folder made the program's current directory, with an
/// owner window up, and puts the directory back afterwards.
class DialogTest : public ::testing::Test {
protected:
    /// `startFolder`: where in the temporary folder the program starts; empty for the folder itself.
    explicit DialogTest(QString startFolder = QString());

    void SetUp() override;
    void TearDown() override;

    // Shows the dialog modally and lets `user` work in it. Whatever `user`
    // leaves open is hidden afterwards (not closed: that would cancel), so a
    // dialog that fails to hide fails the test instead of hanging it; says
    // whether it had hidden by itself.
    bool showModalFor(FileDialog& dialog, std::function<void()> user);

    /// Types `name` and presses Enter in the name field; `press` answers the message it brings, if any.
    Message okWith(FileDialog& dialog, const QString& name, Press press = Click(QStringLiteral("OK")));

    /// Waits for the dialog to be active again with the focus in its name field.
    bool focusBackInName(FileDialog& dialog);

    QString previousDirectory;
    TestFiles files;
    QString root;       ///< the temporary folder
    QString directory;  ///< the program's current directory, where the dialog starts
    QWidget owner;      // stands for the main window
    ProgramState state;

private:
    QString startFolder_;
};
