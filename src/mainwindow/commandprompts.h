#pragma once

#include <QString>

// The prompt of a command: the status-line text, a newline, and the short tooltip of its
// toolbar button. Empty for commands without one.
QString CommandPrompt(int commandId);
QString StatusLineOf(const QString& prompt);
QString ToolTipOf(const QString& prompt);
