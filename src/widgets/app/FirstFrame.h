#pragma once
// What the start-up measurement (bench/startup.sh) reads from a program: the
// moment its main window's first frame is on the screen, and the peak memory.
// kzpano and the bare comparison window share this, so both are measured alike.

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>

namespace startup {

/// A field of /proc/self/status in KiB (VmHWM: the peak resident set; RssAnon,
/// RssFile: what is resident now of heap and of mapped files), or -1 where the
/// system does not tell.
inline long StatusKiB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine())
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLong();
    return -1;
}

/// Microseconds since the epoch, on the clock the measuring script starts its runs by.
inline long long WallClock_us()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

/// Processor time this process has used so far, all its threads (microseconds):
/// what a busy machine inflates the least.
inline long long ProcessorTime_us()
{
    timespec used{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
    return static_cast<long long>(used.tv_sec) * 1000000 + used.tv_nsec / 1000;
}

/// Calls `then` once, as soon as a frame of `window` has been painted and handed to the screen.
inline void WhenPainted(QWidget& window, std::function<void()> then)
{
    class PaintWatch : public QObject {
    public:
        PaintWatch(QWidget& window, std::function<void()> then)
            : window_(window)
            , then_(std::move(then))
        {
        }
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Paint && watched->isWidgetType()
                && static_cast<QWidget*>(watched)->window() == &window_) {
                // The paint events of one frame are followed by its flush to the screen
                // in the same turn of the event loop: the timer fires after both.
                qApp->removeEventFilter(this);
                QTimer::singleShot(0, qApp, then_);
                deleteLater();
            }
            return false;
        }

    private:
        QWidget& window_;
        std::function<void()> then_;
    };
    qApp->installEventFilter(new PaintWatch(window, std::move(then)));
}

/// One report line on standard error: `startup-probe <what> <microseconds since
/// the epoch> <peak KiB> <heap KiB> <files KiB> <processor microseconds>`.
inline void Report(const char* what)
{
    std::fprintf(stderr, "startup-probe %s %lld %ld %ld %ld %lld\n", what, WallClock_us(), StatusKiB("VmHWM"),
                 StatusKiB("RssAnon"), StatusKiB("RssFile"), ProcessorTime_us());
    std::fflush(stderr);
}

/// Whether the measurement asked this run for its report.
inline bool Requested() { return qEnvironmentVariableIsSet("KZPANO_STARTUP_PROBE"); }

/// When asked: reports the first frame of `window`, then runs `afterwards`
/// (which may report more), then ends the program.
inline void ReportFirstFrameAndQuit(QWidget& window, const std::function<void()>& afterwards = {})
{
    if (!Requested())
        return;
    WhenPainted(window, [afterwards] {
        Report("first-frame");
        if (afterwards)
            afterwards();
        else
            QCoreApplication::quit();
    });
}

}  // namespace startup
