/*
 * Passes the process's arguments to RunTableCommand and returns RunAsProcess's result.
 */
#include "command/TableCommand.h"

int main(int argc, char* argv[])
{
    return Command::RunAsProcess(argc, argv, Command::tableProgram, Command::RunTableCommand);
}
