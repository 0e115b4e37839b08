#include "tasklistpanel.h"

#include "clock.h"
#include "commandids.h"
#include "formcontrol.h"
#include "gbkorder.h"
#include "headerctrlcl.h"
#include "listctrlcl.h"
#include "taskrecord.h"
#include "taskzones.h"
#include "zones.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

namespace {

struct ButtonSpec
{
    int id;
    const char16_t* text;
    int x, y, width, height;
};

constexpr ButtonSpec kButtons[] = {
    {CommandId::AddTask, u"新增", 90, 125, 52, 20},
    {CommandId::ModifyTask, u"修改", 145, 125, 52, 20},
    {CommandId::DeleteTask, u"删除", 200, 125, 52, 20},
    {CommandId::Today, u"本日任务", 346, 125, 41, 20},
    {CommandId::Week, u"本周", 388, 125, 41, 20},
    {CommandId::Month, u"本月", 430, 125, 41, 20},
    {CommandId::All, u"所有", 472, 125, 41, 20},
};

struct ColumnSpec
{
    const char16_t* title;
    int width;
    QColor background;
    // The share of the width while the 分区 column is shown: the others give up their slack,
    // so that at the default size (the list's scroll bar shown) every title, a date with its
    // time, the five weekdays and two zones all stay whole.
    int widthWithZones;
};

const ColumnSpec kColumns[] = {
    {u"播放任务名称", 130, QColor(255, 240, 240), 112},
    {u"开始时间", 160, QColor(228, 203, 216), 149},
    {u"结束时间", 160, QColor(249, 205, 178), 149},
    {u"音量", 80, QColor(247, 239, 186), 43},
    {u"播放日期", 188, QColor(204, 233, 206), 156},
    {u"播放模式", 85, QColor(136, 255, 196), 77},
    {u"分区", 120, QColor(205, 222, 250), 118}, // hidden without zones
};

} // namespace

TaskListPanel::TaskListPanel(QWidget* form, const DialogUnits& units, const TaskTable& tasks,
                             const ZoneSet& zones, const Clock& clock)
    : QObject(form), m_tasks(tasks), m_zones(zones), m_clock(clock),
      m_list(placeControl(new CListCtrlCl(form), 1001, units, 12, 17, 536, 104))
{
    placeControl(new QLabel(u"点击表格标题栏可以进行排序"_s, form), 0, units, 419, 6, 113, 11);
    placeControl(new QLabel(u" 定时播放任务设置:"_s, form), 0, units, 15, 131, 72, 9);
    for (const ButtonSpec& spec : kButtons)
        m_buttons.insert(spec.id,
                         placeControl(new QPushButton(QString::fromUtf16(spec.text), form), spec.id,
                                      units, spec.x, spec.y, spec.width, spec.height));
    connect(m_list->headerCtrl(), &QHeaderView::sectionClicked, this, &TaskListPanel::sortByColumn);
    connect(m_list, &CListCtrlCl::rowClicked, this, [this](int row) { m_selectedRow = row; });
    connect(m_list, &CListCtrlCl::rowDoubleClicked, this, &TaskListPanel::modifyRequested);
    const std::pair<int, TaskFilter> filters[] = {{CommandId::All, TaskFilter::All},
                                                  {CommandId::Today, TaskFilter::Today},
                                                  {CommandId::Week, TaskFilter::Week},
                                                  {CommandId::Month, TaskFilter::Month}};
    for (const auto& [id, filter] : filters)
        connect(m_buttons.value(id), &QPushButton::clicked, this, [this, f = filter] { fill(f); });
}

void TaskListPanel::setUpColumns()
{
    for (int i = 0; i < static_cast<int>(std::size(kColumns)); ++i) {
        m_list->InsertColumn(i, QString::fromUtf16(kColumns[i].title), CListCtrlCl::FormatLeft,
                             kColumns[i].width);
        m_list->SetColumnBackground(i, kColumns[i].background);
        m_list->SetColumnTextColour(i, QColor(0, 0, 0));
    }
    m_list->SetRowHeight(18);
    m_list->SetHeaderHeightFactor(1.6);
    m_list->SetHeaderFont(18, 0);
    m_list->SetHeaderTextColour(QColor(255, 255, 255));
    m_list->SetCellFont(15, 0);
    m_list->viewport()->installEventFilter(this);
    m_list->setColumnHidden(kZoneColumn, m_zones.isEmpty());
    fitColumns();
}

void TaskListPanel::showZones()
{
    ReportListModel* items = m_list->items();
    const bool hidden = m_zones.isEmpty();
    if (m_list->isColumnHidden(kZoneColumn) != hidden) {
        m_list->setColumnHidden(kZoneColumn, hidden);
        m_fittedWidth = -1;
        fitColumns();
    }
    for (int row = 0; row < items->itemCount(); ++row) {
        const int position = static_cast<int>(items->itemData(row));
        if (position >= 0 && position < m_tasks.taskCount())
            items->setItemText(row, kZoneColumn,
                               TaskZones::columnText(m_zones, m_tasks.at(position).Name));
    }
}

void TaskListPanel::fitColumns()
{
    // The columns shown share the list's width in the proportions of their laid-out widths,
    // so that every column stays in sight, without a horizontal scroll bar, at any width.
    const int count = static_cast<int>(std::size(kColumns));
    if (m_list->items()->columnCount() < count)
        return;
    const bool zones = !m_list->isColumnHidden(kZoneColumn);
    const auto share = [zones](int i) {
        return zones ? kColumns[i].widthWithZones : kColumns[i].width;
    };
    int laidOut = 0;
    int last = 0;
    for (int i = 0; i < count; ++i)
        if (!m_list->isColumnHidden(i)) {
            laidOut += share(i);
            last = i;
        }
    const int available = m_list->viewport()->width();
    if (available <= 0 || available == m_fittedWidth)
        return;
    m_fittedWidth = available;
    int used = 0;
    for (int i = 0; i < count; ++i) {
        if (m_list->isColumnHidden(i))
            continue;
        const int width = i < last ? share(i) * available / laidOut : std::max(1, available - used);
        m_list->setColumnWidth(i, width);
        used += width;
    }
}

bool TaskListPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list->viewport() && event->type() == QEvent::Resize)
        fitColumns();
    return QObject::eventFilter(watched, event);
}

void TaskListPanel::fill(TaskFilter filter)
{
    m_filter = filter;
    m_list->setUpdatesEnabled(false);
    ReportListModel* items = m_list->items();
    items->deleteAllItems();
    const FilterDay day = FilterDay::at(m_clock.nowSecs());
    for (int position = 0; position < m_tasks.taskCount(); ++position) {
        const TaskRecord& task = m_tasks.at(position);
        if (!PassesFilter(filter, task.Time, task.Device, day))
            continue;
        const int row = items->insertItem(items->itemCount(), task.Name);
        const QString texts[] = {task.Time,       task.Duration,
                                 task.Type,       task.Device,
                                 task.Recurrence, TaskZones::columnText(m_zones, task.Name)};
        for (int column = 1; column <= kZoneColumn; ++column)
            items->setItemText(row, column, texts[column - 1]);
        items->setItemData(row, position);
    }
    m_list->setUpdatesEnabled(true);
}

void TaskListPanel::sortByColumn(int column)
{
    if (column == m_sortColumn) {
        m_ascending = !m_ascending;
    } else {
        m_sortColumn = column;
        m_ascending = true;
    }
    const bool ascending = m_ascending;
    m_list->items()->sortRows([column, ascending](const auto& a, const auto& b) {
        const int order = GbkOrder::compare(a.texts.value(column), b.texts.value(column));
        return ascending ? order < 0 : order > 0;
    });
}

int TaskListPanel::rowCount() const
{
    return m_list->items()->itemCount();
}

TaskRecord TaskListPanel::rowRecord(int row) const
{
    const ReportListModel* items = m_list->items();
    if (row < 0 || row >= items->itemCount())
        return {};
    TaskRecord record;
    record.Name = items->itemText(row, 0);
    record.Time = items->itemText(row, 1);
    record.Duration = items->itemText(row, 2);
    record.Type = items->itemText(row, 3);
    record.Device = items->itemText(row, 4);
    record.Recurrence = items->itemText(row, 5);
    return record;
}

int TaskListPanel::rowFilePosition(int row) const
{
    const ReportListModel* items = m_list->items();
    return row >= 0 && row < items->itemCount() ? static_cast<int>(items->itemData(row)) : -1;
}

void TaskListPanel::showAllTasks()
{
    fill(TaskFilter::All);
}

void TaskListPanel::removeDisplayedRow(int row)
{
    m_list->items()->deleteItem(row);
}

int TaskListPanel::selectionMark() const
{
    return m_list->selectionMark();
}
