#pragma once

#include "taskdialogbase.h"

// "新增定时播放任务": defines one new task and appends it to the task file on "确定".
class CAddTaskDlg final : public TaskDialogBase
{
    Q_OBJECT
public:
    CAddTaskDlg(TaskEditor& editor, UserPrompts& prompts, QWidget* parent = nullptr);

    void accept() override;
};
