#pragma once

#include <QString>

// Why the last failed save of this thread failed: the file and the system's error number.
// Every save of the store records its failure here (the way errno does), so that the
// program's messages can say which file, in which folder, and why, whatever layer the save
// went through.
struct SaveFailure
{
    static constexpr int Unreadable = -1; // the existing file could not be read to be edited

    QString path;
    int error = 0;
};

void recordSaveFailure(const QString& path, int error);
SaveFailure lastSaveFailure();

// The message of a failed save, one shape for every file: what was not saved, then the
// file, its folder and the reason in a user's words (磁盘已满, 没有写入权限, 文件夹不存在, …)
// with what to do, then `consequence` (for example that the task file is unchanged).
QString SaveFailureMessage(const QString& what, const QString& consequence = {});
QString SaveFailureMessage(const QString& what, const SaveFailure& failure,
                           const QString& consequence = {});
// The same facts in English, for the command line.
QString SaveFailureInEnglish();
