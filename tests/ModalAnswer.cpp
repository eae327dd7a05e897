#include "ModalAnswer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <memory>

namespace {

constexpr int pollInterval_ms = 10;
constexpr int giveUpAfter_polls = 500;  // five seconds: a window that never comes fails the test, not hangs it

// Answers still waiting when a test ends must not answer the next test's windows.
int generation = 0;

// Waits for a modal window other than `passOver`.
void Poll(const std::shared_ptr<std::function<void(QWidget*)>>& answer, const QPointer<QWidget>& passOver,
          int pollsLeft, int ofGeneration)
{
    QTimer::singleShot(pollInterval_ms, [answer, passOver, pollsLeft, ofGeneration] {
        if (ofGeneration != generation)
            return;
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible() && modal != passOver) {
            (*answer)(modal);
            return;
        }
        if (pollsLeft > 0)
            Poll(answer, passOver, pollsLeft - 1, ofGeneration);
    });
}

}  // namespace

void WhenModalShowsOver(QWidget* passOver, std::function<void(QWidget*)> answer)
{
    Poll(std::make_shared<std::function<void(QWidget*)>>(std::move(answer)), passOver, giveUpAfter_polls, generation);
}

void WhenModalShows(std::function<void(QWidget* modal)> answer) { WhenModalShowsOver(nullptr, std::move(answer)); }

void CancelPendingAnswers() { ++generation; }

MessageAnswer Click(const QString& buttonText)
{
    return [buttonText](QMessageBox* box) {
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == buttonText) {
                button->click();
                return;
            }
        }
        box->reject();
    };
}

void AnswerNextMessage(SeenMessage& seen, const MessageAnswer& answer)
{
    WhenModalShowsOver(QApplication::activeModalWidget(), [&seen, answer](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box) {
            modal->close();
            return;
        }
        seen = {box->windowTitle(), box->text(), true, box->icon(),
                box->defaultButton() ? box->defaultButton()->text() : QString()};
        answer(box);
    });
}

void AnswerNextMessage(SeenMessage& seen, const QString& buttonText) { AnswerNextMessage(seen, Click(buttonText)); }
