#pragma once
// kzpano-export: the skyline and the panorama of a data file in the formats
// other programs read: a horizon CSV, a Stellarium landscape, an SVG picture.

#include "command/CommandLine.h"

namespace Command {

extern const Program exportProgram;

/// Runs kzpano-export on `arguments` (without the program name).
int RunExportCommand(const QStringList& arguments, Streams& streams);

}  // namespace Command
