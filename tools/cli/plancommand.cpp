#include "plancommand.h"

#include "calendar.h"
#include "datadir.h"
#include "holidays.h"
#include "holidaytable.h"
#include "localmoment.h"
#include "momenttext.h"
#include "options.h"
#include "schedulerformstate.h"
#include "shutdowntime.h"
#include "taskfile.h"
#include "taskrecord.h"
#include "timetablepreview.h"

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

    std::string out;
    auto flush = [&out] {
        std::fwrite(out.data(), 1, out.size(), stdout);
        out.clear();
    };
    previewTimetable(
        tasks, holidays, form, *from, *to, [&](qint64 at, const TimetableChange& change) {
            out += formatFullMoment(toLocalMoment(at)).toStdString();
            switch (change.kind) {
            case TimetableChange::Kind::Start:
            case TimetableChange::Kind::Resume:
                out += change.kind == TimetableChange::Kind::Start ? "\tstart\t" : "\tresume\t";
                out += QString(change.occasion.name + u'\t' + change.playMode + u'\t' +
                               QString::number(change.volume))
                           .toStdString();
                break;
            case TimetableChange::Kind::Stop:
                out += "\tstop\t" + change.occasion.name.toStdString();
                break;
            default:
                out += "\tshutdown";
                break;
            }
            out += '\n';
            if (out.size() > (1 << 16))
                flush();
            return true;
        });
    flush();
    return 0;
}
