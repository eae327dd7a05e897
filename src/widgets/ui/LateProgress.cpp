#include "ui/LateProgress.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>

namespace {

// A task that has taken this long gets its dialog; a shorter one runs untouched.
qint64 longTask_ms = 500;
constexpr int progressSteps = 1000;
// How often the user-interface thread looks at a worker's progress.
constexpr int progressLook_ms = 50;

}  // namespace

void SetLongTaskThreshold(qint64 threshold_ms) { longTask_ms = threshold_ms; }

LateProgress::LateProgress(QWidget* parent, const QString& title, const QString& label)
    : parent_(parent)
    , title_(title)
    , label_(label)
{
    clock_.start();
}

LateProgress::~LateProgress() = default;

bool LateProgress::goesOn(qint64 done, qint64 total)
{
    // A short task goes on untouched: no dialog and no events.
    if (!dialog_) {
        if (clock_.elapsed() < longTask_ms)
            return true;
        dialog_ = std::make_unique<QProgressDialog>(label_, QStringLiteral("ｷｬﾝｾﾙ"), 0, progressSteps, parent_);
        dialog_->setWindowTitle(title_);
        dialog_->setWindowModality(Qt::ApplicationModal);
        dialog_->setMinimumDuration(0);
        dialog_->setAutoReset(false);
        dialog_->setAutoClose(false);
        if (total <= 0)
            dialog_->setRange(0, 0);  // no end known
    }
    if (total > 0)
        dialog_->setValue(int(std::min(done, total) * progressSteps / total));
    else
        dialog_->setValue(0);
    // The windows repaint, and the cancel button is heard, between the steps.
    QCoreApplication::processEvents();
    return !dialog_->wasCanceled();
}

void RunInBackground(QWidget* parent, const QString& title, const QString& label,
                     const std::function<void(const TaskProgress& progress)>& task)
{
    std::atomic<qint64> done{0};
    std::atomic<qint64> total{0};
    std::atomic<bool> cancelled{false};
    const TaskProgress progress = [&](qint64 doneNow, qint64 totalNow) {
        done = doneNow;
        total = totalNow;
        return !cancelled;
    };
    const std::unique_ptr<QThread> worker(QThread::create([&] { task(progress); }));
    QEventLoop loop;
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);  // queued: never missed
    LateProgress late(parent, title, label);
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (!late.goesOn(done, total))
            cancelled = true;
    });
    look.start(progressLook_ms);
    worker->start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker->wait();
}
