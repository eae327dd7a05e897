#pragma once
// kzpano-convert: points of GPX, KML, GeoJSON, CSV and OpenStreetMap files
// into a data file, and a data file's points with their sight and verdicts
// back out to those map formats.

#include "command/CommandLine.h"

namespace Command {

extern const Program convertProgram;

/// Runs kzpano-convert on `arguments` (without the program name).
int RunConvertCommand(const QStringList& arguments, Streams& streams);

}  // namespace Command
