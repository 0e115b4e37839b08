#include "datasession.h"

#include "backup.h"
#include "datadir.h"
#include "holidays.h"
#include "ini/savefailure.h"
#include "options.h"
#include "playlist.h"
#include "shutdowntime.h"
#include "taskedit.h"
#include "taskfile.h"
#include "taskname.h"
#include "workdays.h"

#include <QSet>

using namespace Qt::Literals::StringLiterals;

namespace {

QList<TaskRecord> rowsOf(const TaskTable& table)
{
    return table.slotList().first(table.taskCount());
}

} // namespace

DataSession::DataSession(QString dataDir, QObject* parent)
    : QObject(parent), m_dataDir(std::move(dataDir))
{}

QStringList DataSession::playlist(const QString& taskName) const
{
    return m_playlists.value(TrimmedTaskName(taskName));
}

bool DataSession::restDayChecked(int dayOfWeek) const
{
    return dayOfWeek >= 0 && dayOfWeek <= 6 && option(OptionKey::restDay(dayOfWeek));
}

bool DataSession::shutdownEnabled() const
{
    return option(OptionKey::Shutdown);
}

void DataSession::load(Parts parts)
{
    // Taken before the first reading, so that whatever another program writes from now on,
    // even while the files are being read, differs from it and is reloaded.
    if (!m_loaded)
        m_firstPicture = DataFolderWatcher::takePicture(m_dataDir);
    m_loaded = true;
    emit changed(readAll(parts, true));
}

DataSession::Parts DataSession::reload()
{
    const Parts parts = readAll(All, false);
    if (parts)
        emit changed(parts);
    return parts;
}

QHash<QString, QStringList> DataSession::readPlaylists() const
{
    // Only the playlists that hold something: a task without a playlist file is no change.
    QHash<QString, QStringList> playlists;
    QSet<QString> seen;
    for (int i = 0; i < m_tasks.taskCount(); ++i) {
        const QString name = TrimmedTaskName(m_tasks.at(i).Name);
        if (seen.contains(name))
            continue;
        seen.insert(name);
        if (QStringList entries = ReadPlaylist(m_dataDir, name); !entries.isEmpty())
            playlists.insert(name, std::move(entries));
    }
    return playlists;
}

DataSession::Parts DataSession::readAll(Parts which, bool force)
{
    Parts parts;
    // A table that reads the same stays as it is, so that the scheduler's index over it
    // and the window's lists are not rebuilt for nothing.
    if (which & Tasks) {
        TaskTable tasks;
        LoadTaskTable(m_dataDir, tasks);
        if (force || rowsOf(tasks) != rowsOf(m_tasks)) {
            m_tasks = tasks;
            parts |= Tasks;
        }
    }
    if (which & Playlists) {
        QHash<QString, QStringList> playlists = readPlaylists();
        if (force || playlists != m_playlists) {
            m_playlists = std::move(playlists);
            parts |= Playlists;
        }
    }
    if (which & Holidays) {
        HolidayTable holidays;
        LoadHolidays(m_dataDir, holidays);
        if (force || holidays.entries() != m_holidays.entries() ||
            holidays.workdays() != m_holidays.workdays()) {
            m_holidays = holidays;
            parts |= Holidays;
        }
    }
    if (which & Options) {
        const QMap<QString, bool> options = ReadOptions(m_dataDir);
        if (force || options != m_options) {
            m_options = options;
            parts |= Options;
        }
    }
    if (which & Zones) {
        QString problem;
        ZoneSet zones = ZoneSet::read(m_dataDir, &problem);
        if (!problem.isEmpty())
            qWarning("tavolet: %s", qPrintable(problem));
        if (force || zones != m_zones) {
            m_zones = std::move(zones);
            parts |= Zones;
        }
    }
    if (which & ShutdownTime) {
        const QString shutdown = ReadShutdownTime(m_dataDir);
        if (force || shutdown != m_shutdownTime) {
            m_shutdownTime = shutdown;
            parts |= ShutdownTime;
        }
    }
    return parts;
}

bool DataSession::setOption(QStringView key, bool on)
{
    if (!WriteOption(m_dataDir, key.toString(), on))
        return false;
    if (m_options.value(key.toString(), false) != on) {
        m_options.insert(key.toString(), on);
        emit changed(Options);
    }
    return true;
}

bool DataSession::setShutdownTime(const QString& time)
{
    if (!WriteShutdownTime(m_dataDir, time))
        return false;
    if (time != m_shutdownTime) {
        m_shutdownTime = time;
        emit changed(ShutdownTime);
    }
    return true;
}

bool DataSession::writeCalendar(const QStringList& holidays, const QStringList& workdays)
{
    if (!WriteCalendarFile(m_dataDir, holidays, workdays, m_holidays))
        return false;
    emit changed(Holidays);
    return true;
}

bool DataSession::addWorkday(const QStringList& holidays, const QStringList& workdays,
                             const QString& date)
{
    QStringList holidayOrder = holidays;
    QStringList workdayOrder = workdays;
    if (!AddWorkday(m_dataDir, holidayOrder, workdayOrder, date, m_holidays))
        return false;
    emit changed(Holidays);
    return true;
}

bool DataSession::importCalendar(const QStringList& holidayOrder, const QStringList& workdayOrder,
                                 const QStringList& holidays, const QStringList& workdays,
                                 int* added)
{
    QStringList shownHolidays = holidayOrder;
    QStringList shownWorkdays = workdayOrder;
    if (!AddCalendarDates(m_dataDir, shownHolidays, shownWorkdays, holidays, workdays, m_holidays,
                          added))
        return false;
    emit changed(Holidays);
    return true;
}

bool DataSession::importBackup(const QString& folder, SaveFailure* failure)
{
    const bool copied = CopyIniFiles(folder, m_dataDir);
    if (failure)
        *failure = lastSaveFailure(); // before the reload reads the files
    // Also after a partial copy: what is shown and scheduled is what the folder now holds.
    reload();
    return copied;
}

void DataSession::playlistsAfterEdit(const QString& taskName)
{
    // The names no task has any more go; the edited task's playlist is read back as saved.
    QSet<QString> names;
    for (int i = 0; i < m_tasks.taskCount(); ++i)
        names.insert(TrimmedTaskName(m_tasks.at(i).Name));
    m_playlists.removeIf([&names](const auto& entry) { return !names.contains(entry.key()); });
    const QString name = TrimmedTaskName(taskName);
    m_playlists.remove(name);
    if (!names.contains(name))
        return;
    if (QStringList entries = ReadPlaylist(m_dataDir, name); !entries.isEmpty())
        m_playlists.insert(name, std::move(entries));
}

bool DataSession::stillStored(int filePosition, const TaskRecord& shown) const
{
    const QList<TaskRecord> tasks = ReadTaskFile(m_dataDir);
    if (filePosition < 0 || filePosition >= tasks.size())
        return false;
    TaskRecord stored = tasks.at(filePosition);
    stored.Notes = shown.Notes;
    return stored == shown;
}

DataSession::TaskEdit DataSession::addTask(const TaskRecord& newTask, const QStringList& playlist)
{
    const TaskRecord task = newTask;
    if (!AddTask(m_dataDir, task, m_tasks))
        return TaskEdit::TaskNotSaved;
    // The playlist is written after the task file, so that a task that could not be saved
    // leaves no playlist behind; a playlist that could not be saved is reported on its own.
    const bool saved = WritePlaylist(m_dataDir, task.Name, playlist);
    playlistsAfterEdit(task.Name);
    emit changed(Tasks | Playlists);
    return saved ? TaskEdit::Saved : TaskEdit::PlaylistNotSaved;
}

DataSession::TaskEdit DataSession::modifyTask(int filePosition, const TaskRecord& shown,
                                              const TaskRecord& changedTask,
                                              const QStringList& playlist)
{
    // Copies: the caller's records may be rows of the table that the edit replaces.
    const TaskRecord task = changedTask;
    if (!stillStored(filePosition, shown))
        return TaskEdit::TaskMoved;
    if (!ModifyTask(m_dataDir, filePosition, task, m_tasks))
        return TaskEdit::TaskNotSaved;
    const bool saved = WritePlaylist(m_dataDir, task.Name, playlist);
    playlistsAfterEdit(task.Name);
    // A renamed task's zones went with it (ModifyTask).
    emit changed(Tasks | Playlists | zonesAfterEdit());
    return saved ? TaskEdit::Saved : TaskEdit::PlaylistNotSaved;
}

DataSession::TaskEdit DataSession::deleteTask(int filePosition, const TaskRecord& shownTask)
{
    // A copy: the caller's record may be a row of the table that the edit replaces.
    const TaskRecord shown = shownTask;
    if (!stillStored(filePosition, shown))
        return TaskEdit::TaskMoved;
    // The task file is rewritten before the playlist goes, so that a failed save loses
    // nothing. A playlist that another task of the same name still uses stays.
    if (!DeleteTask(m_dataDir, filePosition, m_tasks))
        return TaskEdit::TaskNotSaved;
    const QString name = TrimmedTaskName(shown.Name);
    bool shared = false;
    for (int i = 0; i < m_tasks.taskCount() && !shared; ++i)
        shared = TrimmedTaskName(m_tasks.at(i).Name) == name;
    if (!shared)
        DeletePlaylist(m_dataDir, shown.Name);
    playlistsAfterEdit(shown.Name);
    emit changed(Tasks | Playlists | zonesAfterEdit());
    return TaskEdit::Saved;
}

DataSession::Parts DataSession::zonesAfterEdit()
{
    return readAll(Zones, false);
}

DataSession::ZoneEdit DataSession::setTaskZones(const QString& task, const QStringList& zones,
                                                QString* reason)
{
    QString why;
    const auto refuse = [&](const QString& text) {
        if (reason)
            *reason = text;
        return ZoneEdit::Refused;
    };
    // The name as the task file gives it back, which is the name the timetable knows.
    QString name;
    bool held = false;
    for (const TaskRecord& stored : ReadTaskFile(m_dataDir))
        if (!held && TrimmedTaskName(stored.Name) == TrimmedTaskName(task)) {
            name = stored.Name;
            held = true;
        }
    const bool everywhere = zones.isEmpty() || zones == QStringList{ZoneSet::kWholeCampus};
    // A task that is not there, or has no name the file could hold, plays nowhere else.
    if ((!held || name.isEmpty()) && everywhere)
        return ZoneEdit::Saved;
    if (!held)
        return refuse(u"没有播放任务“%1”"_s.arg(task));
    if (name.isEmpty())
        return refuse(u"没有名称的播放任务不能指定播放分区"_s);
    ZoneSet fresh = ZoneSet::read(m_dataDir);
    const QStringList before = fresh.namedZones(name);
    const bool wasNamed = fresh.assignments().contains(name);
    if (!fresh.assign(name, zones, &why))
        return refuse(why);
    const bool same =
        wasNamed == fresh.assignments().contains(name) && before == fresh.namedZones(name);
    if (!same && !fresh.write(m_dataDir))
        return ZoneEdit::NotSaved;
    if (reason)
        reason->clear();
    if (readAll(Zones, false))
        emit changed(Zones);
    return ZoneEdit::Saved;
}

void DataSession::followFolder(const DataFolderWatcher::Options& options)
{
    delete m_watcher;
    // Compared with the picture taken before the first reading: a change written between
    // that reading and now is not lost.
    m_watcher = new DataFolderWatcher(
        m_dataDir, m_loaded ? m_firstPicture : DataFolderWatcher::takePicture(m_dataDir), options,
        this);
    connect(m_watcher, &DataFolderWatcher::filesChanged, this, [this] { reload(); });
}
