#pragma once

#include <QString>

#include <functional>

class DataSession;
class QWidget;
class UserPrompts;

// "备份定时播放任务" (32804) and "导入定时播放任务" (32805): every *.ini file of the data
// directory copied to a chosen folder, or from a chosen folder back. An import goes through
// the data session, which reads every imported file in at once, so that nothing waits for a
// restart and no later save writes the old data over the new; the reloader, when set, is
// called after it.
class BackupCommands final
{
public:
    BackupCommands(DataSession& session, UserPrompts& prompts, QWidget* window);

    void backupTasks();
    void importTasks();
    void setReloader(std::function<void()> reload) { m_reload = std::move(reload); }

private:
    DataSession& m_session;
    UserPrompts& m_prompts;
    QWidget* m_window;
    std::function<void()> m_reload;
};
