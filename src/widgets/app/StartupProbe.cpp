#include "app/StartupProbe.h"

#include "app/FirstFrame.h"

#include <QAction>
#include <QKeyEvent>

#include <cstdlib>

namespace {

// The menu item with this caption, as the user finds it.
QAction* MenuItem(QWidget& window, const QString& caption)
{
    for (QAction* action : window.findChildren<QAction*>())
        if (action->text() == caption)
            return action;
    std::fprintf(stderr, "startup-probe: no menu item %s\n", qPrintable(caption));
    std::exit(EXIT_FAILURE);
}

// Types `name` into the focused field of `modal`, then presses Enter there.
void TypeInto(QWidget& modal, const QString& name)
{
    QWidget* field = modal.focusWidget();
    if (!field) {
        std::fprintf(stderr, "startup-probe: the open dialog has no focused field\n");
        std::exit(EXIT_FAILURE);
    }
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, name);
    QCoreApplication::sendEvent(field, &typed);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(field, &enter);
}

// Once the modal window that is coming is on the screen: reports, then types `name` into it.
void WhenModalPaintedType(const QString& name)
{
    // Runs inside the modal window's own event loop.
    QTimer::singleShot(0, qApp, [name] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) {
            std::fprintf(stderr, "startup-probe: the open dialog did not come up\n");
            std::exit(EXIT_FAILURE);
        }
        startup::WhenPainted(*modal, [modal, name] {
            startup::Report("dialog");
            TypeInto(*modal, name);
        });
        modal->update();  // a frame to wait for, whether or not one was painted yet
    });
}

}  // namespace

void ProbeStartup(QWidget& window)
{
    const QString dataFile = qEnvironmentVariable("KZPANO_STARTUP_PROBE_DRAW");
    if (dataFile.isEmpty()) {
        startup::ReportFirstFrameAndQuit(window);
        return;
    }
    startup::ReportFirstFrameAndQuit(window, [&window, dataFile] {
        WhenModalPaintedType(dataFile);
        MenuItem(window, QStringLiteral("データファイルのオープン(&O)"))->trigger();
        startup::Report("opened");
        MenuItem(window, QStringLiteral("描画実行(&E)"))->trigger();
        startup::WhenPainted(window, [] {
            startup::Report("drawn");
            QCoreApplication::quit();
        });
    });
}
