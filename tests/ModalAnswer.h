#pragma once
// Answers the modal window a command is about to show, the way a user would.

#include <QMessageBox>
#include <QString>

#include <functional>

class QWidget;

/// Once the next modal window is up, calls `answer` with it (it must close or hide it).
/// Returns at once; the command that shows the window runs afterwards.
void WhenModalShows(std::function<void(QWidget* modal)> answer);
/// As WhenModalShows, for the first modal window other than `passOver`.
void WhenModalShowsOver(QWidget* passOver, std::function<void(QWidget* modal)> answer);

/// Forgets every answer not yet given (called after each test).
void CancelPendingAnswers();

/// A message box as the user saw it.
struct SeenMessage {
    QString title;
    QString text;
    bool shown = false;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString defaultButton;
};

/// How the user answers a message box.
using MessageAnswer = std::function<void(QMessageBox* box)>;

/// Clicks the button whose text is `buttonText`; rejects the box when it has none.
MessageAnswer Click(const QString& buttonText);

/// The next modal message box: remembers what it showed, then answers it.
/// The modal window that is up when this is called (a dialog the message
/// will stand over) is passed over; any other window that is no message box
/// is closed, so a wrong window fails the test instead of hanging it.
void AnswerNextMessage(SeenMessage& seen, const MessageAnswer& answer);

/// As above, clicking the button whose text is `buttonText` (OK by default).
void AnswerNextMessage(SeenMessage& seen, const QString& buttonText = QStringLiteral("OK"));
