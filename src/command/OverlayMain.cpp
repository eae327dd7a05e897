#include "command/OverlayCommand.h"

#include <QGuiApplication>

int main(int argc, char* argv[])
{
    // The composite is painted without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    return Command::RunInApplication(application.arguments(), Command::overlayProgram, Command::RunOverlayCommand);
}
