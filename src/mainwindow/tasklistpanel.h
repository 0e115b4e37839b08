#pragma once

#include "taskfilter.h"
#include "tasklistaccess.h"

#include <QHash>
#include <QObject>

class CListCtrlCl;
class Clock;
class DialogUnits;
class QPushButton;
class QWidget;
class TaskTable;
class ZoneSet;

// The upper part of the form: task list 1001 with its sort hint, the task buttons and the four
// filter buttons. It shows the rows of the data session's task table (the task file as last
// loaded, reloaded or edited). Every row carries the position of its task in the task file,
// so the editing commands find the same task again after a reload, whatever filter or sort
// is shown.
class TaskListPanel final : public QObject, public TaskListAccess
{
    Q_OBJECT
public:
    // The 分区 column, after the others, is shown once zones are defined.
    static constexpr int kZoneColumn = 6;

    TaskListPanel(QWidget* form, const DialogUnits& units, const TaskTable& tasks,
                  const ZoneSet& zones, const Clock& clock);

    CListCtrlCl* list() const { return m_list; }
    QPushButton* button(int id) const { return m_buttons.value(id); }

    // Columns, colours, row height and fonts; once, from the view's initial update.
    void setUpColumns();
    // Refills the list from the task table with the tasks the filter lists, in file order.
    void fill(TaskFilter filter);
    // A click on a column header: that column ascending, or the other direction when it is
    // already the sorted one. Only the display changes.
    void sortByColumn(int column);
    // The 分区 column shown or hidden and its texts made anew, after the zone files changed;
    // the rows, their order and the selection stay.
    void showZones();

    // The filter of the last fill.
    TaskFilter filter() const { return m_filter; }
    int sortColumn() const { return m_sortColumn; }
    bool sortAscending() const { return m_ascending; }
    // The row last clicked with the mouse, -1 for none or a click beside the rows.
    int selectedRow() const { return m_selectedRow; }

    int rowCount() const override;
    TaskRecord rowRecord(int row) const override;
    int rowFilePosition(int row) const override;
    void showAllTasks() override;
    void removeDisplayedRow(int row) override;
    int selectionMark() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // Double-click on the list: the modify command, for the row recorded by the click.
    void modifyRequested();

private:
    void fitColumns();

    const TaskTable& m_tasks;
    const ZoneSet& m_zones;
    const Clock& m_clock;
    CListCtrlCl* m_list;
    QHash<int, QPushButton*> m_buttons;
    TaskFilter m_filter = TaskFilter::All;
    int m_sortColumn = -1;
    bool m_ascending = true;
    int m_selectedRow = -1;
    int m_fittedWidth = -1;
};
