#include "datasession.h"

#include "datadir.h"
#include "holidays.h"
#include "options.h"
#include "shutdowntime.h"
#include "taskfile.h"
#include "workdays.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// The option keys of the rest-day boxes, Sunday first as the scheduler counts the days.
const QString kRestDayKeys[7] = {u"周日"_s, u"周一"_s, u"周二"_s, u"周三"_s,
                                 u"周四"_s, u"周五"_s, u"周六"_s};
const QString kShutdownKey = u"是否执行关机时间"_s;

QList<TaskRecord> rowsOf(const TaskTable& table)
{
    return table.slotList().first(table.taskCount());
}

} // namespace

DataSession::DataSession(QString dataDir, QObject* parent)
    : QObject(parent), m_dataDir(std::move(dataDir))
{}

bool DataSession::restDayChecked(int dayOfWeek) const
{
    return dayOfWeek >= 0 && dayOfWeek <= 6 && option(kRestDayKeys[dayOfWeek]);
}

bool DataSession::shutdownEnabled() const
{
    return option(kShutdownKey);
}

void DataSession::load()
{
    emit changed(readAll(true));
}

DataSession::Parts DataSession::reload()
{
    const Parts parts = readAll(false);
    if (parts)
        emit changed(parts);
    return parts;
}

DataSession::Parts DataSession::readAll(bool force)
{
    Parts parts;
    // A table that reads the same stays as it is, so that the scheduler's index over it
    // and the window's lists are not rebuilt for nothing.
    TaskTable tasks;
    LoadTaskTable(m_dataDir, tasks);
    if (force || rowsOf(tasks) != rowsOf(m_tasks)) {
        m_tasks = tasks;
        parts |= Tasks;
    }
    HolidayTable holidays;
    LoadHolidays(m_dataDir, holidays);
    if (force || holidays.entries() != m_holidays.entries() ||
        holidays.workdays() != m_holidays.workdays()) {
        m_holidays = holidays;
        parts |= Holidays;
    }
    const QMap<QString, bool> options = ReadOptions(m_dataDir);
    if (force || options != m_options) {
        m_options = options;
        parts |= Options;
    }
    const QString shutdown = ReadShutdownTime(m_dataDir);
    if (force || shutdown != m_shutdownTime) {
        m_shutdownTime = shutdown;
        parts |= ShutdownTime;
    }
    return parts;
}

bool DataSession::setOption(const QString& key, bool on)
{
    if (!WriteOption(m_dataDir, key, on))
        return false;
    if (m_options.value(key, false) != on) {
        m_options.insert(key, on);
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

void DataSession::followFolder(const DataFolderWatcher::Options& options)
{
    delete m_watcher;
    const QStringList files = {DataFile::Tasks.toString(), DataFile::Holidays.toString(),
                               DataFile::Options.toString(), DataFile::ShutdownTime.toString()};
    m_watcher = new DataFolderWatcher(m_dataDir, files, options, this);
    connect(m_watcher, &DataFolderWatcher::filesChanged, this, [this] { reload(); });
}
