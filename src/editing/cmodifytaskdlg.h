#pragma once

#include "taskdialogbase.h"

// "修改定时播放任务": shows one stored task and overwrites it in place on "确定". Opened for
// no task (filePosition -1), it shows empty texts and confirming changes nothing.
class CModifyTaskDlg final : public TaskDialogBase
{
    Q_OBJECT
public:
    CModifyTaskDlg(TaskEditor& editor, UserPrompts& prompts, const TaskRecord& selectedTask,
                   int filePosition, QWidget* parent = nullptr);

    void accept() override;

private:
    TaskRecord m_shown;
    int m_filePosition;
};
