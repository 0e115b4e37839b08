#include "taskformvalues.h"

#include "localmoment.h"
#include "momenttext.h"

using namespace Qt::Literals::StringLiterals;

namespace {
LocalMoment momentOf(const QDateTime& dateTime)
{
    const QDate d = dateTime.date();
    const QTime t = dateTime.time();
    return {d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), 0};
}

// Reads a full moment with the stored-moment pattern; false when not all six fields read or
// they name no date-time (30 February, 25 o'clock, a year outside 100..9999), which would
// otherwise roll over into another day.
bool readMoment(const QString& text, QDateTime* into)
{
    const ParsedMoment parsed = parseFullMoment(text);
    const LocalMoment& m = parsed.moment;
    if (parsed.fieldsRead < 6 || m.year < 100 || m.year > 9999 ||
        !QDate::isValid(m.year, m.month, m.day) || !QTime::isValid(m.hour, m.minute, m.second))
        return false;
    *into = QDateTime::fromSecsSinceEpoch(fromLocalMoment(parsed.moment));
    return true;
}
} // namespace

QString TaskForm::weekdayLabel(int mondayFirstIndex)
{
    static const QStringList labels{u"周一"_s, u"周二"_s, u"周三"_s, u"周四"_s,
                                    u"周五"_s, u"周六"_s, u"周日"_s};
    return labels.value(mondayFirstIndex);
}

QStringList TaskForm::volumeChoices()
{
    return {u"0"_s,     u"10000"_s, u"20000"_s, u"30000"_s,
            u"40000"_s, u"50000"_s, u"60000"_s, u"65535"_s};
}

TaskRecord TaskForm::formRow(const TaskFormValues& values, const TaskRecord& stored)
{
    TaskRecord row = stored;
    row.Name = values.name;
    row.Recurrence = values.playModeLabel;
    row.Type = values.volume;
    row.Notes.clear();
    const QString start = formatTimeOfDay(momentOf(values.start));
    const QString end = formatTimeOfDay(momentOf(values.end));
    const QString date = formatDate(momentOf(values.date));
    if (values.playDate == TaskFormValues::PlayDate::EveryDay) {
        row.Device = EveryDay.toString();
        row.Time = start;
        row.Duration = end;
    }
    if (values.playDate == TaskFormValues::PlayDate::OneDay) {
        row.Device = OneDay.toString();
        row.Time = date + u' ' + start;
        row.Duration = date + u' ' + end;
    }
    QString weekdays;
    for (int i = 0; i < 7; ++i) {
        if (!values.weekdays[i])
            continue;
        weekdays += weekdayLabel(i);
        row.Device = weekdays;
        row.Time = start;
        row.Duration = end;
    }
    return row;
}

TaskFormValues TaskForm::valuesFromTask(const TaskRecord& task, const QDateTime& now)
{
    TaskFormValues values;
    values.start = values.date = values.end = now;
    values.name = task.Name;
    values.playModeLabel = task.Recurrence;
    values.volume = task.Type;
    for (int i = 0; i < 7; ++i) {
        if (task.Device.contains(weekdayLabel(i))) {
            values.weekdays[i] = true;
            values.playDate = TaskFormValues::PlayDate::Weekly;
        }
    }
    const bool everyDay = task.Device == EveryDay;
    if (everyDay || task.Device == OneDay) {
        values.playDate =
            everyDay ? TaskFormValues::PlayDate::EveryDay : TaskFormValues::PlayDate::OneDay;
        values.weekdays.fill(false);
    }
    if (task.Time.size() == 19 || task.Duration.size() == 19) {
        if (readMoment(task.Time, &values.start))
            values.date = values.start;
        readMoment(task.Duration, &values.end);
    } else if (task.Time.size() == 8 || task.Duration.size() == 8) {
        const QString today = formatDate(momentOf(now)) + u' ';
        readMoment(today + task.Time, &values.start);
        readMoment(today + task.Duration, &values.end);
    }
    return values;
}
