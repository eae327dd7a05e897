#include "app/Form1.h"
#include "app/StartupProbe.h"
#include "ui/Fonts.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral(KZPANO_APP_ID));  // the desktop entry's icon for the window
    SetUpJapanese(application);
    Form1 window;
    ProbeStartup(window);
    window.show();
    return application.exec();
}
