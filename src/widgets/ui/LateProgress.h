#pragma once
// The progress of a long task on the user-interface thread: nothing while it
// is short; once it has taken half a second, a dialog with a cancel button,
// and the windows repaint between its steps.

#include <QElapsedTimer>
#include <QString>

#include <functional>
#include <memory>

class QProgressDialog;
class QWidget;

/// How long a task runs before its dialog shows (half a second unless set):
/// a test that must cancel fast work sets it to zero.
void SetLongTaskThreshold(qint64 threshold_ms);

class LateProgress {
public:
    /// Starts the clock; the dialog, when it comes, has `title` and `label` over `parent`.
    LateProgress(QWidget* parent, const QString& title, const QString& label);
    ~LateProgress();
    LateProgress(const LateProgress&) = delete;
    LateProgress& operator=(const LateProgress&) = delete;

    /// Told now and then: `done` of `total` steps (total 0 or less: no end
    /// known). False once the user has cancelled.
    bool goesOn(qint64 done, qint64 total);

private:
    QWidget* parent_;
    QString title_;
    QString label_;
    QElapsedTimer clock_;
    std::unique_ptr<QProgressDialog> dialog_;
};

/// What a task tells of its progress: `done` of `total` steps (total 0 or
/// less: no end known). False once the user has cancelled.
using TaskProgress = std::function<bool(qint64 done, qint64 total)>;

/// Runs `task` on a worker thread and waits for it while the windows repaint;
/// once it has taken half a second, LateProgress's dialog shows, and its
/// cancel button makes the progress `task` is told answer false. Input to the
/// windows waits until the dialog shows, which then takes it.
void RunInBackground(QWidget* parent, const QString& title, const QString& label,
                     const std::function<void(const TaskProgress& progress)>& task);
