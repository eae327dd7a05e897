#include "overlay/OverlayCommand.h"

#include <QGuiApplication>

int main(int argc, char* argv[])
{
    // The composite is painted without a display, and standard error carries the command's own lines only.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtFatalMsg)
            qt_message_output(type, {}, message);
    });
    QGuiApplication application(argc, argv);
    return Command::RunInApplication(argc, argv, Command::overlayProgram, Command::RunOverlayCommand);
}
