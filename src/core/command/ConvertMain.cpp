/*
 * Passes the process arguments and RunConvertCommand to RunAsProcess, whose result is the exit
 * code.
 */
#include "command/ConvertCommand.h"

int main(int argc, char* argv[])
{
    return Command::RunAsProcess(argc, argv, Command::convertProgram, Command::RunConvertCommand);
}
