#pragma once

#include "ini/inidocument.h"
#include "taskrecord.h"

#include <QList>
#include <QString>

// The task file "song.ini": one section per task, FileInfo0, FileInfo1, ..., each with the
// seven keys of TaskRecord. Every section present is read, in file order, whatever its
// name; a section that appears twice reads as its first occurrence both times.

// Every task of the file; a missing file gives none.
QList<TaskRecord> ReadTaskFile(const QString& dir);

// Replaces the file with the rows as FileInfo0 .. FileInfo<n-1>, in one atomic save; with no
// rows the file is removed. False when it could not be saved: the old file is unchanged.
bool WriteTaskFile(const QString& dir, const QList<TaskRecord>& rows);

// Fills the table from the file; a missing file leaves every slot empty.
void LoadTaskTable(const QString& dir, TaskTable& table);

// The same readings from a document already in memory.
QList<TaskRecord> tasksFromDocument(const IniDocument& doc);
IniDocument taskDocument(const QList<TaskRecord>& rows);
