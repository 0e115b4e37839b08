#include "backupcommands.h"

#include "productinfo.h"

#include "backup.h"
#include "datasession.h"
#include "ini/savefailure.h"
#include "userprompts.h"

using namespace Qt::Literals::StringLiterals;

BackupCommands::BackupCommands(DataSession& session, UserPrompts& prompts, QWidget* window)
    : m_session(session), m_prompts(prompts), m_window(window)
{}

void BackupCommands::backupTasks()
{
    const QString folder =
        m_prompts.chooseFolder(m_window, u"您要备份定时播放任务到下列哪个目录?,请选择"_s);
    if (folder.isEmpty())
        return;
    if (CopyIniFiles(m_session.dataDir(), folder))
        m_prompts.inform(m_window, ProductInfo::messageCaption(), u"已备份定时播放任务"_s);
    else
        m_prompts.warn(m_window, ProductInfo::messageCaption(),
                       SaveFailureMessage(u"备份的文件"_s,
                                          u"备份定时播放任务没有完成,有文件未能复制到所选目录."_s));
}

void BackupCommands::importTasks()
{
    const QString folder = m_prompts.chooseFolder(m_window, u"请选择定时播放任务存放的目录"_s);
    if (folder.isEmpty())
        return;
    SaveFailure failure;
    const bool copied = m_session.importBackup(folder, &failure);
    if (m_reload)
        m_reload();
    if (copied)
        m_prompts.inform(m_window, ProductInfo::messageCaption(), u"已导入定时播放任务"_s);
    else
        m_prompts.warn(m_window, ProductInfo::messageCaption(),
                       SaveFailureMessage(u"导入的文件"_s, failure,
                                          u"导入定时播放任务没有完成,有文件未能复制."_s));
}
