/*
 * Starts the program in two stages. A short-lived core application reads the command line and may
 * end the process there; only then are the GUI application and the main window built and the event
 * loop entered. A file argument passes between the stages as an absolute path in `file`.
 */
#include "app/Form1.h"
#include "app/StartupProbe.h"
#include "command/CommandLine.h"
#include "ui/Fonts.h"

#include <QApplication>
#include <QFileInfo>

#include <optional>

namespace {

const Command::Program windowProgram{
    QStringLiteral("kzpano"),
    QStringLiteral("kzpano [FILE]"),
    QStringLiteral("Opens the main window. With FILE, a data file (.kzd), opens it as the open dialog would:\n"
                   "its viewpoint line fills the four fields and its folder becomes the dialog's.\n\n"
                   "  -h, --help                show this help\n"
                   "  --version                 show the version\n"),
};

}  // namespace

int main(int argc, char* argv[])
{
    // The call is read before the window system is asked for: --help and --version answer without a display.
    std::optional<QString> file;
    {
        // Qt allows one application object at a time, so this one must be gone before the
        // QApplication below is built; the block ends its life.
        const QCoreApplication call(argc, argv);
        const auto begun = Command::BeginProcess(argc, argv, windowProgram, {}, Command::FileArguments::AtMostOne);
        if (const int* ended = std::get_if<int>(&begun))
            return *ended;
        const auto* given = std::get_if<Command::ParsedArguments>(&begun);
        if (given && !given->positional.isEmpty())
            file = QFileInfo(given->positional.first()).absoluteFilePath();
    }
    QApplication application(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral(KZPANO_APP_ID));  // the desktop entry's icon for the window
    SetUpJapanese(application);
    Form1 window;
    // Goes before show(), so the probe is already waiting when the first frame comes.
    ProbeStartup(window);
    window.show();
    if (file)
        window.openFromOutside(*file);
    return application.exec();
}
