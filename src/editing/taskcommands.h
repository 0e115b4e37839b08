#pragma once

#include "taskeditor.h"
#include "taskrecord.h"

#include <QObject>

class QWidget;
class UserPrompts;

// The main view's commands on the task list: add (1019), modify (1021 and a double-click),
// delete (1022) and "删除.." (32787), which only takes a row off the screen. The designated
// task is the one shown in row SelectedRow when the command is given; its position in the task
// file carries it through the reload that every change starts with.
class TaskCommands final : public QObject
{
    Q_OBJECT
public:
    TaskCommands(TaskEditor& editor, UserPrompts& prompts, QWidget* window,
                 QObject* parent = nullptr);

    // Every mouse click in the list: the row under the pointer, -1 when it hits no row.
    // Keyboard selection and refilling the list do not change it.
    void setSelectedRow(int row) { m_selectedRow = row; }
    int SelectedRow() const { return m_selectedRow; }
    // Columns 0 to 5 of the row the last modify command opened (empty texts for no row).
    const TaskRecord& SelectedTask() const { return m_selectedTask; }

    void addTask();
    void modifyTask();
    void deleteTask();
    void removeDisplayedRow();

signals:
    // A change reached the task file and the scheduler's table.
    void tasksChanged();

private:
    TaskEditor& m_editor;
    UserPrompts& m_prompts;
    QWidget* m_window;
    int m_selectedRow = -1;
    TaskRecord m_selectedTask;
};
