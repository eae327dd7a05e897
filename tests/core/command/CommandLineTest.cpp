/*
 * Checks how command lines are read, first in the parser and then in whole commands. The
 * ParseArguments tests pass a small rule list and look into the returned variant, which holds
 * either ParsedArguments or a Failure with an exit code and a message. The later tests run
 * commands, in process through RunInProcess or as the built program through RunBinary, and judge
 * them by exit code and by what they wrote. Japanese messages are compared word for word or by
 * their beginning, so rewording one means changing it here too.
 */
#include "command/CommandLine.h"

#include "command/AlignCommand.h"
#include "command/ExportCommand.h"
#include "command/LintCommand.h"
#include "command/TableCommand.h"

#include "CommandTesting.h"
#include "QStringPrinter.h"
#include "command/AlignCommand.h"
#include "command/CommandTesting.h"
#include "command/ExportCommand.h"
#include "command/LintCommand.h"
#include "command/TableCommand.h"

#include <gtest/gtest.h>

namespace {

using Command::Failure;
using Command::ParsedArguments;

// Each rule pairs an option's name with the number of values it takes. Three, one and none cover
// the cases the parser has to tell apart.
const QList<Command::OptionRule> options
    = {{QStringLiteral("--viewpoint"), 3}, {QStringLiteral("--zoom"), 1}, {QStringLiteral("--json"), 0}};

// Values are taken by count, not by look: after --viewpoint the next three arguments belong to it,
// so "-35.1" is not mistaken for an option. The "-" that follows is the fourth and becomes
// positional. After "--" even the known name --zoom is positional and no longer asks for a value.
TEST(ParseArguments, TakesEachOptionsValuesWhateverTheyLookLike)
{
    const auto parsed = Command::ParseArguments(
        {QStringLiteral("a.kzd"), QStringLiteral("--viewpoint"), QStringLiteral("-35.1"), QStringLiteral("-139"),
         QStringLiteral("-5"), QStringLiteral("-"), QStringLiteral("--zoom"), QStringLiteral("8"),
         QStringLiteral("--zoom"), QStringLiteral("6"), QStringLiteral("--json"), QStringLiteral("--"),
         QStringLiteral("--zoom")},
        options);
    // Stops the test on a Failure, since std::get below would throw for the other alternative.
    ASSERT_TRUE(std::holds_alternative<ParsedArguments>(parsed));
    const auto& p = std::get<ParsedArguments>(parsed);
    EXPECT_EQ(p.options.value(QStringLiteral("--viewpoint")),
              (QStringList{QStringLiteral("-35.1"), QStringLiteral("-139"), QStringLiteral("-5")}));
    EXPECT_EQ(p.value(QStringLiteral("--zoom")), QStringLiteral("6")) << "the last one given wins";
    EXPECT_TRUE(p.has(QStringLiteral("--json")));
    EXPECT_EQ(p.positional, (QStringList{QStringLiteral("a.kzd"), QStringLiteral("-"), QStringLiteral("--zoom")}))
        << "\"-\" is an argument, and \"--\" ends the options";
}

// The three calls are an unknown name, a --viewpoint with two of its three values, and a --zoom
// that ends the line with none. The positional "f" before it must not be counted as its value.
TEST(ParseArguments, UnknownOptionsAndMissingValuesAreWrongCalls)
{
    for (const QStringList& arguments :
         {QStringList{QStringLiteral("--bogus")},
          QStringList{QStringLiteral("--viewpoint"), QStringLiteral("1"), QStringLiteral("2")},
          QStringList{QStringLiteral("f"), QStringLiteral("--zoom")}}) {
        const auto parsed = Command::ParseArguments(arguments, options);
        ASSERT_TRUE(std::holds_alternative<Failure>(parsed)) << arguments.join(u' ').toStdString();
        EXPECT_EQ(std::get<Failure>(parsed).exitCode, Command::exitWrongCall);
    }
}

TEST(ParseArguments, TakesAValueAfterAnEqualsSignAndSeveralPartedByCommas)
{
    // The extra option takes one value and is given twice, so that values() has something to
    // gather: "a=b" from the joined form and "c" from the parted one, in the order given.
    const QList<Command::OptionRule> withRepeated
        = options + QList<Command::OptionRule>{{QStringLiteral("--terrain"), 1}};
    // Only the first equals sign parts name from value, which leaves "a=b" whole for --terrain.
    // Commas part a value only where the rule asks for several: -35.1,-139,-5 becomes three
    // values, but 8,6 stays one. "x=y" has no leading dashes and is positional.
    const auto parsed = Command::ParseArguments(
        {QStringLiteral("--viewpoint=-35.1,-139,-5"), QStringLiteral("--zoom=8,6"), QStringLiteral("--terrain=a=b"),
         QStringLiteral("--terrain"), QStringLiteral("c"), QStringLiteral("--json"), QStringLiteral("x=y")},
        withRepeated);
    ASSERT_TRUE(std::holds_alternative<ParsedArguments>(parsed));
    const auto& p = std::get<ParsedArguments>(parsed);
    EXPECT_EQ(p.options.value(QStringLiteral("--viewpoint")),
              (QStringList{QStringLiteral("-35.1"), QStringLiteral("-139"), QStringLiteral("-5")}));
    EXPECT_EQ(p.value(QStringLiteral("--zoom")), QStringLiteral("8,6")) << "one value is taken whole";
    EXPECT_EQ(p.values(QStringLiteral("--terrain")), (QStringList{QStringLiteral("a=b"), QStringLiteral("c")}));
    EXPECT_EQ(p.positional, QStringList{QStringLiteral("x=y")});

    // The joined form has its own mistakes: a count of parts that differs from the rule (two for
    // three), a value for an option that takes none, and an unknown name, which the message gives
    // without "=1".
    const struct {
        QString argument;
        QString message;
    } wrong[] = {
        {QStringLiteral("--viewpoint=1,2"),
         QStringLiteral("--viewpoint には値が 3 つ必要です (コンマで区切って): --viewpoint=1,2")},
        {QStringLiteral("--json=yes"), QStringLiteral("--json は値を取りません: --json=yes")},
        {QStringLiteral("--bogus=1"), QStringLiteral("知らないオプションです: --bogus")},
    };
    for (const auto& c : wrong) {
        const auto refused = Command::ParseArguments({c.argument}, options);
        ASSERT_TRUE(std::holds_alternative<Failure>(refused)) << c.argument.toStdString();
        EXPECT_EQ(std::get<Failure>(refused).exitCode, Command::exitWrongCall);
        EXPECT_EQ(std::get<Failure>(refused).message, c.message);
    }
}

// The built program, as a user types it: both spellings give the same table.
TEST(EveryCommand, TakesAnOptionsValueAfterAnEqualsSignAsAfterABlank)
{
    const QString takao = QStringLiteral(KZPANO_SAMPLES_DIR "/takao-fuji.kzd");
    const CommandRun apart
        = RunBinary(QStringLiteral("kzpano-table"),
                    {takao, QStringLiteral("--viewpoint"), QStringLiteral("35.37310"), QStringLiteral("139.14370"),
                     QStringLiteral("800"), QStringLiteral("--zoom"), QStringLiteral("8"),
                     QStringLiteral("--visibility"), QStringLiteral("--margin"), QStringLiteral("20")});
    // The same call as above with the three options that take values joined to them by an equals
    // sign. --visibility takes none and is written alike in both.
    const CommandRun joined
        = RunBinary(QStringLiteral("kzpano-table"),
                    {takao, QStringLiteral("--viewpoint=35.37310,139.14370,800"), QStringLiteral("--zoom=8"),
                     QStringLiteral("--visibility"), QStringLiteral("--margin=20")});
    EXPECT_EQ(apart.exitCode, Command::exitSuccess) << apart.err.toStdString();
    EXPECT_EQ(joined.exitCode, Command::exitSuccess) << joined.err.toStdString();
    EXPECT_EQ(joined.outBytes, apart.outBytes);
    // Two empty outputs would also be equal, so the comparison above counts only with this.
    EXPECT_FALSE(apart.outBytes.isEmpty());
}

TEST(CommandPreamble, EveryCommandRefusesAWrongCallAlikeInJapanese)
{
    // Every command runs against every wrong call, sixteen runs in all, with the program name as
    // the only difference expected in most messages.
    const std::pair<const char*, Command::CommandFunction> commands[] = {
        {"kzpano-table", Command::RunTableCommand},
        {"kzpano-export", Command::RunExportCommand},
        {"kzpano-align", Command::RunAlignCommand},
        {"kzpano-lint", Command::RunLintCommand},
    };
    const struct {
        QStringList arguments;
        QString message;
    } calls[] = {
        {{}, QStringLiteral("FILE が指定されていません")},
        {{QStringLiteral("a.kzd"), QStringLiteral("--bogus")}, QStringLiteral("知らないオプションです: --bogus")},
        {{QStringLiteral("a.kzd"), QStringLiteral("--viewpoint"), QStringLiteral("1")},
         QStringLiteral("--viewpoint には値が 3 つ必要です")},
        {{QStringLiteral("-"), QStringLiteral("-")}, QStringLiteral("標準入力 (-) は 1 度しか読めません")},
    };
    for (const auto& [name, command] : commands) {
        for (const auto& call : calls) {
            // The file a.kzd is not created here: the call itself has to be refused before reading
            // it matters.
            const CommandRun run = RunInProcess(command, call.arguments);
            const QString program = QString::fromLatin1(name);
            const QString expected = program + QStringLiteral(": ") + call.message;
            EXPECT_EQ(run.exitCode, Command::exitWrongCall) << name << " " << call.arguments.join(u' ').toStdString();
            // Splitting at line feeds leaves an empty last item after the closing one, so a
            // message and one usage line already give three items. The check on the size also
            // guards lines[0] and lines[1] below.
            const QStringList lines = run.err.split(u'\n');
            ASSERT_GE(lines.size(), 3) << run.err.toStdString();  // the usage may take two lines
            // Two FILEs of one command are refused for their number before "-" twice is.
            if (program != u"kzpano-lint" && call.arguments.size() == 2 && call.arguments[0] == u"-")
                EXPECT_EQ(lines[0], program + QStringLiteral(": FILE は 1 つだけ指定して下さい: -"));
            else
                EXPECT_EQ(lines[0], expected);
            EXPECT_TRUE(lines[1].startsWith(QStringLiteral("使い方: ") + program + u' ')) << lines[1].toStdString();
        }
    }
}

TEST(Shortest, ReadsBackToTheSameDouble)
{
    // The values include fractions without an exact binary form, a negative zero, a number below
    // the smallest normal double (1e-320) and a whole number of seven digits.
    for (double value : {0.1, 1.0 / 3, 35.373100000000001, -0.0, 1e-320, 6377397.0})
        EXPECT_EQ(Command::Shortest(value).toDouble(), value) << Command::Shortest(value).toStdString();
    // Reading back alone would also accept 0.10000000000000001; this asks for the short text.
    EXPECT_EQ(Command::Shortest(0.1), QStringLiteral("0.1"));
}

// Text where a number belongs is a mistake in the call, whichever option and command it is given to.
TEST(EveryCommand, AValueThatIsNotANumberIsAWrongCall)
{
    const QString takao = QStringLiteral(KZPANO_SAMPLES_DIR "/takao-fuji.kzd");
    // Options that several commands share. Each string holds a name and its values parted by
    // blanks, and is split again in the loop below.
    const QStringList draw = {QStringLiteral("--viewpoint 35.37310 139.14370 599"), QStringLiteral("--tree-height 0"),
                              QStringLiteral("--refraction 14.7")};
    // kzpano-align has three entries because its options belong to different calls: --year goes
    // without the --from and --to of the first, and --site goes with --at and no file.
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
            const QStringList given = option.split(u' ');
            // The untouched call has to succeed first. Only then does a refusal below come from
            // the replaced text and not from the base call.
            ASSERT_EQ(RunInProcess(command.run, command.base + given).exitCode, 0) << option.toStdString();
            // Index 0 is the option's name and stays. "--viewpoint 35.37310 139.14370 599" splits
            // into four items, so three places with five texts each make fifteen wrong calls.
            for (qsizetype wrong = 1; wrong < given.size(); ++wrong)
                for (const char* text : {"abc", "", "1x", "--", "nan"}) {
                    // A fresh copy each time keeps a single value wrong. Among the texts, "1x"
                    // starts like a number, "nan" is one that number parsers often accept, and
                    // "--" must be taken as the value and not as the end of the options.
                    QStringList arguments = given;
                    arguments[wrong] = QString::fromLatin1(text);
                    const CommandRun run = RunInProcess(command.run, command.base + arguments);
                    const std::string call = std::string(command.name) + " " + arguments.join(u' ').toStdString();
                    EXPECT_EQ(run.exitCode, Command::exitWrongCall) << call << ": " << run.err.toStdString();
                    EXPECT_TRUE(
                        run.err.startsWith(QString::fromLatin1(command.name) + QStringLiteral(": ") + given.front()))
                        << call << ": " << run.err.toStdString();
                }
        }
}

}  // namespace
