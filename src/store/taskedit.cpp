#include "taskedit.h"

#include "datadir.h"
#include "ini/inidocument.h"
#include "ini/savefailure.h"
#include "taskfile.h"
#include "zones.h"

#include <algorithm>

#include <QFile>

#include <optional>

namespace {

// Step 1. A task file that exists but cannot be read stops the edit: writing the changed
// row alone would replace every other task.
std::optional<QList<TaskRecord>> reloadAll(const QString& dir)
{
    const std::optional<IniDocument> doc =
        IniDocument::openForEdit(DataFilePath(dir, DataFile::Tasks));
    if (!doc)
        return std::nullopt;
    return tasksFromDocument(*doc);
}

QList<TaskListRow> rowsOf(const QList<TaskRecord>& tasks)
{
    QList<TaskListRow> rows;
    rows.reserve(tasks.size());
    for (qsizetype i = 0; i < tasks.size(); ++i)
        rows.append({tasks[i], static_cast<int>(i)});
    return rows;
}

// Steps 3 and 4: write all rows, then load the table from what was written. The table is
// read from the saved bytes rather than the disk: they are the same file.
bool writeAndReload(const QString& dir, QList<TaskRecord> rows, TaskTable& table,
                    QList<TaskListRow>* rowsAfter)
{
    for (TaskRecord& row : rows)
        row.Notes.clear();
    const QString path = DataFilePath(dir, DataFile::Tasks);
    QList<TaskRecord> written;
    if (rows.isEmpty()) {
        if (QFile::exists(path) && ::unlink(QFile::encodeName(path).constData()) != 0) {
            recordSaveFailure(path, errno);
            return false;
        }
    } else {
        const IniDocument doc = taskDocument(rows);
        if (!doc.saveTo(path))
            return false;
        written = tasksFromDocument(IniDocument::fromBytes(doc.toBytes()));
    }
    table.assign(written);
    if (rowsAfter)
        *rowsAfter = rowsOf(written);
    return true;
}

} // namespace

bool AddTask(const QString& dir, const TaskRecord& task, TaskTable& table,
             QList<TaskListRow>* rowsAfter)
{
    std::optional<QList<TaskRecord>> rows = reloadAll(dir);
    if (!rows)
        return false;
    rows->append(task);
    return writeAndReload(dir, std::move(*rows), table, rowsAfter);
}

bool ModifyTask(const QString& dir, int filePosition, const TaskRecord& task, TaskTable& table,
                QList<TaskListRow>* rowsAfter)
{
    std::optional<QList<TaskRecord>> rows = reloadAll(dir);
    if (!rows || filePosition < 0 || filePosition >= rows->size())
        return false;
    const QString before = (*rows)[filePosition].Name;
    (*rows)[filePosition] = task;
    if (!writeAndReload(dir, std::move(*rows), table, rowsAfter))
        return false;
    // The zones the task plays in go with its new name, also when another task keeps the
    // old one (the old name's line stays for it).
    FollowTaskRename(dir, before, task.Name);
    return true;
}

bool DeleteTask(const QString& dir, int filePosition, TaskTable& table,
                QList<TaskListRow>* rowsAfter)
{
    std::optional<QList<TaskRecord>> rows = reloadAll(dir);
    if (!rows || filePosition < 0 || filePosition >= rows->size())
        return false;
    const QString name = rows->at(filePosition).Name;
    rows->removeAt(filePosition);
    const bool held = std::any_of(rows->cbegin(), rows->cend(),
                                  [&](const TaskRecord& r) { return r.Name == name; });
    if (!writeAndReload(dir, std::move(*rows), table, rowsAfter))
        return false;
    if (!held)
        FollowTaskDelete(dir, name);
    return true;
}
