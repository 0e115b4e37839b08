#include "plancommand.h"

#include "calendar.h"
#include "datadir.h"
#include "holidays.h"
#include "holidaytable.h"
#include "localmoment.h"
#include "momenttext.h"
#include "options.h"
#include "playbackport.h"
#include "poweroffrequester.h"
#include "scheduler.h"
#include "schedulerformstate.h"
#include "schedulertimers.h"
#include "shutdowntime.h"
#include "simulatedtime.h"
#include "taskfile.h"
#include "taskrecord.h"

#include <QDir>
#include <QFileInfo>

#include <array>
#include <cstdio>
#include <optional>
#include <string>

using namespace Qt::Literals::StringLiterals;

namespace {

// The options of the data directory, as the main form restores them at start-up.
class StoredFormState final : public SchedulerFormState
{
public:
    explicit StoredFormState(const QString& dir)
    {
        const QMap<QString, bool> options = ReadOptions(dir);
        for (int d = 0; d < 7; ++d)
            m_restDays[d] = options.value(ChineseWeekdayName(d));
        m_shutdownEnabled = options.value(u"是否执行关机时间"_s);
        m_shutdownTime = ReadShutdownTime(dir);
    }
    bool restDayChecked(int dayOfWeek) const override { return m_restDays.at(dayOfWeek); }
    bool shutdownEnabled() const override { return m_shutdownEnabled; }
    QString shutdownTime() const override { return m_shutdownTime; }

private:
    std::array<bool, 7> m_restDays{};
    bool m_shutdownEnabled = false;
    QString m_shutdownTime;
};

// Prints what the scheduler does instead of doing it. A started task counts as playing
// until something stops it; a shutdown is followed by a fresh start of the program.
class PrintingPlayback final : public PlaybackPort, public PowerOffRequester
{
public:
    explicit PrintingPlayback(const Clock& clock) : m_clock(clock) {}

    void StartTask(const QString& name, const QString& mode, int volume) override
    {
        line(u"start\t"_s + name + u'\t' + mode + u'\t' + QString::number(volume));
        m_playing = true;
    }
    void StopPlayback() override
    {
        line(u"stop"_s);
        m_playing = false;
    }
    void PlaylistStep(PlaylistStepKind) override {}
    int playState() const override { return m_playing ? 3 : 0; }
    void closePlayer() override { m_playing = false; }

    void requestPowerOff(Done done) override
    {
        line(u"shutdown"_s);
        m_playing = false;
        done(true, QString());
        if (m_restart)
            m_restart();
    }

    void setRestart(std::function<void()> restart) { m_restart = std::move(restart); }
    void flush() { std::fwrite(m_out.data(), 1, m_out.size(), stdout), m_out.clear(); }

private:
    void line(const QString& what)
    {
        m_out += formatFullMoment(toLocalMoment(m_clock.nowSecs())).toStdString();
        m_out += '\t';
        m_out += what.toStdString();
        m_out += '\n';
        if (m_out.size() > (1 << 16))
            flush();
    }

    const Clock& m_clock;
    bool m_playing = false;
    std::function<void()> m_restart;
    std::string m_out;
};

std::optional<qint64> parseMoment(const QString& text)
{
    const ParsedMoment p = parseFullMoment(text);
    if (p.fieldsRead != 6 || formatFullMoment(p.moment) != text.trimmed())
        return std::nullopt;
    return fromLocalMoment(p.moment);
}

int fail(const QString& message)
{
    std::fprintf(stderr, "plan: %s\n", message.toLocal8Bit().constData());
    return 2;
}

} // namespace

int runPlan(const QStringList& args)
{
    QString dir;
    QString fromText;
    QString toText;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (i + 1 >= args.size())
            return fail(u"missing value after %1"_s.arg(a));
        if (a == u"--data")
            dir = args.at(++i);
        else if (a == u"--from")
            fromText = args.at(++i);
        else if (a == u"--to")
            toText = args.at(++i);
        else
            return fail(u"unknown argument %1"_s.arg(a));
    }
    if (fromText.isEmpty() || toText.isEmpty())
        return fail(u"--from and --to are required"_s);
    const std::optional<qint64> from = parseMoment(fromText);
    const std::optional<qint64> to = parseMoment(toText);
    if (!from || !to)
        return fail(u"moments must read \"YYYY-MM-DD HH:MM:SS\""_s);
    if (*to < *from)
        return fail(u"--to lies before --from"_s);
    if (dir.isEmpty())
        dir = ResolveDataDir();
    if (!QFileInfo(dir).isDir() || !QFileInfo(dir).isReadable())
        return fail(u"cannot read the data directory %1"_s.arg(dir));

    TaskTable tasks;
    HolidayTable holidays;
    LoadTaskTable(dir, tasks);
    LoadHolidays(dir, holidays);
    const StoredFormState form(dir);

    // Half a second before from, as if the program had been running for long: the first
    // second handled is from itself.
    SimulatedClock clock(*from * 1000 - 500);
    ManualTimerFacility base(clock);
    SchedulerTimers timers(clock, base);
    PrintingPlayback playback(clock);
    Scheduler scheduler(timers, tasks, holidays, form, playback, playback);
    playback.setRestart([&scheduler] { scheduler.start(); });
    for (unsigned id : {SchedulerTick::kStartCheckTimer, SchedulerTick::kEndCheckTimer,
                        SchedulerTick::kShutdownCheckTimer})
        timers.arm(id, 1000);
    // The last second handled is to - 1.
    base.advanceTo(*to * 1000 - 1);
    playback.flush();
    return 0;
}
