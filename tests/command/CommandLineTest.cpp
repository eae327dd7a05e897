/*
 * Checks how the commands read their arguments. The first tests call Command::ParseArguments with
 * a small option table and look at which alternative of its result comes back, the parsed
 * arguments or a Failure with an exit code. Another checks that Command::Shortest prints doubles
 * that read back unchanged. The last runs the table, export, align and lint commands in process
 * through RunInProcess: each starts from a call that succeeds, then gets one value at a time
 * replaced by text that is no number.
 */
#include "command/CommandLine.h"

#include "command/AlignCommand.h"
#include "command/ExportCommand.h"
#include "command/LintCommand.h"
#include "command/TableCommand.h"

#include "CommandTesting.h"
#include "QStringPrinter.h"

#include <gtest/gtest.h>

namespace {

using Command::Failure;
using Command::ParsedArguments;

// The number beside each name is how many of the following arguments the option takes as its
// values; 0 makes it a plain flag.
const QList<Command::OptionSpec> options
    = {{QStringLiteral("--viewpoint"), 3}, {QStringLiteral("--zoom"), 1}, {QStringLiteral("--json"), 0}};

TEST(ParseArguments, TakesEachOptionsValuesWhateverTheyLookLike)
{
    // Values are taken by count, so "-139" and "-5" go to --viewpoint although they begin like
    // options. The second --zoom replaces the 8 with 6, while the --zoom after "--" is kept as an
    // ordinary argument and asks for no value.
    const auto parsed = Command::ParseArguments(
        {QStringLiteral("a.kzd"), QStringLiteral("--viewpoint"), QStringLiteral("-35.1"), QStringLiteral("-139"),
         QStringLiteral("-5"), QStringLiteral("-"), QStringLiteral("--zoom"), QStringLiteral("8"),
         QStringLiteral("--zoom"), QStringLiteral("6"), QStringLiteral("--json"), QStringLiteral("--"),
         QStringLiteral("--zoom")},
        options);
    // ASSERT ends the test here, because std::get on the other alternative would throw.
    ASSERT_TRUE(std::holds_alternative<ParsedArguments>(parsed));
    const auto& p = std::get<ParsedArguments>(parsed);
    EXPECT_EQ(p.options.value(QStringLiteral("--viewpoint")),
              (QStringList{QStringLiteral("-35.1"), QStringLiteral("-139"), QStringLiteral("-5")}));
    EXPECT_EQ(p.value(QStringLiteral("--zoom")), QStringLiteral("6")) << "the last one given wins";
    EXPECT_TRUE(p.has(QStringLiteral("--json")));
    EXPECT_EQ(p.positional, (QStringList{QStringLiteral("a.kzd"), QStringLiteral("-"), QStringLiteral("--zoom")}))
        << "\"-\" is an argument, and \"--\" ends the options";
}

TEST(ParseArguments, UnknownOptionsAndMissingValuesAreWrongCalls)
{
    // In turn: a name missing from the table, two values where --viewpoint needs three, and --zoom
    // as the last argument with nothing after it.
    for (const QStringList& arguments :
         {QStringList{QStringLiteral("--bogus")},
          QStringList{QStringLiteral("--viewpoint"), QStringLiteral("1"), QStringLiteral("2")},
          QStringList{QStringLiteral("f"), QStringLiteral("--zoom")}}) {
        const auto parsed = Command::ParseArguments(arguments, options);
        ASSERT_TRUE(std::holds_alternative<Failure>(parsed)) << arguments.join(u' ').toStdString();
        EXPECT_EQ(std::get<Failure>(parsed).exitCode, Command::exitWrongCall);
    }
}

TEST(Shortest, ReadsBackToTheSameDouble)
{
    // 1e-320 lies below the smallest normal double, and 1.0 / 3 has no finite decimal form, so
    // both need care in printing.
    for (double value : {0.1, 1.0 / 3, 35.373100000000001, -0.0, 1e-320, 6377397.0})
        EXPECT_EQ(Command::Shortest(value).toDouble(), value) << Command::Shortest(value).toStdString();
    // 0.10000000000000001 would also read back to the same double; this line demands the short
    // form.
    EXPECT_EQ(Command::Shortest(0.1), QStringLiteral("0.1"));
}

// Text where a number belongs is a mistake in the call, whichever option and command it is given to.
TEST(EveryCommand, AValueThatIsNotANumberIsAWrongCall)
{
    const QString takao = QStringLiteral(KZPANO_SAMPLES_DIR "/takao-fuji.kzd");
    const QStringList draw = {QStringLiteral("--viewpoint 35.37310 139.14370 599"), QStringLiteral("--tree-height 0"),
                              QStringLiteral("--refraction 14.7")};
    // An entry of options holds an option and its values in one string, parted by spaces.
    // kzpano-align has three entries, since its options belong to different kinds of call.
    const struct {
        const char* name;
        Command::CommandFunction run;
        QStringList base;     ///< a call that succeeds
        QStringList options;  ///< each with values that are numbers
    } commands[] = {
        {"kzpano-table",
         Command::RunTableCommand,
         {takao, QStringLiteral("--visibility")},
         draw + QStringList{QStringLiteral("--zoom 10"), QStringLiteral("--margin 10")}},
        {"kzpano-export",
         Command::RunExportCommand,
         {takao, QStringLiteral("--format"), QStringLiteral("horizon-csv")},
         draw + QStringList{QStringLiteral("--zoom 10"), QStringLiteral("--step 1")}},
        {"kzpano-align",
         Command::RunAlignCommand,
         {takao, QStringLiteral("--target"), QStringLiteral("6"), QStringLiteral("--from"),
          QStringLiteral("2026-12-21"), QStringLiteral("--to"), QStringLiteral("2026-12-21")},
         draw
             + QStringList{QStringLiteral("--zoom 10"), QStringLiteral("--target 6"), QStringLiteral("--pressure 900"),
                           QStringLiteral("--temperature 10"), QStringLiteral("--tz +09:00")}},
        {"kzpano-align",
         Command::RunAlignCommand,
         {takao, QStringLiteral("--target"), QStringLiteral("6")},
         {QStringLiteral("--year 2026")}},
        {"kzpano-align",
         Command::RunAlignCommand,
         {QStringLiteral("--at"), QStringLiteral("2026-12-21T16:12:16")},
         {QStringLiteral("--site 35.6 139.2 600")}},
        {"kzpano-lint", Command::RunLintCommand, {takao}, draw},
    };
    for (const auto& command : commands)
        for (const QString& option : command.options) {
            // Index 0 is the option's name and its values start at 1, so "--viewpoint 35.37310
            // 139.14370 599" gives four parts, of which 1 to 3 are spoilt in turn.
            const QStringList given = option.split(u' ');
            // The good call has to succeed first; otherwise a failure below could come from
            // something other than the spoilt value.
            ASSERT_EQ(RunInProcess(command.run, command.base + given).exitCode, 0) << option.toStdString();
            for (qsizetype wrong = 1; wrong < given.size(); ++wrong)
                for (const char* text : {"abc", "", "1x", "--", "nan"}) {
                    // A fresh copy keeps the other values good. "--" must be refused as a value
                    // here rather than end the options, and "nan" is a text that number parsers
                    // may accept.
                    QStringList arguments = given;
                    arguments[wrong] = QString::fromLatin1(text);
                    const CommandRun run = RunInProcess(command.run, command.base + arguments);
                    const std::string call = std::string(command.name) + " " + arguments.join(u' ').toStdString();
                    EXPECT_EQ(run.exitCode, Command::exitWrongCall) << call << ": " << run.err.toStdString();
                    // The message must name the program and the option at fault, as in
                    // "kzpano-table: --zoom".
                    EXPECT_TRUE(
                        run.err.startsWith(QString::fromLatin1(command.name) + QStringLiteral(": ") + given.front()))
                        << call << ": " << run.err.toStdString();
                }
        }
}

}  // namespace
