#pragma once

#include <QStringList>

// tavolet-cli log [--data DIR] [--day YYYY-MM-DD]: the play record, newest first, one entry a
// line as the record file holds it (time, kind, task, detail, computer; tab-separated).
int runLog(const QStringList& args);
