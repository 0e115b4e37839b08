#include "dumpcommand.h"

#include <cstdio>

int runDump(const QStringList&)
{
    std::fputs("dump: not available yet\n", stderr);
    return 2;
}
