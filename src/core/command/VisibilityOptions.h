#pragma once
// The visibility options the commands share: --visibility and --margin M.

#include "command/CommandLine.h"

#include <optional>
#include <variant>

namespace Command {

/// --visibility (a switch) and --margin M.
QList<OptionRule> VisibilityOptionRules();
/// Their lines for --help.
QString VisibilityOptionsHelp();

/// The verdict's margin (m) when --visibility was given, nothing without it;
/// a wrong call for a margin that is not a number from 0 to 1000000, or for
/// --margin without --visibility.
[[nodiscard]] std::variant<std::optional<double>, Failure> VisibilityMarginOf(const ParsedArguments& arguments);

}  // namespace Command
