// Writes the made-up elevation models: kzpano-make-terrain list FILE.kzd OUT.tif
// (the model of samples/terrain), bench OUT.tif (the benchmark's), utm IN.tif OUT.tif ZONE.

#include "GeneratedTerrain.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList a = application.arguments().mid(1);
    bool written = false;
    if (a.size() == 3 && a[0] == u"list")
        written = bench::WriteListTerrain(a[1], a[2]);
    else if (a.size() == 2 && a[0] == u"bench")
        written = bench::WriteBenchTerrain(a[1]);
    else if (a.size() == 4 && a[0] == u"utm")
        written = bench::WriteUtmCopy(a[1], a[2], a[3].toInt());
    else {
        std::fputs("usage: kzpano-make-terrain list FILE.kzd OUT.tif | bench OUT.tif | utm IN.tif OUT.tif ZONE\n",
                   stderr);
        return 2;
    }
    if (!written) {
        std::fputs("kzpano-make-terrain: the model could not be written\n", stderr);
        return 1;
    }
    return 0;
}
