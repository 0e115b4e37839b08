// tavolet-make-hostile KIND DIR: fills DIR with data files of one hostile kind, for the
// start-up test and for trying the program on them by hand.
#include "hostilefiles.h"

#include <QDir>

#include <cstdio>

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: tavolet-make-hostile KIND DIR\n");
        return 2;
    }
    const QString kind = QString::fromLocal8Bit(argv[1]);
    const QString dir = QString::fromLocal8Bit(argv[2]);
    if (!HostileFiles::kinds().contains(kind)) {
        std::fprintf(stderr, "kinds: %s\n", qPrintable(HostileFiles::kinds().join(u' ')));
        return 2;
    }
    return QDir().mkpath(dir) && HostileFiles::makeDirectory(dir, kind) ? 0 : 1;
}
