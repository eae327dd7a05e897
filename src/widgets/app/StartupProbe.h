#pragma once
// The start-up measurement's hook into kzpano (bench/startup.sh); inert unless
// the measurement's environment variables are set.

class QWidget;

/// With KZPANO_STARTUP_PROBE set: reports the first frame of `window` and ends
/// the program. With KZPANO_STARTUP_PROBE_DRAW also naming a data file in the
/// current directory, it first opens that file through the menus and the open
/// dialog, draws it, and reports again once the drawn picture is on the screen.
void ProbeStartup(QWidget& window);
