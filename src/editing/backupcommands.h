#pragma once

#include <QString>

class QWidget;
class UserPrompts;

// "备份定时播放任务" (32804) and "导入定时播放任务" (32805): every *.ini file of the data
// directory copied to a chosen folder, or from a chosen folder back. Import changes only the
// files; what the running program holds stays until it is started again.
class BackupCommands final
{
public:
    BackupCommands(QString dataDir, UserPrompts& prompts, QWidget* window);

    void backupTasks();
    void importTasks();

private:
    QString m_dataDir;
    UserPrompts& m_prompts;
    QWidget* m_window;
};
