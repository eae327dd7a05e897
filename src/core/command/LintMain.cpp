/*
 * Passes the process arguments and RunLintCommand to RunAsProcess, whose result is the exit code.
 */
#include "command/LintCommand.h"

int main(int argc, char* argv[])
{
    return Command::RunAsProcess(argc, argv, Command::lintProgram, Command::RunLintCommand);
}
