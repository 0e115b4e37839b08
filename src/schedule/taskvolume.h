#pragma once

#include <QString>

// The volume a task plays at: the number its volume text begins with, read as atoi reads it
// (leading blanks skipped, an optional sign, digits; no number gives 0). Too large a number
// saturates instead of overflowing.
int taskVolume(const QString& typeText);
