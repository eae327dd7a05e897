#include "ModalAnswer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <memory>

namespace {

constexpr int pollInterval_ms = 10;
constexpr int giveUpAfter_polls = 500;  // five seconds: a window that never comes fails the test, not hangs it

// Answers still waiting when a test ends must not answer the next test's windows.
int generation = 0;

void Poll(std::shared_ptr<std::function<void(QWidget*)>> answer, int pollsLeft, int ofGeneration)
{
    QTimer::singleShot(pollInterval_ms, [answer, pollsLeft, ofGeneration] {
        if (ofGeneration != generation)
            return;
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible()) {
            (*answer)(modal);
            return;
        }
        if (pollsLeft > 0)
            Poll(answer, pollsLeft - 1, ofGeneration);
    });
}

}  // namespace

void WhenModalShows(std::function<void(QWidget* modal)> answer)
{
    Poll(std::make_shared<std::function<void(QWidget*)>>(std::move(answer)), giveUpAfter_polls, generation);
}

void CancelPendingAnswers() { ++generation; }

void AnswerNextMessage(SeenMessage& seen, const QString& buttonText)
{
    WhenModalShows([&seen, buttonText](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box) {
            modal->close();
            return;
        }
        seen = {box->windowTitle(), box->text(), true};
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == buttonText) {
                button->click();
                return;
            }
        }
        box->reject();
    });
}
