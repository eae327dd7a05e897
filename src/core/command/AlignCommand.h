#pragma once
// kzpano-align: the days and minutes when the sun or the moon rises or sets
// exactly on a summit of a data file, and where they stand at a given time.

#include "command/CommandLine.h"

namespace Command {

extern const Program alignProgram;

/// Runs kzpano-align on `arguments` (without the program name).
int RunAlignCommand(const QStringList& arguments, Streams& streams);

}  // namespace Command
