#include "cmodifytaskdlg.h"

#include "tasklistaccess.h"
#include "taskzones.h"
#include "zonechoice.h"

CModifyTaskDlg::CModifyTaskDlg(TaskEditor& editor, UserPrompts& prompts,
                               const TaskRecord& selectedTask, int filePosition, QWidget* parent)
    : TaskDialogBase(TaskDialogLayout::Template::ModifyTask, editor, prompts, parent),
      m_shown(selectedTask), m_filePosition(filePosition)
{
    const TaskFormValues stored =
        TaskForm::valuesFromTask(selectedTask, QDateTime::currentDateTime());
    showValues(stored);
    setWeekdaysEnabled(stored.playDate != TaskFormValues::PlayDate::EveryDay &&
                       stored.playDate != TaskFormValues::PlayDate::OneDay);
    setPlaylistEntries(editor.readPlaylist(selectedTask.Name));
    if (filePosition >= 0)
        zoneChoice()->setZones(editor.zones(),
                               TaskZones::chosenZones(editor.zones(), selectedTask.Name),
                               TaskZones::coversNone(editor.zones(), selectedTask.Name));
}

void CModifyTaskDlg::accept()
{
    if (m_filePosition < 0) {
        editor().list().showAllTasks();
        TaskDialogBase::accept();
        return;
    }
    // A task that another window changed, moved or deleted meanwhile is reported, not
    // dropped in silence, and before the name check, which would compare with the wrong task.
    if (!editor().stillStored(m_filePosition, m_shown)) {
        editor().list().showAllTasks();
        reportSave(TaskEditor::Result::TaskMoved);
        TaskDialogBase::accept();
        return;
    }
    const TaskFormValues entered = values();
    if (!acceptName(editor().checkChangedName(m_filePosition, entered.name)))
        return;
    const TaskRecord stored = editor().storedTask(m_filePosition);
    TaskRecord row = TaskForm::formRow(entered, stored);
    if (!acceptTimes(row, m_filePosition, &stored))
        return;
    const TaskEditor::Result result =
        editor().modifyTask(m_filePosition, m_shown, row, playlistEntries());
    if (result == TaskEditor::Result::TaskMoved)
        editor().list().showAllTasks();
    if (!reportSave(result))
        return;
    // Written only when the user changed the choice: what another program set meanwhile for
    // a task whose zones were left alone here stays.
    if ((result == TaskEditor::Result::Saved || result == TaskEditor::Result::PlaylistNotSaved) &&
        zoneChoice()->changedByUser())
        saveZones(row.Name);
    TaskDialogBase::accept();
}
