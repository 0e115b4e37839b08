#pragma once

class QCoreApplication;

// The program speaks Chinese whatever the session's language: the default locale is Chinese
// (calendars, month and day names, number formats), Qt's own texts come from its Chinese
// translations (the buttons of message boxes, the file chooser, context menus), and the file
// chooser shows its dates and kinds in Chinese too, which Qt takes from the session otherwise.
namespace ChineseUi {
// Once, before the first widget is made.
void install(QCoreApplication& app);
// Whether Qt's Chinese translations were found and loaded.
bool qtTranslationsLoaded();
} // namespace ChineseUi
