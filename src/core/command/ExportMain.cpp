/*
 * Passes the process arguments and RunExportCommand to RunAsProcess, whose result is the exit
 * code.
 */
#include "command/ExportCommand.h"

int main(int argc, char* argv[])
{
    return Command::RunAsProcess(argc, argv, Command::exportProgram, Command::RunExportCommand);
}
