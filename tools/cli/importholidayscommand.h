#pragma once

#include <QStringList>

// tavolet-cli import-holidays FILE [--data DIR] [--dry-run]: the holiday calendar import of
// the program's "导入节假日…", with the same rules and the same save, for scripts. Prints the
// preview; exit 0 when the file was read (and its new dates saved unless --dry-run), 1 when
// the file is refused or the save failed (nothing written), 2 for bad arguments.
int runImportHolidays(const QStringList& args);
