#include "app/TableCommand.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const TableCommandOutput output = RunTableCommand(application.arguments().mid(1));
    std::fwrite(output.standardOutput.constData(), 1, size_t(output.standardOutput.size()), stdout);
    std::fwrite(output.standardError.constData(), 1, size_t(output.standardError.size()), stderr);
    return output.exitCode;
}
