#pragma once

#include <QStringList>

// tavolet-cli plan: runs the scheduler on simulated time and prints what it would do.
int runPlan(const QStringList& args);
