#pragma once
// kzpano-table: the computed table of a data file as CSV, without windows.

#include "command/CommandLine.h"

namespace Command {

extern const Program tableProgram;

/// Runs kzpano-table on `arguments` (without the program name).
int RunTableCommand(const QStringList& arguments, Streams& streams);

}  // namespace Command
