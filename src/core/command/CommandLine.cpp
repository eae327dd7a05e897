/*
 * Gives the command-line programs their shared steps: reading options, loading a draw, writing
 * output and reporting failures. RunAsProcess makes the Qt application; RunInApplication then
 * opens the standard streams, checks the arguments' bytes and calls the program's own function,
 * which usually starts with ReadCall or BeginRun. Failures travel as values holding an exit code
 * and a message until Fail prints them and hands the code back. Streams only refers to its
 * devices, so whoever makes one must keep them alive while it is used.
 */
#include "command/CommandLine.h"

#include "data/DataFileReader.h"
#include "io/FileWrite.h"
#include "text/Messages.h"
#include "text/NumberText.h"
#include "text/NumericText.h"
#include "text/OutputText.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>

namespace Command {

namespace {

    constexpr char16_t helpOption[] = u"--help";
    constexpr char16_t versionOption[] = u"--version";

    // True only when every byte was taken. The callers here leave the result aside: a failed write
    // to standard output still shows in the device's error, which RunInApplication looks at when
    // the command ends.
    bool Write(QIODevice& device, const QString& text)
    {
        const QByteArray bytes = text.toUtf8();
        return device.write(bytes) == bytes.size();
    }

    // Compares texts, not numbers, so a code with a sign or a leading zero, such as "010", is
    // refused.
    std::optional<int16_t> ZoomCodeOf(const QString& text)
    {
        for (int16_t code : {zoomCodeFull, zoomCodeOne, zoomCodeTwo, zoomCodeThree})
            if (text == QString::number(code))
                return code;
        return std::nullopt;
    }

    // The arguments as text. On Unix they are bytes, which Qt reads as UTF-8 with U+FFFD for any other
    // byte: such a name would open, or be written as, another file than the one given, so only what
    // reads back to the same bytes is taken. Windows gives the wide command line, where nothing is lost.
    std::variant<QStringList, Failure> ArgumentsOf(int argc, const char* const argv[])
    {
        // Needs a living QCoreApplication. The program name is dropped, so arguments[i] stands
        // beside argv[i + 1] below.
        QStringList arguments = QCoreApplication::arguments().mid(1);
#ifdef Q_OS_WIN
        Q_UNUSED(argc);
        Q_UNUSED(argv);
#else
        // A lone byte E9, for example, becomes U+FFFD, which is written back as EF BF BD and so
        // differs from the argument given. The message counts arguments from 1.
        for (qsizetype i = 0; i < arguments.size() && i + 1 < argc; ++i)
            if (QFile::encodeName(arguments[i]) != QByteArray(argv[i + 1]))
                return Failure{exitWrongCall,
                               QString::number(i + 1) + QStringLiteral(" 番目の引数「") + arguments[i]
                                   + QStringLiteral("」は UTF-8 ではありません。"
                                                    "ファイル名は UTF-8 で書かれたものだけを扱えます")};
#endif
        return arguments;
    }

    // One message for a file that does not open and for one whose contents cannot be read.
    Failure Unreadable(const QString& file)
    {
        return {exitBadData, Messages::dataFileNotOpened() + QStringLiteral(": ") + file};
    }

}  // namespace

// Returns the failure's exit code, so that a caller can report and leave in one statement. The
// synopsis follows only a wrong call, as it would not help with bad data.
int Fail(const Program& program, Streams& streams, const Failure& failure)
{
    Warn(program, streams, failure.message);
    if (failure.exitCode == exitWrongCall)
        Write(streams.err, QStringLiteral("使い方: ") + program.synopsis + u'\n');
    return failure.exitCode;
}

void Warn(const Program& program, Streams& streams, const QString& message)
{
    // The message may echo an argument or a file name: it must stay one line and never steer the terminal.
    Write(streams.err, program.name + QStringLiteral(": ") + TerminalText(message) + u'\n');
}

// Sorts the arguments into files and options without acting on them. Help and version are only
// noted, so a mistake elsewhere still wins: "--help --nosuch" is refused as an unknown option.
std::variant<ParsedArguments, Failure> ParseArguments(const QStringList& arguments, const QList<OptionRule>& options)
{
    ParsedArguments parsed;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // A lone "-" is a file, standing for standard input. After "--" everything is a file,
        // which is how a name that begins with a dash can be given.
        if (optionsEnded || !argument.startsWith(u'-') || argument == u"-") {
            parsed.positional << argument;
            continue;
        }
        if (argument == u"--") {
            optionsEnded = true;
        } else if (argument == helpOption || argument == u"-h") {
            parsed.help = true;
        } else if (argument == versionOption) {
            parsed.version = true;
        } else {
            // --name=value as well as --name value; several values then stand apart by commas.
            const qsizetype equals = argument.startsWith(u"--") ? argument.indexOf(u'=') : -1;
            // Only a name with two dashes is cut at the first "="; a later one stays in the value,
            // so --name=a=b gives "a=b".
            const QString name = equals < 0 ? argument : argument.left(equals);
            const auto rule
                = std::find_if(options.begin(), options.end(), [&](const OptionRule& o) { return o.name == name; });
            if (rule == options.end())
                return WrongCall(QStringLiteral("知らないオプションです: ") + name);
            const QString valuesWanted
                = QStringLiteral("%1 には値が %2 つ必要です").arg(name, QString::number(rule->values));
            QStringList values;
            if (equals >= 0) {
                if (rule->values == 0)
                    return WrongCall(name + QStringLiteral(" は値を取りません: ") + argument);
                const QString given = argument.mid(equals + 1);
                // A single value keeps its commas; only options with several values are split. An
                // empty part counts, so "1,2," is three values, the last one empty.
                values = rule->values == 1 ? QStringList{given} : given.split(u',');
                if (values.size() != rule->values)
                    return WrongCall(valuesWanted + QStringLiteral(" (コンマで区切って): ") + argument);
            } else {
                // The last value needed is at i + values, which must be inside the list: with 3
                // arguments and the option at 1, one value fits and two do not.
                if (i + rule->values >= arguments.size())
                    return WrongCall(valuesWanted);
                // Values are taken by count, whatever they look like, so a negative number such as
                // -5 is not mistaken for an option. The loop's own step then moves past the last
                // value.
                values = arguments.mid(i + 1, rule->values);
                i += rule->values;
            }
            // When an option is given twice, options keeps the last values, while repeated keeps
            // those of all its uses in order.
            parsed.options.insert(name, values);
            parsed.repeated[name].append(values);
        }
    }
    return parsed;
}

// An option added here also needs its line in DrawOptionsHelp and its reading in DrawOptionsOf;
// the parser alone would take it without effect.
QList<OptionRule> DrawOptionRules()
{
    return {{QStringLiteral("--viewpoint"), 3},
            {QStringLiteral("--tree-height"), 1},
            {QStringLiteral("--refraction"), 1},
            {QStringLiteral("--zoom"), 1}};
}

QString DrawOptionsHelp()
{
    return QStringLiteral(
        "  --viewpoint LAT LON ELEV  the viewpoint (D.MMSSs, D.MMSSs, metres) instead of the file's X line,\n"
        "                            also as --viewpoint=LAT,LON,ELEV\n"
        "  --tree-height T           tree height added to the obstacles, metres (default 0)\n"
        "  --refraction R            refraction divisor: a sight line drops d*d/R metres over d km (default 14.7)\n"
        "  --zoom CODE               zoom code of the picture: 10, 8, 6 or 5 (default 10)\n");
}

// Checks that the texts are numeric but keeps them as texts; LoadDraw passes them on to
// ParseDrawParameters, which can still refuse them. Options not given keep the defaults of
// DrawOptions.
std::variant<DrawOptions, Failure> DrawOptionsOf(const ParsedArguments& arguments)
{
    DrawOptions options;
    if (arguments.has(QStringLiteral("--viewpoint"))) {
        const QStringList v = arguments.options.value(QStringLiteral("--viewpoint"));
        // A text the draw would take as an empty field is a mistake in the call, not in the data.
        if (!std::all_of(v.begin(), v.end(), [](const QString& text) { return IsNumericText(text); }))
            return Failure{exitWrongCall,
                           QStringLiteral("--viewpoint には緯度・経度・標高の 3 つの数値を指定して下さい")};
        // The three indexes rely on the count in DrawOptionRules, which ParseArguments enforces.
        options.viewpoint = std::array<QString, 3>{v[0], v[1], v[2]};
    }
    // Each name is paired with a pointer to the field it fills, so both options go through the
    // same check.
    for (const auto& [name, text] : {std::pair{QStringLiteral("--tree-height"), &options.treeHeightText},
                                     std::pair{QStringLiteral("--refraction"), &options.refractionDivisorText}}) {
        if (!arguments.has(name))
            continue;
        if (!IsNumericText(arguments.value(name)))
            return WrongCall(name + QStringLiteral(" には数値を指定して下さい"));
        *text = arguments.value(name);
    }
    if (arguments.has(QStringLiteral("--zoom"))) {
        const std::optional<int16_t> code = ZoomCodeOf(arguments.value(QStringLiteral("--zoom")));
        if (!code)
            return WrongCall(QStringLiteral("--zoom には 10, 8, 6, 5 のどれかを指定して下さい"));
        options.zoomCode = *code;
    }
    return options;
}

// Reads the points, chooses the viewpoint, parses the draw's fields and computes the draw,
// stopping at the first failure. The file is read even when --viewpoint is given, because the
// points come from it.
std::variant<Draw, Failure> LoadDraw(const QString& file, const DrawOptions& options, Streams& streams)
{
    // One reading gives both the points and the viewpoint: a pipe can be read only once.
    QFile named(file);
    if (file != u"-" && !named.open(QIODevice::ReadOnly))
        return Unreadable(file);
    QIODevice& device = file == u"-" ? streams.in : named;
    PointTable points;
    PointNumbers stored;
    // The callback gathers the point numbers met while reading; ComputeDraw gets this set beside
    // the table.
    const DataFileRead read = ReadDataFile(device, points, [&](int number) { stored.set(size_t(number)); });
    if (read.status != LineReadStatus::Read)
        return Unreadable(file);

    DrawInputs inputs;
    QString viewpointName;
    // With --viewpoint the file's own viewpoints are not looked at, so neither a missing nor an
    // unreadable one stops the draw, and the viewpoint's name stays empty.
    if (options.viewpoint) {
        inputs.latitudeText = (*options.viewpoint)[0];
        inputs.longitudeText = (*options.viewpoint)[1];
        inputs.elevationText = (*options.viewpoint)[2];
    } else {
        // As the open-data-file command fills the main window's fields.
        if (read.viewpoints.status != ViewpointScan::Status::Read)
            return Unreadable(file);
        // When the file holds several viewpoints, the last one counts; with none there is nothing
        // to draw from.
        if (!read.viewpoints.lastViewpoint)
            return Failure{exitBadData, Messages::missingInput()};
        const ViewpointTexts& viewpoint = *read.viewpoints.lastViewpoint;
        inputs.latitudeText = NumericFieldText(viewpoint.latitude);
        inputs.longitudeText = NumericFieldText(viewpoint.longitude);
        inputs.elevationText = NumericFieldText(viewpoint.elevation);
        viewpointName = viewpoint.name.trimmed();
    }
    inputs.treeHeightText = options.treeHeightText;
    inputs.refractionDivisorText = options.refractionDivisorText;

    const std::variant<DrawParameters, DrawStatus> parameters = ParseDrawParameters(inputs, options.zoomCode);
    if (const auto* status = std::get_if<DrawStatus>(&parameters))
        return Failure{exitBadData, MessageOf(*status).value_or(DrawStatusMessage{}).text};
    // The table is moved into the draw, so points must not be used after this line.
    Draw draw = ComputeDraw(std::move(points), stored, std::get<DrawParameters>(parameters));
    draw.file = file;
    draw.viewpointName = viewpointName;
    return draw;
}

// Success is an empty result. On standard output a short write counts as a failure, since part of
// the output would be lost.
std::optional<Failure> WriteOutput(const QString& path, const QByteArray& bytes, Streams& streams)
{
    if (path == u"-") {
        if (streams.out.write(bytes) != bytes.size())
            return Failure{exitBadData, QStringLiteral("標準出力に書き込めませんでした")};
        return std::nullopt;
    }
    if (!WriteFileAtomically(path, bytes))
        return Failure{exitBadData, QStringLiteral("ファイルに書き込めませんでした: ") + path};
    return std::nullopt;
}

QString Shortest(double value) { return ShortestForm(value); }

QString CsvField(QString text)
{
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\r') && !text.contains(u'\n'))
        return text;
    // The inner quotes are doubled before the outer pair goes on, or the outer ones would be
    // doubled too: a"b,c becomes "a""b,c".
    text.replace(u'"', QStringLiteral("\"\""));
    return u'"' + text + u'"';
}

// Help wins when both are asked for. Both answers go to standard output, as they are what the user
// asked for; an empty result tells the caller to carry on.
std::optional<int> AnswerHelpOrVersion(const Program& program, const ParsedArguments& arguments, Streams& streams)
{
    if (arguments.help) {
        Write(streams.out, QStringLiteral("usage: ") + program.synopsis + u'\n' + program.help);
        return exitSuccess;
    }
    if (arguments.version) {
        Write(streams.out, program.name + QStringLiteral(" ") + QStringLiteral(KZPANO_VERSION) + u'\n');
        return exitSuccess;
    }
    return std::nullopt;
}

// An int in the result is the exit code of a call that is already finished, either answered or
// refused with its message printed; the caller should return it without printing more.
std::variant<ParsedArguments, int> ReadCall(const Program& program, const QStringList& arguments,
                                            const QList<OptionRule>& options, Streams& streams)
{
    std::variant<ParsedArguments, Failure> parsed = ParseArguments(arguments, options);
    if (const auto* failure = std::get_if<Failure>(&parsed))
        return Fail(program, streams, *failure);
    if (const std::optional<int> answered = AnswerHelpOrVersion(program, std::get<ParsedArguments>(parsed), streams))
        return *answered;
    return std::move(std::get<ParsedArguments>(parsed));
}

// The caller's kind decides how many files may stand; files[1] in the messages is the first one
// too many.
std::optional<Failure> CheckFiles(const QStringList& files, FileArguments taken)
{
    if (taken == FileArguments::AtMostOne && files.size() > 1)
        return WrongCall(QStringLiteral("FILE は 1 つだけ指定して下さい: ") + files[1]);
    if (files.isEmpty() && taken != FileArguments::AtMostOne)
        return WrongCall(QStringLiteral("FILE が指定されていません"));
    if (taken == FileArguments::One && files.size() > 1)
        return WrongCall(QStringLiteral("FILE は 1 つだけ指定して下さい: ") + files[1]);
    // With one file at most, the tests above have already returned, so this concerns the kinds
    // that take several files.
    if (files.count(QStringLiteral("-")) > 1)
        return WrongCall(QStringLiteral("標準入力 (-) は 1 度しか読めません"));
    return std::nullopt;
}

// Adds the file check to ReadCall. It suits programs whose files do not depend on their options;
// kzpano-align makes the two calls itself, since --site lets FILE be left out.
std::variant<ParsedArguments, int> BeginRun(const Program& program, const QStringList& arguments,
                                            const QList<OptionRule>& options, FileArguments files, Streams& streams)
{
    std::variant<ParsedArguments, int> call = ReadCall(program, arguments, options, streams);
    if (const auto* given = std::get_if<ParsedArguments>(&call))
        if (const std::optional<Failure> failure = CheckFiles(given->positional, files))
            return Fail(program, streams, *failure);
    return call;
}

int RunAsProcess(int argc, char* argv[], const Program& program, CommandFunction run)
{
    // Must stand until the run ends: ArgumentsOf asks QCoreApplication for the arguments.
    QCoreApplication application(argc, argv);
    return RunInApplication(argc, argv, program, run);
}

namespace {

    // The process's own streams. Unbuffered: every write reaches the system at once, and a failed one is remembered.
    struct ProcessStreams {
        QFile in, out, err;
        ProcessStreams()
        {
            // Opened by descriptor, a QFile leaves the descriptor open when it is destroyed, so
            // the process's streams outlive this object.
            in.open(0, QIODevice::ReadOnly);
            out.open(1, QIODevice::WriteOnly | QIODevice::Unbuffered);
            err.open(2, QIODevice::WriteOnly | QIODevice::Unbuffered);
        }
    };

}  // namespace

// For a program that goes on by itself after its arguments are read. The QCoreApplication must
// already exist, as ArgumentsOf needs it.
std::variant<ParsedArguments, int> BeginProcess(int argc, char* argv[], const Program& program,
                                                const QList<OptionRule>& options, FileArguments files)
{
    // These streams end with this call. Nothing is read from standard input here, so no bytes are
    // lost in the buffer of in.
    ProcessStreams process;
    Streams streams{process.in, process.out, process.err};
    const auto arguments = ArgumentsOf(argc, argv);
    if (const auto* failure = std::get_if<Failure>(&arguments))
        return Fail(program, streams, *failure);
    return BeginRun(program, std::get<QStringList>(arguments), options, files, streams);
}

// Also needs an existing QCoreApplication, which the caller keeps; RunAsProcess makes a plain one.
// The bytes of the arguments are checked before the command sees any of them.
int RunInApplication(int argc, char* argv[], const Program& program, CommandFunction run)
{
    ProcessStreams process;
    QFile& out = process.out;
    Streams streams{process.in, process.out, process.err};
    const auto arguments = ArgumentsOf(argc, argv);
    if (const auto* failure = std::get_if<Failure>(&arguments))
        return Fail(program, streams, *failure);
    // Help and version are answered inside this call, so their output falls under the check below
    // as well. A command's own failure code is passed on as it is.
    const int exitCode = run(std::get<QStringList>(arguments), streams);
    // A command that failed has said so; one that ended well may still have lost its output.
    if (exitCode == exitSuccess && out.error() != QFileDevice::NoError)
        return Fail(program, streams, {exitBadData, QStringLiteral("標準出力に書き込めませんでした")});
    return exitCode;
}

}  // namespace Command
