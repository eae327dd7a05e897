/*
 * Ties the two visibility options to one answer for a command: no value means no verdicts, a
 * number is the margin in metres. The rules list both names for the parser, and VisibilityMarginOf
 * later reads the parsed arguments by the same names.
 */
#include "command/VisibilityOptions.h"

#include "data/Limits.h"
#include "text/NumberText.h"
#include "text/NumericText.h"
#include "visibility/Visibility.h"

namespace Command {

namespace {

    const QString visibilityOption = QStringLiteral("--visibility");
    const QString marginOption = QStringLiteral("--margin");

}  // namespace

QList<OptionRule> VisibilityOptionRules() { return {{visibilityOption, 0}, {marginOption, 1}}; }

QString VisibilityOptionsHelp()
{
    return QStringLiteral(
        "  --visibility              judge whether each point can be seen over the nearer lines\n"
        "  --margin M                clearance within which the verdict is marginal, metres (default 10)\n");
}

std::variant<std::optional<double>, Failure> VisibilityMarginOf(const ParsedArguments& arguments)
{
    // A margin alone is refused rather than ignored, so the caller learns that no verdict would be
    // made.
    if (!arguments.has(visibilityOption)) {
        if (arguments.has(marginOption))
            return WrongCall(QStringLiteral("--margin は --visibility と一緒に指定して下さい"));
        return std::optional<double>();
    }
    if (!arguments.has(marginOption))
        return std::optional<double>(defaultMargin_m);
    const QString text = arguments.value(marginOption);
    const double margin_m = LeadingNumber(text);
    // The range is written as a negation so that NaN, which fails each comparison, is refused too.
    if (!IsNumericText(text) || !(margin_m >= 0 && margin_m <= largestElevation_m))
        return WrongCall(
            QStringLiteral("--margin には 0～%1 の数値を指定して下さい").arg(GeneralForm(largestElevation_m)));
    return std::optional<double>(margin_m);
}

}  // namespace Command
