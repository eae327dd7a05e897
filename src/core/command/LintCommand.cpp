/*
 * Checks one or more data files and prints the findings as text lines or as one JSON array.
 * RunLintCommand first has the option values judged by the draw's own parser, opens the terrain if
 * one is given, and then streams each file, or standard input, through StreamLintFindings. Each
 * finding arrives by callback at a single FindingWriter shared by all files, which formats it into
 * a buffer and writes that out in blocks. Its finish() has to be called after the last file, since
 * it closes the JSON array and writes the rest. The exit code is decided only after that.
 */
#include "command/LintCommand.h"

#include "command/TerrainOptions.h"
#include "lint/DataFileLint.h"
#include "text/Messages.h"
#include "text/OutputText.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonArray>
#include <QStringEncoder>

#include <algorithm>

namespace Command {

namespace {

    const QString formatOption = QStringLiteral("--format");
    const QString zoomOption = QStringLiteral("--zoom");  // the picture's scale changes no finding

    // Takes the rules of the draw options without --zoom, then adds --format and the terrain
    // options. LintOptionsHelp drops the same option from the help, so the two have to be changed
    // together.
    QList<OptionRule> LintOptionRules()
    {
        QList<OptionRule> rules = DrawOptionRules();
        rules.removeIf([](const OptionRule& o) { return o.name == zoomOption; });
        rules.append({formatOption, 1});
        return rules + TerrainOptionRules();
    }

    // Filters the shared help line by line. Only a line that starts with the option's name is
    // dropped, so the help of --zoom has to fit on one line to vanish whole.
    QString LintOptionsHelp()
    {
        // Splitting and joining at the same character keeps a final line break: it yields an empty
        // last piece, which the join turns back into a break.
        QStringList lines = DrawOptionsHelp().split(u'\n');
        lines.removeIf([](const QString& line) { return line.trimmed().startsWith(zoomOption); });
        return QStringLiteral("  --format text|json        text: one line per finding (default); json: one array\n")
            + lines.join(u'\n') + TerrainOptionsHelp();
    }

}  // namespace

// Has to stay below zoomOption and LintOptionsHelp. Globals of one source file are initialised in
// the order of their definitions, and this help text is built with zoomOption, which would still
// be empty if it were defined further down.
const Program lintProgram{
    QStringLiteral("kzpano-lint"),
    QStringLiteral("kzpano-lint FILE... [--format text|json] [--viewpoint LAT LON ELEV] [--tree-height T] "
                   "[--refraction R] [--terrain PATH [--datum tokyo]]"),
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
        // The zeros stand in for a viewpoint that was not given, so that leaving out --viewpoint
        // is not itself refused here.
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
        // A refusal that has no message is not treated as a problem.
        const std::optional<DrawStatusMessage> message = MessageOf(status);
        if (!message)
            return std::nullopt;
        // Names the option to blame. Whatever is neither about the viewpoint nor the tree height
        // is put down to --refraction, so a further kind of refusal would need its own branch
        // here.
        const QString option = status == DrawStatus::ViewpointMissing || status == DrawStatus::ViewpointOutOfRange
            ? QStringLiteral("--viewpoint")
            : status == DrawStatus::TreeHeightOutOfRange ? QStringLiteral("--tree-height")
                                                         : QStringLiteral("--refraction");
        return Failure{exitWrongCall, option + QStringLiteral(": ") + message->text};
    }

    // Encodes straight into the end of the buffer, without a temporary byte array for each piece.
    // The buffer is first grown by the most the encoder may need, then cut back to what it wrote.
    void AppendUtf8(QByteArray& out, QStringView text, QStringEncoder& utf8)
    {
        const qsizetype start = out.size();
        out.resize(start + utf8.requiredSpace(text.size()));
        const char* end = utf8.appendToBuffer(out.data() + start, text);
        // With 10 bytes in the buffer and two Japanese characters of three bytes each, the size
        // ends at 16, however much was reserved.
        out.resize(end - out.constData());
    }

    // Asks first whether the text can be shown unchanged, so that TerminalText has to build a new
    // string only for text that needs one.
    void AppendTerminalUtf8(QByteArray& out, QStringView text, QStringEncoder& utf8)
    {
        if (ShownAsItIs(text, OutputKind::Terminal))
            AppendUtf8(out, text, utf8);
        else
            AppendUtf8(out, TerminalText(text), utf8);
    }

    // Pieces appended one by one, so that no value is read again for markers;
    // shown as a terminal may show it.
    void AppendTextLine(QByteArray& out, const LintFinding& f, QStringEncoder& utf8)
    {
        AppendTerminalUtf8(out, f.file, utf8);
        out.append(':').append(QByteArray::number(f.line)).append(':').append(QByteArray::number(f.column));
        out.append(": ");
        // The severity's name is chosen by an enumeration value, not taken from the data, so it is
        // encoded as it stands.
        AppendUtf8(out, SeverityName(f.severity), utf8);
        out.append(": ");
        AppendTerminalUtf8(out, f.message, utf8);
        out.append(" [");
        AppendTerminalUtf8(out, f.code, utf8);
        out.append("]\n");
    }

    // A JSON string as QJsonDocument writes it: written here when it holds
    // nothing QJsonDocument escapes, else taken from QJsonDocument itself.
    void AppendJsonString(QByteArray& out, const QString& text, QStringEncoder& utf8)
    {
        // Control characters, quotes and backslashes need escapes in JSON. Surrogates are left to
        // QJsonDocument as well, because a lone one has no valid UTF-8 form.
        const bool plain = std::none_of(text.begin(), text.end(), [](QChar c) {
            return c.unicode() < u' ' || c == u'"' || c == u'\\' || c.isSurrogate();
        });
        if (!plain) {
            // QJsonDocument takes only an array or an object at the top, so the string is wrapped
            // in an array and the two brackets are cut off. The text a"b becomes 8 bytes with its
            // brackets, of which the 6 in the middle are kept, quotes included.
            const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
            out.append(QByteArrayView(array).sliced(1, array.size() - 2));  // within [ and ]
            return;
        }
        out.append('"');
        AppendUtf8(out, text, utf8);
        out.append('"');
    }

    // Appends one element of the array as QJsonDocument writes it within an
    // array: its keys in order, each line indented once more.
    void AppendJsonElement(QByteArray& out, const LintFinding& f, QStringEncoder& utf8)
    {
        // The keys are in alphabetical order, as QJsonObject sorts them, so a new key has to go in
        // its sorted place.
        out.append("    {\n        \"code\": ");
        AppendJsonString(out, f.code, utf8);
        out.append(",\n        \"column\": ").append(QByteArray::number(f.column));
        out.append(",\n        \"file\": ");
        AppendJsonString(out, f.file, utf8);
        out.append(",\n        \"line\": ").append(QByteArray::number(f.line));
        out.append(",\n        \"message\": ");
        AppendJsonString(out, f.message, utf8);
        out.append(",\n        \"severity\": ");
        AppendJsonString(out, SeverityName(f.severity), utf8);
        // Ends without a line break or comma, because only the next write() or finish() knows
        // whether another element follows.
        out.append("\n    }");
    }

    // The findings on standard output as they come, in blocks: the stream is unbuffered.
    class FindingWriter {
    public:
        FindingWriter(Format format, QIODevice& out)
            : format_(format)
            , out_(out)
        {
        }

        // Formats one finding into the buffer and writes the buffer out once it has reached the
        // block size. Problems with the output are not reported here but kept for failed() and
        // finish().
        void write(const LintFinding& f)
        {
            // Only errors count towards the exit code; warnings and notes do not.
            if (f.severity == LintSeverity::Error)
                anyError_ = true;
            if (format_ == Format::Text) {
                AppendTextLine(pending_, f, utf8_);
            } else {
                // The separator goes before each element: the first one opens the array, later
                // ones follow a comma. Two findings give "[", the first, a comma, the second, and
                // finish() adds the "]".
                pending_ += any_ ? ",\n" : "[\n";
                AppendJsonElement(pending_, f, utf8_);
            }
            // Set only after the separator was chosen, since that choice depends on the earlier
            // value.
            any_ = true;
            if (pending_.size() >= block_bytes)
                flush();
        }

        /// Writes what is left; false when some of the output was lost.
        [[nodiscard]] bool finish()
        {
            // Without findings the opening bracket was never written, so both brackets are added
            // here and the output is still a valid, empty array.
            if (format_ == Format::Json)
                pending_ += any_ ? "\n]\n" : "[\n]\n";
            flush();
            return !failed_;
        }

        // Polled while a file is being read, so that lost output ends the reading early.
        bool failed() const { return failed_; }
        bool anyError() const { return anyError_; }

    private:
        // 65,536 bytes. The buffer may grow past this by part of the finding that reaches it.
        static constexpr qsizetype block_bytes = qsizetype{64} * 1024;

        // A short write counts as a failure, and after one nothing more is written. The buffer is
        // emptied even then, so that it does not keep growing.
        void flush()
        {
            if (!failed_ && !pending_.isEmpty() && out_.write(pending_) != pending_.size())
                failed_ = true;
            // resize(0) keeps the allocated memory for the next block, which clear() would give
            // back.
            pending_.resize(0);
        }

        Format format_;
        QIODevice& out_;
        QByteArray pending_;
        // Stateless, so that each piece is encoded on its own and an unpaired surrogate at the end
        // of one is not carried into the next.
        QStringEncoder utf8_{QStringEncoder::Utf8, QStringEncoder::Flag::Stateless};
        bool any_ = false;
        bool anyError_ = false;
        bool failed_ = false;
    };

}  // namespace

// Returns exitWrongCall for a wrong call or an unreadable file, exitBadData for a finding of
// severity error or lost output, and exitSuccess otherwise.
int RunLintCommand(const QStringList& arguments, Streams& streams)
{
    const auto call = BeginRun(lintProgram, arguments, LintOptionRules(), FileArguments::OneOrMore, streams);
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
    // Tried once before any file is opened, so that a bad value is reported as a wrong call.
    if (const std::optional<Failure> problem = DrawOptionProblem(inputs))
        return Fail(lintProgram, streams, *problem);

    const auto terrainOptions = TerrainOptionsOf(given);
    if (const auto* failure = std::get_if<Failure>(&terrainOptions))
        return Fail(lintProgram, streams, *failure);
    // Lives outside the block below because the check made from it is used for all the files.
    std::optional<Terrain> terrain;
    if (const auto& t = std::get<std::optional<TerrainOptions>>(terrainOptions)) {
        auto opened = OpenTerrainModel(*t);
        if (const auto* failure = std::get_if<Failure>(&opened))
            return Fail(lintProgram, streams, *failure);
        terrain = std::move(std::get<Terrain>(opened));
    }

    FindingWriter writer(format, streams.out);
    const LintFindingSink onFinding = [&writer](const LintFinding& f) { writer.write(f); };
    // Output that cannot be written stops the reading.
    const LintReading reading{[&writer](qint64, qint64) { return !writer.failed(); }, heldLintFindings_bytes,
                              terrain ? TerrainLintCheck(*terrain) : LintPointCheck()};
    // An unreadable file does not end the loop: the others are still checked, and the flag decides
    // the exit code afterwards.
    bool anyUnreadable = false;
    for (const QString& file : given.positional) {
        LintStatus status;
        if (file == u"-") {
            // The name "-" is passed on too, so findings from standard input carry it as their
            // file name.
            status = StreamLintFindings(streams.in, file, inputs, onFinding, reading);
        } else {
            QFile named(file);
            status = named.open(QIODevice::ReadOnly) ? StreamLintFindings(named, file, inputs, onFinding, reading)
                                                     : LintStatus{LineReadStatus::CannotOpen, {}};
        }
        // Comes before the look at the status, so that a reading cut short by lost output is not
        // blamed on the file.
        if (writer.failed())
            break;
        if (status.status != LineReadStatus::Read) {
            // One line without the usage: the call was right, the file is not.
            Warn(lintProgram, streams, Messages::dataFileNotOpened() + QStringLiteral(": ") + file);
            anyUnreadable = true;
        }
    }

    // Has to run before the exit code is chosen, as a short output is written only here and may
    // fail only here.
    if (!writer.finish())
        return Fail(lintProgram, streams, {exitBadData, QStringLiteral("標準出力に書き込めませんでした")});
    // An unreadable file outweighs errors found: with one such file and another that has errors,
    // the result is exitWrongCall.
    if (anyUnreadable)
        return exitWrongCall;
    return writer.anyError() ? exitBadData : exitSuccess;
}

}  // namespace Command
