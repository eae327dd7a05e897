/*
 * Runs kzpano-align as a process, through the shared RunAsProcess.
 */
#include "command/AlignCommand.h"

int main(int argc, char* argv[])
{
    return Command::RunAsProcess(argc, argv, Command::alignProgram, Command::RunAlignCommand);
}
