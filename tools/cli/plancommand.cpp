#include "plancommand.h"

#include <cstdio>

int runPlan(const QStringList&)
{
    std::fputs("plan: not available yet\n", stderr);
    return 2;
}
