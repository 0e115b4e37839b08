#pragma once

#include "taskfile.h"
#include "tasklistaccess.h"

#include <QList>
#include <algorithm>
#include <functional>

// The main view's task list as the commands see it: displayed rows, each with the position of
// its task in the task file, refilled from the file, filtered and sorted like the real list.
class FakeTaskList final : public TaskListAccess
{
public:
    struct Row
    {
        TaskRecord record;
        int filePosition;
    };

    explicit FakeTaskList(QString dir) : m_dir(std::move(dir)) { showAllTasks(); }

    int rowCount() const override { return static_cast<int>(rows.size()); }
    TaskRecord rowRecord(int row) const override
    {
        return row >= 0 && row < rowCount() ? rows.at(row).record : TaskRecord{};
    }
    int rowFilePosition(int row) const override
    {
        return row >= 0 && row < rowCount() ? rows.at(row).filePosition : -1;
    }
    void showAllTasks() override
    {
        ++refills;
        rows.clear();
        const QList<TaskRecord> tasks = ReadTaskFile(m_dir);
        for (int i = 0; i < tasks.size(); ++i)
            rows.append({tasks.at(i), i});
    }
    void removeDisplayedRow(int row) override { rows.removeAt(row); }
    int selectionMark() const override { return mark; }

    void keepOnly(const std::function<bool(const TaskRecord&)>& passes)
    {
        rows.removeIf([&](const Row& r) { return !passes(r.record); });
    }
    void sortByName(bool descending)
    {
        std::stable_sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) {
            return descending ? b.record.Name < a.record.Name : a.record.Name < b.record.Name;
        });
    }
    QStringList names() const
    {
        QStringList result;
        for (const Row& r : rows)
            result.append(r.record.Name);
        return result;
    }

    QList<Row> rows;
    int mark = -1;
    int refills = 0;

private:
    QString m_dir;
};
