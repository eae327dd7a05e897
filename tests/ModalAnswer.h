#pragma once
// Answers the modal window a command is about to show, the way a user would.

#include <QString>

#include <functional>

class QWidget;

/// Once the next modal window is up, calls `answer` with it (it must close or hide it).
/// Returns at once; the command that shows the window runs afterwards.
void WhenModalShows(std::function<void(QWidget* modal)> answer);

/// Forgets every answer not yet given (called after each test).
void CancelPendingAnswers();

/// The next modal message box: remembers its title and text, then clicks the
/// button whose text is `buttonText` (OK by default).
struct SeenMessage {
    QString title;
    QString text;
    bool shown = false;
};
void AnswerNextMessage(SeenMessage& seen, const QString& buttonText = QStringLiteral("OK"));
