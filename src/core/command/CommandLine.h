#pragma once
// What the commands share: their options, their failures, their input and
// output. Every command is a function of its arguments and three streams, so
// the tests run it on buffers and main() on the process's own streams.
//
// Conventions: one line on standard error for a failure ("NAME: message"),
// exit 1 for bad data, 2 for a wrong call (with the usage line), --help and
// --version on standard output, "-" for standard input or output.

#include "data/DrawSettings.h"
#include "draw/Draw.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <variant>

class QIODevice;

namespace Command {

constexpr int exitSuccess = 0;
constexpr int exitBadData = 1;
constexpr int exitWrongCall = 2;

/// The standard streams of one run, open: the process's own or buffers.
struct Streams {
    QIODevice& in;
    QIODevice& out;
    QIODevice& err;
};

/// What --help and the failure lines say about a command.
struct Program {
    QString name;      ///< "kzpano-table"
    QString synopsis;  ///< the usage line(s) after "usage: "
    QString help;      ///< the option list --help prints after the usage
};

/// Why a command cannot go on.
struct Failure {
    int exitCode = exitBadData;
    QString message;  ///< one line, without the program's name
};

/// A wrong call, with its message.
inline Failure WrongCall(const QString& message) { return {exitWrongCall, message}; }

/// Prints the failure as one line on standard error (and the usage line for
/// a wrong call); returns its exit code.
int Fail(const Program& program, Streams& streams, const Failure& failure);

/// One line "NAME: message" on standard error, for a command that goes on.
void Warn(const Program& program, Streams& streams, const QString& message);

/// One option a command takes: `--name` followed by `values` arguments.
struct OptionRule {
    QString name;    ///< with the dashes: "--viewpoint"
    int values = 0;  ///< how many arguments follow it (0 for a switch)
};

/// The arguments as read: options by name (the last one given wins; every
/// one given, in order, for an option that may be repeated), the other
/// arguments in order. "-" alone is an argument; "--" ends the options.
struct ParsedArguments {
    QHash<QString, QStringList> options;
    QHash<QString, QList<QStringList>> repeated;
    QStringList positional;
    bool help = false;
    bool version = false;

    bool has(const QString& name) const { return options.contains(name); }
    QString value(const QString& name) const { return options.value(name).value(0); }
    /// The first value of every time `name` was given.
    QStringList values(const QString& name) const
    {
        QStringList all;
        for (const QStringList& given : repeated.value(name))
            all << given.value(0);
        return all;
    }
};

/// Reads the arguments against the options a command takes; an unknown
/// option or a missing value is a wrong call.
[[nodiscard]] std::variant<ParsedArguments, Failure> ParseArguments(const QStringList& arguments,
                                                                    const QList<OptionRule>& options);

/// The data and viewpoint options of every command that draws:
/// --viewpoint LAT LON ELEV, --tree-height T, --refraction R, --zoom CODE.
QList<OptionRule> DrawOptionRules();
/// Their lines for --help.
QString DrawOptionsHelp();

struct DrawOptions {
    /// The three viewpoint texts, replacing the file's viewpoint line.
    std::optional<std::array<QString, 3>> viewpoint;
    QString treeHeightText = DefaultTreeHeightText();
    QString refractionDivisorText = DefaultRefractionDivisorText();
    int16_t zoomCode = zoomCodeFull;
};

/// The draw options given, checked: numbers where numbers belong, a zoom
/// code of the four buttons.
[[nodiscard]] std::variant<DrawOptions, Failure> DrawOptionsOf(const ParsedArguments& arguments);

/// Reads FILE ("-": standard input) once, takes the viewpoint from the
/// options or from its last viewpoint line, and draws as the main window
/// would draw it.
[[nodiscard]] std::variant<Draw, Failure> LoadDraw(const QString& file, const DrawOptions& options, Streams& streams);

/// Writes `bytes` to `path` in one operation (nothing changes there on a
/// failure), or to standard output for "-".
[[nodiscard]] std::optional<Failure> WriteOutput(const QString& path, const QByteArray& bytes, Streams& streams);

/// The shortest text that reads back to the same double.
QString Shortest(double value);

/// A CSV field, quoted as RFC 4180 asks when it must be.
QString CsvField(QString text);

/// CSV rows end with CR LF.
inline constexpr char16_t csvLineEnd[] = u"\r\n";

/// How many FILE arguments a command takes.
enum class FileArguments {
    One,        ///< exactly one
    OneOrMore,  ///< any number but none, standard input ("-") at most once
    AtMostOne,  ///< none or one
};

/// The first half of every command's start: reads the arguments against
/// `options` and answers --help and --version. The arguments to go on with,
/// or the exit code of a run that has ended (a wrong call said so).
[[nodiscard]] std::variant<ParsedArguments, int> ReadCall(const Program& program, const QStringList& arguments,
                                                          const QList<OptionRule>& options, Streams& streams);

/// The second half: whether `files` are what the command takes.
[[nodiscard]] std::optional<Failure> CheckFiles(const QStringList& files, FileArguments taken);

/// Both halves, for a command whose FILE arguments are its positional ones.
[[nodiscard]] std::variant<ParsedArguments, int> BeginRun(const Program& program, const QStringList& arguments,
                                                          const QList<OptionRule>& options, FileArguments files,
                                                          Streams& streams);

/// BeginRun on the process's own arguments and streams, for a program that
/// reads its call before it makes the application it runs in (the window
/// answers --help without a display). Needs a QCoreApplication while it runs.
[[nodiscard]] std::variant<ParsedArguments, int> BeginProcess(int argc, char* argv[], const Program& program,
                                                              const QList<OptionRule>& options, FileArguments files);

using CommandFunction = int (*)(const QStringList& arguments, Streams& streams);

/// The main() of every command: the process's streams around one run, and a
/// checked end, so that output lost on a full disk is a failure (exit 1).
int RunAsProcess(int argc, char* argv[], const Program& program, CommandFunction run);

/// RunAsProcess for a command that has made its own application object
/// (one that paints needs a QGuiApplication).
int RunInApplication(int argc, char* argv[], const Program& program, CommandFunction run);

}  // namespace Command
