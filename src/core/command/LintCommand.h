#pragma once
// kzpano-lint: the findings of the data file checks, as lines an editor can
// jump to or as JSON.

#include "command/CommandLine.h"

namespace Command {

extern const Program lintProgram;

/// Runs kzpano-lint on `arguments` (without the program name).
int RunLintCommand(const QStringList& arguments, Streams& streams);

}  // namespace Command
