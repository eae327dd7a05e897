#include "command/LintCommand.h"

#include "lint/DataFileLint.h"
#include "text/Messages.h"
#include "text/OutputText.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace Command {

namespace {

    const QString formatOption = QStringLiteral("--format");
    const QString zoomOption = QStringLiteral("--zoom");  // the picture's scale changes no finding

    QList<OptionSpec> LintOptionSpecs()
    {
        QList<OptionSpec> specs = DrawOptionSpecs();
        specs.removeIf([](const OptionSpec& o) { return o.name == zoomOption; });
        specs.append({formatOption, 1});
        return specs;
    }

    QString LintOptionsHelp()
    {
        QStringList lines = DrawOptionsHelp().split(u'\n');
        lines.removeIf([](const QString& line) { return line.trimmed().startsWith(zoomOption); });
        return QStringLiteral("  --format text|json        text: one line per finding (default); json: one array\n")
            + lines.join(u'\n');
    }

}  // namespace

const Program lintProgram{
    QStringLiteral("kzpano-lint"),
    QStringLiteral("kzpano-lint FILE... [--format text|json] [--viewpoint LAT LON ELEV] [--tree-height T] "
                   "[--refraction R]"),
    QStringLiteral("Checks each data FILE (\"-\": standard input) by the rules the draw reads it with, and prints\n"
                   "every finding (UTF-8) as FILE:LINE:COLUMN: SEVERITY: MESSAGE [CODE], severity error, warning\n"
                   "or note. Exit 0 when no finding is an error, 1 when one is, 2 for a wrong call or a file that\n"
                   "cannot be read.\n\n")
        + LintOptionsHelp()
        + QStringLiteral("  --help                    show this help\n"
                         "  --version                 show the version\n"),
};

namespace {

    enum class Format { Text, Json };

    // The option values the draw would refuse, tried by the draw itself on no points.
    std::optional<Failure> DrawOptionProblem(const LintInputs& inputs)
    {
        DrawInputs draw{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), inputs.treeHeightText,
                        inputs.refractionDivisorText};
        if (inputs.viewpoint) {
            draw.latitudeText = (*inputs.viewpoint)[0];
            draw.longitudeText = (*inputs.viewpoint)[1];
            draw.elevationText = (*inputs.viewpoint)[2];
        }
        const std::variant<DrawParameters, DrawStatus> parsed = ParseDrawParameters(draw);
        const auto* refused = std::get_if<DrawStatus>(&parsed);
        if (!refused)
            return std::nullopt;
        const DrawStatus status = *refused;
        const std::optional<DrawStatusMessage> message = MessageOf(status);
        if (!message)
            return std::nullopt;
        const QString option = status == DrawStatus::ViewpointMissing || status == DrawStatus::ViewpointOutOfRange
            ? QStringLiteral("--viewpoint")
            : status == DrawStatus::TreeHeightOutOfRange ? QStringLiteral("--tree-height")
                                                         : QStringLiteral("--refraction");
        return Failure{exitWrongCall, option + QStringLiteral(": ") + message->text};
    }

    QString TextLines(const std::vector<LintFinding>& findings)
    {
        QString text;
        for (const LintFinding& f : findings)
            text += TerminalText(QStringLiteral("%1:%2:%3: %4: %5 [%6]")
                                     .arg(f.file, QString::number(f.line), QString::number(f.column),
                                          SeverityName(f.severity), f.message, f.code))
                + u'\n';
        return text;
    }

    QByteArray JsonArray(const std::vector<LintFinding>& findings)
    {
        QJsonArray array;
        for (const LintFinding& f : findings)
            array.append(QJsonObject{
                {QStringLiteral("file"), f.file},
                {QStringLiteral("line"), double(f.line)},
                {QStringLiteral("column"), double(f.column)},
                {QStringLiteral("severity"), SeverityName(f.severity)},
                {QStringLiteral("code"), f.code},
                {QStringLiteral("message"), f.message},
            });
        return QJsonDocument(array).toJson(QJsonDocument::Indented);
    }

}  // namespace

int RunLintCommand(const QStringList& arguments, Streams& streams)
{
    const auto call = BeginRun(lintProgram, arguments, LintOptionSpecs(), FileArguments::OneOrMore, streams);
    if (const int* ended = std::get_if<int>(&call))
        return *ended;
    const ParsedArguments& given = std::get<ParsedArguments>(call);

    Format format = Format::Text;
    if (given.has(formatOption)) {
        const QString name = given.value(formatOption);
        if (name != u"text" && name != u"json")
            return Fail(lintProgram, streams, WrongCall(QStringLiteral("--format には text か json を指定して下さい")));
        format = name == u"json" ? Format::Json : Format::Text;
    }
    const auto options = DrawOptionsOf(given);
    if (const auto* failure = std::get_if<Failure>(&options))
        return Fail(lintProgram, streams, *failure);
    const DrawOptions& drawOptions = std::get<DrawOptions>(options);
    const LintInputs inputs{drawOptions.viewpoint, drawOptions.treeHeightText, drawOptions.refractionDivisorText};
    if (const std::optional<Failure> problem = DrawOptionProblem(inputs))
        return Fail(lintProgram, streams, *problem);

    std::vector<LintFinding> findings;
    bool anyUnreadable = false;
    for (const QString& file : given.positional) {
        LintResult result;
        if (file == u"-") {
            result = LintDataFile(streams.in, file, inputs);
        } else {
            QFile named(file);
            result = named.open(QIODevice::ReadOnly) ? LintDataFile(named, file, inputs)
                                                     : LintResult{LineReadStatus::CannotOpen, {}, {}};
        }
        if (result.status != LineReadStatus::Read) {
            // One line without the usage: the call was right, the file is not.
            Warn(lintProgram, streams, Messages::dataFileNotOpened() + QStringLiteral(": ") + file);
            anyUnreadable = true;
            continue;
        }
        std::move(result.findings.begin(), result.findings.end(), std::back_inserter(findings));
    }

    const QByteArray output = format == Format::Json ? JsonArray(findings) : TextLines(findings).toUtf8();
    if (const std::optional<Failure> failure = WriteOutput(QStringLiteral("-"), output, streams))
        return Fail(lintProgram, streams, *failure);
    if (anyUnreadable)
        return exitWrongCall;
    const bool anyError = std::any_of(findings.begin(), findings.end(),
                                      [](const LintFinding& f) { return f.severity == LintSeverity::Error; });
    return anyError ? exitBadData : exitSuccess;
}

}  // namespace Command
