#include "editscript.h"

#include "datadir.h"
#include "holidays.h"
#include "options.h"
#include "playlist.h"
#include "shutdowntime.h"
#include "taskedit.h"
#include "taskfile.h"

#include <QRandomGenerator>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int kMaxTasks = 40;

const QStringList kModes{u"顺序播放"_s, u"循环播放"_s, u"随机播放"_s};
const QStringList kDays{u"每天"_s, u"周一周三周五"_s, u"周六周日"_s, u"指定的一天"_s};

QString clockText(QRandomGenerator& rng)
{
    return u"%1:%2:%3"_s.arg(rng.bounded(24), 2, 10, QChar(u'0'))
        .arg(rng.bounded(60), 2, 10, QChar(u'0'))
        .arg(rng.bounded(60), 2, 10, QChar(u'0'));
}

TaskRecord randomTask(QRandomGenerator& rng, const QString& name)
{
    TaskRecord t;
    t.Name = name;
    t.Device = kDays[rng.bounded(kDays.size())];
    const QString date = t.Device == u"指定的一天"
                             ? u"2025-%1-%2 "_s.arg(rng.bounded(1, 13), 2, 10, QChar(u'0'))
                                   .arg(rng.bounded(1, 29), 2, 10, QChar(u'0'))
                             : QString();
    t.Time = date + clockText(rng);
    t.Duration = date + clockText(rng);
    t.Type = QString::number(rng.bounded(7) * 10000);
    t.Recurrence = kModes[rng.bounded(kModes.size())];
    return t;
}

QStringList randomPlaylist(QRandomGenerator& rng, const QString& name)
{
    QStringList lines;
    const int n = rng.bounded(0, 6);
    for (int i = 0; i < n; ++i) {
        if (rng.bounded(4) == 0)
            lines << u"http://127.0.0.1:8000/广播/%1-%2.mp3"_s.arg(name).arg(i);
        else
            lines << u"/srv/铃声/%1 第%2首.mp3"_s.arg(name).arg(i);
    }
    return lines;
}

EditStep step(EditStep::Kind kind, QString file)
{
    EditStep s;
    s.kind = kind;
    s.file = std::move(file);
    return s;
}

QString playlistFile(const QString& name)
{
    return name + u".ini"_s;
}

} // namespace

EditScript makeEditScript(quint32 seed, int edits)
{
    QRandomGenerator rng(seed);
    EditScript script;
    QList<TaskRecord> tasks;
    QStringList holidays;
    int named = 0;
    const QString taskFile = DataFile::Tasks.toString();
    auto push = [&](EditStep s) {
        script.steps << s;
        script.tasksAfter << tasks;
    };
    script.tasksAfter << tasks;
    script.steps.reserve(edits * 2);
    for (int e = 0; e < edits; ++e) {
        const int roll = rng.bounded(100);
        if (tasks.isEmpty() || (roll < 35 && tasks.size() < kMaxTasks)) {
            EditStep add = step(EditStep::Kind::AddTask, taskFile);
            add.task = randomTask(rng, u"任务%1"_s.arg(++named));
            tasks << add.task;
            push(add);
            EditStep list = step(EditStep::Kind::WritePlaylist, playlistFile(add.task.Name));
            list.name = add.task.Name;
            list.entries = randomPlaylist(rng, list.name);
            push(list);
        } else if (roll < 55) {
            EditStep mod = step(EditStep::Kind::ModifyTask, taskFile);
            mod.position = rng.bounded(static_cast<int>(tasks.size()));
            // A third of the modifications rename the task; the old playlist file stays.
            const QString name =
                rng.bounded(3) == 0 ? u"任务%1"_s.arg(++named) : tasks[mod.position].Name;
            mod.task = randomTask(rng, name);
            tasks[mod.position] = mod.task;
            push(mod);
            EditStep list = step(EditStep::Kind::WritePlaylist, playlistFile(name));
            list.name = name;
            list.entries = randomPlaylist(rng, name);
            push(list);
        } else if (roll < 70) {
            const int position = rng.bounded(static_cast<int>(tasks.size()));
            EditStep drop =
                step(EditStep::Kind::DeletePlaylist, playlistFile(tasks[position].Name));
            drop.name = tasks[position].Name;
            push(drop);
            EditStep del = step(EditStep::Kind::DeleteTask, taskFile);
            del.position = position;
            tasks.removeAt(position);
            push(del);
        } else if (roll < 80 || (roll < 85 && holidays.isEmpty())) {
            EditStep add = step(EditStep::Kind::AddHoliday, DataFile::Holidays.toString());
            add.text = u"2025-%1-%2"_s.arg(rng.bounded(1, 13), 2, 10, QChar(u'0'))
                           .arg(rng.bounded(1, 29), 2, 10, QChar(u'0'));
            holidays.insert(HolidayInsertPosition(holidays, add.text), add.text);
            push(add);
        } else if (roll < 85) {
            EditStep del = step(EditStep::Kind::DeleteHoliday, DataFile::Holidays.toString());
            del.position = rng.bounded(static_cast<int>(holidays.size()));
            holidays.removeAt(del.position);
            push(del);
        } else if (roll < 95) {
            EditStep opt = step(EditStep::Kind::WriteOption, DataFile::Options.toString());
            opt.name = OptionKeys()[rng.bounded(static_cast<int>(OptionKeys().size()))];
            opt.on = rng.bounded(2) == 1;
            push(opt);
        } else {
            EditStep shut =
                step(EditStep::Kind::WriteShutdownTime, DataFile::ShutdownTime.toString());
            shut.text = clockText(rng);
            push(shut);
        }
    }
    return script;
}

EditRunner::EditRunner(QString dir) : m_dir(std::move(dir))
{
    LoadTaskTable(m_dir, m_tasks);
    m_holidayOrder = HolidayListOrder(LoadHolidays(m_dir, m_holidays));
}

bool EditRunner::run(const EditStep& s)
{
    switch (s.kind) {
    case EditStep::Kind::AddTask:
        return AddTask(m_dir, s.task, m_tasks);
    case EditStep::Kind::ModifyTask:
        return ModifyTask(m_dir, s.position, s.task, m_tasks);
    case EditStep::Kind::DeleteTask:
        return DeleteTask(m_dir, s.position, m_tasks);
    case EditStep::Kind::WritePlaylist:
        return WritePlaylist(m_dir, s.name, s.entries);
    case EditStep::Kind::DeletePlaylist:
        return DeletePlaylist(m_dir, s.name);
    case EditStep::Kind::AddHoliday:
        return AddHoliday(m_dir, m_holidayOrder, s.text, m_holidays);
    case EditStep::Kind::DeleteHoliday:
        return DeleteHoliday(m_dir, m_holidayOrder, s.position, m_holidays);
    case EditStep::Kind::WriteOption:
        return WriteOption(m_dir, s.name, s.on);
    case EditStep::Kind::WriteShutdownTime:
        return WriteShutdownTime(m_dir, s.text);
    }
    return false;
}
