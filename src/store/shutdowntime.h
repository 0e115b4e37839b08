#pragma once

#include <QString>

// The shutdown-time file "定时器时间设置.ini": section "定时器时间设置", key "关机时间",
// value "%H:%M:%S". A missing file or key reads as empty.
QString ReadShutdownTime(const QString& dir);
// Writes the key, editing the file in place. False when it could not be saved.
bool WriteShutdownTime(const QString& dir, const QString& time);
