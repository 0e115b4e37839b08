#pragma once

#include "datasession.h"

#include <QString>

// The log line of a reload asked for by SIGHUP: which folder was read again and which of its
// parts had changed, in Chinese with the English after it for a log reader.
QString ReloadReport(const QString& dataDir, DataSession::Parts changed);
