#include "taskfile.h"

#include "datadir.h"

#include <QFile>

using namespace Qt::Literals::StringLiterals;

QList<TaskRecord> tasksFromDocument(const IniDocument& doc)
{
    QList<QByteArray> names;
    for (const QString& key : TaskRecord::keys())
        names.append(doc.encodeName(key));
    QList<TaskRecord> tasks;
    tasks.reserve(doc.sectionCount());
    for (int s = 0; s < doc.sectionCount(); ++s) {
        const auto values = doc.valuesIn(doc.firstSectionLike(s), names);
        const auto field = [&values](int i) {
            return values[static_cast<size_t>(i)].value_or(QString());
        };
        tasks.append({field(0), field(1), field(2), field(3), field(4), field(5), field(6)});
    }
    return tasks;
}

IniDocument taskDocument(const QList<TaskRecord>& rows)
{
    IniDocument doc;
    const QStringList& keys = TaskRecord::keys();
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const int section = doc.appendSection(QString(u"FileInfo"_s + QString::number(r)));
        const QStringList fields = rows[r].fields();
        for (qsizetype k = 0; k < keys.size(); ++k)
            doc.appendKey(section, keys[k], fields[k]);
    }
    return doc;
}

QList<TaskRecord> ReadTaskFile(const QString& dir)
{
    return tasksFromDocument(IniDocument::fromFile(DataFilePath(dir, DataFile::Tasks)));
}

bool WriteTaskFile(const QString& dir, const QList<TaskRecord>& rows)
{
    const QString path = DataFilePath(dir, DataFile::Tasks);
    if (rows.isEmpty())
        return !QFile::exists(path) || QFile::remove(path);
    return taskDocument(rows).saveTo(path);
}

void LoadTaskTable(const QString& dir, TaskTable& table)
{
    table.assign(ReadTaskFile(dir));
}
