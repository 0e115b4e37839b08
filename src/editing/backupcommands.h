#pragma once

#include <QString>

#include <functional>

class QWidget;
class UserPrompts;

// "备份定时播放任务" (32804) and "导入定时播放任务" (32805): every *.ini file of the data
// directory copied to a chosen folder, or from a chosen folder back. After an import the
// reloader (set by the main form) reads every imported file into the running program, so
// that nothing waits for a restart and no later save writes the old data over the new.
class BackupCommands final
{
public:
    BackupCommands(QString dataDir, UserPrompts& prompts, QWidget* window);

    void backupTasks();
    void importTasks();
    void setReloader(std::function<void()> reload) { m_reload = std::move(reload); }

private:
    QString m_dataDir;
    UserPrompts& m_prompts;
    QWidget* m_window;
    std::function<void()> m_reload;
};
