#pragma once

#include <QObject>
#include <QString>

#include <functional>

class Clock;
class DataSession;
class HolidayPanel;
class QWidget;
class UserPrompts;

// "导入节假日…" of the "备份  " menu: reads an iCalendar file, shows what it would add and,
// on "确定", adds the new holidays and make-up workdays to "date.ini" and the data session
// (the list and the scheduler follow its change notice) in one save. A broken file is reported and
// changes nothing; so does "取消".
class HolidayImportCommand final : public QObject
{
    Q_OBJECT
public:
    using FileChooser = std::function<QString(QWidget* parent)>;

    HolidayImportCommand(DataSession& session, HolidayPanel& panel, UserPrompts& prompts,
                         const Clock& clock, QWidget* window);

    // Asks for the file (a file dialog unless replaced), then importFile().
    void run();
    void importFile(const QString& path);
    void setFileChooser(FileChooser chooser) { m_chooser = std::move(chooser); }

private:
    DataSession& m_session;
    HolidayPanel& m_panel;
    UserPrompts& m_prompts;
    const Clock& m_clock;
    QWidget* m_window;
    FileChooser m_chooser;
};
