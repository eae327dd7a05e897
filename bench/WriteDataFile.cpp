// Writes the benchmarks' generated 1000-point data file to the path given, for
// bench/startup.sh to open in the program.

#include "GeneratedDataFile.h"
#include "io/FileWrite.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: kzpano-bench-datafile FILE\n");
        return 2;
    }
    if (!WriteFileAtomically(arguments[1], bench::GeneratedDataBytes())) {
        std::fprintf(stderr, "kzpano-bench-datafile: %s: not written\n", qPrintable(arguments[1]));
        return 1;
    }
    return 0;
}
