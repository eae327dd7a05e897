#pragma once
// kzpano-overlay: the draw laid over the user's photo, the camera solved
// from points recognised in it.

#include "command/CommandLine.h"

namespace Command {

extern const Program overlayProgram;

/// Runs kzpano-overlay on `arguments` (without the program name); paints,
/// so a QGuiApplication must exist.
int RunOverlayCommand(const QStringList& arguments, Streams& streams);

}  // namespace Command
