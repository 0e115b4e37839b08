#pragma once

#include "taskrecord.h"

#include <QDateTime>
#include <QString>
#include <array>

// What the add and modify dialogs hold, apart from the playlist: the values of their
// controls. Forming the task row from them and reading a stored task into them are plain
// functions, so that the rules are the same for both dialogs and testable without widgets.
struct TaskFormValues
{
    enum class PlayDate
    {
        None,
        EveryDay,
        OneDay,
        Weekly
    };

    QString name;
    QString playModeLabel;
    QDateTime start;
    QDateTime date;
    QDateTime end;
    QString volume;
    PlayDate playDate = PlayDate::None;
    std::array<bool, 7> weekdays{}; // Monday first
};

namespace TaskForm {
inline constexpr QStringView EveryDay = PlayDateText::EveryDay;
inline constexpr QStringView OneDay = PlayDateText::OneDay;
inline constexpr QStringView Sequential = PlayModeText::Sequential;
inline constexpr QStringView Loop = PlayModeText::Loop;
inline constexpr QStringView Random = PlayModeText::Random;

// "周一" .. "周日", the weekday boxes' labels in box order.
QString weekdayLabel(int mondayFirstIndex);
// The volume box's offered values, in their order.
QStringList volumeChoices();

// The row formed column by column. `stored` supplies the columns that a weekly play date
// without any ticked weekday leaves as they were (all empty for a new task).
TaskRecord formRow(const TaskFormValues& values, const TaskRecord& stored = {});

// A stored task read into the modify dialog's values, with `now` for what it does not fix.
TaskFormValues valuesFromTask(const TaskRecord& task, const QDateTime& now);
} // namespace TaskForm
