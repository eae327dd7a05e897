/*
 * Builds modal message boxes with captions of their own and turns the button pressed into a plain
 * answer. The three notices share ShowWithOk and differ in icon and title, while the two questions
 * each build their own box. Every box sets which button Enter and Esc press, and blocks in exec
 * until it is closed.
 */
#include "ui/MessageBoxes.h"

#include "text/Messages.h"

#include <QMessageBox>
#include <QPushButton>

namespace {

QString OkText() { return QStringLiteral("OK"); }

void ShowWithOk(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text)
{
    QMessageBox box(icon, title, text, QMessageBox::NoButton, parent);
    QPushButton* ok = box.addButton(OkText(), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    // Esc and the window's close button count as pressing OK.
    box.setEscapeButton(ok);
    box.exec();
}

}  // namespace

void ShowRefusal(QWidget* parent, const QString& text)
{
    ShowWithOk(parent, QMessageBox::Warning, Messages::refusedInputTitle(), text);
}

void ShowFailure(QWidget* parent, const QString& text)
{
    ShowWithOk(parent, QMessageBox::Warning, Messages::failedOperationTitle(), text);
}

void ShowPlain(QWidget* parent, const QString& title, const QString& text)
{
    ShowWithOk(parent, QMessageBox::NoIcon, title, text);
}

ReplaceAnswer AskYesNoCancel(QWidget* parent, const QString& title, const QString& text)
{
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::NoButton, parent);
    QPushButton* yes = box.addButton(QStringLiteral("はい(&Y)"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("いいえ(&N)"), QMessageBox::NoRole);
    QPushButton* cancel = box.addButton(QStringLiteral("キャンセル"), QMessageBox::RejectRole);
    // Enter pressed without looking cancels, so nothing is replaced by accident.
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    // For buttons added by caption exec's result is not a standard button code, so the clicked
    // button itself is compared.
    if (box.clickedButton() == yes)
        return ReplaceAnswer::Yes;
    if (box.clickedButton() == no)
        return ReplaceAnswer::No;
    // Whatever is neither yes nor no counts as a cancel.
    return ReplaceAnswer::Cancel;
}

bool AskRetry(QWidget* parent, const QString& title, const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::NoButton, parent);
    QPushButton* retry = box.addButton(QStringLiteral("再試行(&R)"), QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(QStringLiteral("キャンセル"), QMessageBox::RejectRole);
    // Here Enter tries again, and only Esc or the other button gives up.
    box.setDefaultButton(retry);
    box.setEscapeButton(cancel);
    box.exec();
    return box.clickedButton() == retry;
}
