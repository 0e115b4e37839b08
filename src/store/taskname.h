#pragma once

#include <QString>
#include <QStringView>

// A task name as the task file gives it back: without the blanks at either end that the
// file format drops (0x09-0x0D, space, 0x1A) and without one pair of matching outer quotes
// (" or '), which a read drops too. Playlist files are named by this form.
QString TrimmedTaskName(QStringView name);

// Whether a name may name a task, judged on the form TrimmedTaskName gives. Refused:
// / \ : * ? " < > | and control characters, "." and "..", and the stems of the data files ("song",
// "date", "复选控制", "定时器时间设置", in any case), and a name whose playlist file name is
// longer than a file name can be (255 bytes). An empty name passes here; it is the
// dialogs that ask for one, and its playlist file is ".ini".
bool IsValidTaskName(QStringView name);

// Whether a file name (without folder) fits the file system: at most 255 bytes.
bool FitsFileName(const QString& fileName);

// The longest task name whose playlist file "<name>.ini" fits a file name here: 251 bytes of
// UTF-8, which is 83 Chinese characters. Windows counts 255 UTF-16 units, so a task file from
// Windows may hold longer names; their playlists cannot be stored on this system.
inline constexpr int kMaxTaskNameBytes = 255 - 4;
inline constexpr int kMaxTaskNameHanzi = kMaxTaskNameBytes / 3;

// Whether the trimmed name is longer than kMaxTaskNameBytes, so that IsValidTaskName refuses
// it for that reason.
bool TaskNameTooLong(QStringView name);
