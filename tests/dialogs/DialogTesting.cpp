#include "dialogs/DialogTesting.h"

#include "dialogs/FileDialog.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {

// Passes over the modal windows that are no message box, such as the dialog itself.
void WhenMessageShows(std::function<void(QMessageBox*)> answer, int pollsLeft)
{
    WhenModalShows([=](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box) {
            if (pollsLeft > 0)
                WhenMessageShows(answer, pollsLeft - 1);
            return;
        }
        answer(box);
    });
}

}  // namespace

Press Click(const QString& buttonText)
{
    return [buttonText](QMessageBox* box) {
        for (QAbstractButton* button : box->buttons())
            if (button->text() == buttonText) {
                button->click();
                return;
            }
        box->reject();
    };
}

std::shared_ptr<Message> AnswerMessage(Press press, std::shared_ptr<Message> seen, int pollsLeft)
{
    WhenMessageShows(
        [=](QMessageBox* box) {
            *seen = {box->windowTitle(), box->text(), box->icon(),
                     box->defaultButton() ? box->defaultButton()->text() : QString(), true};
            press(box);
        },
        pollsLeft);
    return seen;
}

std::shared_ptr<Message> AnswerWithOk() { return AnswerMessage(Click(QStringLiteral("OK"))); }

void AnswerMessages(std::shared_ptr<QList<SeenMessage>> seen, QStringList buttons, int pollsLeft)
{
    WhenMessageShows(
        [=](QMessageBox* box) mutable {
            seen->push_back({box->windowTitle(), box->text(), true});
            const QString button = buttons.takeFirst();
            // Waiting for the next box before this one closes, as the command may show it at once.
            if (!buttons.isEmpty())
                AnswerMessages(seen, buttons);
            Click(button)(box);
        },
        pollsLeft);
}

QStringList Texts(const QListWidget* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

DialogTest::DialogTest(QString startFolder)
    : startFolder_(std::move(startFolder))
{
}

void DialogTest::SetUp()
{
    previousDirectory = QDir::currentPath();
    root = QDir(QFileInfo(files.path(QStringLiteral("x"))).absolutePath()).canonicalPath();
    directory = startFolder_.isEmpty() ? root : root + u'/' + startFolder_;
    ASSERT_TRUE(QDir().mkpath(directory));
    ASSERT_TRUE(QDir::setCurrent(directory));
    owner.resize(400, 300);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&owner));
}

void DialogTest::TearDown() { QDir::setCurrent(previousDirectory); }

bool DialogTest::showModalFor(FileDialog& dialog, std::function<void()> user)
{
    bool hidden = false;
    WhenModalShows([&](QWidget* modal) {
        EXPECT_EQ(modal, &dialog);
        EXPECT_TRUE(QTest::qWaitForWindowActive(modal));
        user();
        hidden = !modal->isVisible();
        if (!hidden)
            modal->hide();
    });
    dialog.showModal();
    owner.activateWindow();  // as the main window takes the activation back
    return hidden;
}

Message DialogTest::okWith(FileDialog& dialog, const QString& name, Press press)
{
    dialog.txtFileName->setText(name);
    const std::shared_ptr<Message> seen = AnswerMessage(std::move(press));
    QTest::keyClick(dialog.txtFileName, Qt::Key_Return);
    if (!seen->shown)
        CancelPendingAnswers();  // no message came: the answer must not take a later one
    return *seen;
}

bool DialogTest::focusBackInName(FileDialog& dialog)
{
    return QTest::qWaitFor([&] { return dialog.isActiveWindow() && dialog.txtFileName->hasFocus(); });
}
