#include "caddtaskdlg.h"

CAddTaskDlg::CAddTaskDlg(TaskEditor& editor, UserPrompts& prompts, QWidget* parent)
    : TaskDialogBase(TaskDialogLayout::Template::AddTask, editor, prompts, parent)
{
    // Opens as an every-day task, sequential play, at the current moment, volume 60000.
    TaskFormValues initial;
    initial.playDate = TaskFormValues::PlayDate::EveryDay;
    initial.playModeLabel = TaskForm::Sequential.toString();
    initial.start = initial.date = initial.end = QDateTime::currentDateTime();
    initial.volume = TaskForm::volumeChoices().at(6);
    showValues(initial);
    setWeekdaysEnabled(false);
}

void CAddTaskDlg::accept()
{
    const TaskFormValues entered = values();
    if (!acceptName(editor().checkNewName(entered.name)))
        return;
    TaskRecord row = TaskForm::formRow(entered);
    if (!acceptTimes(row, -1))
        return;
    const TaskEditor::Result result = editor().addTask(row, playlistEntries());
    if (!reportSave(result))
        return;
    // Also with 全校: a line left in the zone file for a task of this name that is gone must
    // not send the new task elsewhere.
    saveZones(row.Name);
    TaskDialogBase::accept();
}
