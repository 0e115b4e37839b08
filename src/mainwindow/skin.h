#pragma once

#include <QString>

class QApplication;

// The program's optional skin: a style sheet "skin.qss" in the program or data directory,
// applied to every window. Without one the program keeps the desktop's native look.
namespace Skin {

inline constexpr char16_t kFileName[] = u"skin.qss";

// Applies the first skin found in the directories; returns its path or an empty text.
QString attach(QApplication& app, const QStringList& directories);

} // namespace Skin
