#include "taskcommands.h"

#include "productinfo.h"

#include "caddtaskdlg.h"
#include "cmodifytaskdlg.h"
#include "ini/savefailure.h"
#include "taskdialogbase.h"
#include "tasklistaccess.h"
#include "userprompts.h"

using namespace Qt::Literals::StringLiterals;

TaskCommands::TaskCommands(TaskEditor& editor, UserPrompts& prompts, QWidget* window,
                           QObject* parent)
    : QObject(parent), m_editor(editor), m_prompts(prompts), m_window(window)
{}

void TaskCommands::addTask()
{
    CAddTaskDlg dialog(m_editor, m_prompts, m_window);
    if (dialog.exec() == QDialog::Accepted)
        emit tasksChanged();
}

void TaskCommands::modifyTask()
{
    TaskListAccess& list = m_editor.list();
    const int position = list.rowFilePosition(m_selectedRow);
    m_selectedTask = position >= 0 ? list.rowRecord(m_selectedRow) : TaskRecord{};
    m_selectedTask.Notes.clear();
    CModifyTaskDlg dialog(m_editor, m_prompts, m_selectedTask, position, m_window);
    if (dialog.exec() == QDialog::Accepted && position >= 0)
        emit tasksChanged();
}

void TaskCommands::deleteTask()
{
    if (!m_prompts.askYesNo(m_window, u"删除"_s, u"确定要删除吗?"_s))
        return;
    TaskListAccess& list = m_editor.list();
    const int position = list.rowFilePosition(m_selectedRow);
    if (position < 0) {
        list.showAllTasks();
        return;
    }
    TaskRecord shown = list.rowRecord(m_selectedRow);
    shown.Notes.clear();
    switch (m_editor.deleteTask(position, shown)) {
    case TaskEditor::Result::TaskMoved:
        list.showAllTasks();
        m_prompts.warn(m_window, ProductInfo::messageCaption(), TaskDialogBase::movedTaskMessage());
        return;
    case TaskEditor::Result::TaskNotSaved:
        m_prompts.warn(m_window, ProductInfo::messageCaption(),
                       SaveFailureMessage(u"播放任务"_s, u"任务没有删除，任务文件没有改动。"_s));
        return;
    default:
        emit tasksChanged();
    }
}

void TaskCommands::removeDisplayedRow()
{
    TaskListAccess& list = m_editor.list();
    const int row = list.selectionMark();
    if (row >= 0 && row < list.rowCount())
        list.removeDisplayedRow(row);
}
