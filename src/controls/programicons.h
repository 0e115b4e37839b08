#pragma once

#include <QIcon>

// The program's icon at every size shipped (window, task bar, about box).
QIcon ProgramIcon();
// The notification-area icon, drawn for the small sizes of a tray.
QIcon TrayIcon();
