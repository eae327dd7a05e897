#include "ModalAnswer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <memory>

namespace {

constexpr int pollInterval_ms = 10;
constexpr int giveUpAfter_polls = 500;  // five seconds: a window that never comes fails the test, not hangs it

void Poll(std::shared_ptr<std::function<void(QWidget*)>> answer, int pollsLeft)
{
    QTimer::singleShot(pollInterval_ms, [answer, pollsLeft] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible()) {
            (*answer)(modal);
            return;
        }
        if (pollsLeft > 0)
            Poll(answer, pollsLeft - 1);
    });
}

} // namespace

void WhenModalShows(std::function<void(QWidget* modal)> answer)
{
    Poll(std::make_shared<std::function<void(QWidget*)>>(std::move(answer)), giveUpAfter_polls);
}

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
