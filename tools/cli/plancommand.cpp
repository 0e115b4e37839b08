#include "plancommand.h"

#include "calendar.h"
#include "datadir.h"
#include "datasession.h"
#include "holidaytable.h"
#include "localmoment.h"
#include "momenttext.h"
#include "taskrecord.h"
#include "timetablepreview.h"
#include "zones.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

std::optional<qint64> parseMoment(const QString& text)
{
    const ParsedMoment p = parseFullMoment(text);
    if (p.fieldsRead != 6 || formatFullMoment(p.moment) != text.trimmed())
        return std::nullopt;
    return fromLocalMoment(p.moment);
}

int fail(const QString& message)
{
    std::fprintf(stderr, "tavolet-cli plan: %s\n", message.toUtf8().constData());
    return 2;
}

} // namespace

int runPlan(const QStringList& args)
{
    QString dir;
    QString fromText;
    QString toText;
    QString zoneName;
    bool zoneGiven = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (i + 1 >= args.size())
            return fail(u"%1 后面缺少值 (missing value after it)"_s.arg(a));
        if (a == u"--data")
            dir = args.at(++i);
        else if (a == u"--from")
            fromText = args.at(++i);
        else if (a == u"--to")
            toText = args.at(++i);
        else if (a == u"--zone") {
            zoneName = args.at(++i);
            zoneGiven = true;
        } else
            return fail(u"不认识的参数 %1 (unknown argument)"_s.arg(a));
    }
    if (fromText.isEmpty() || toText.isEmpty())
        return fail(u"需要 --from 和 --to 两个时间 (--from and --to are required)"_s);
    const std::optional<qint64> from = parseMoment(fromText);
    const std::optional<qint64> to = parseMoment(toText);
    if (!from || !to)
        return fail(u"时间要写成 \"YYYY-MM-DD HH:MM:SS\" (moments must read so)"_s);
    if (*to < *from)
        return fail(u"--to 的时间早于 --from (--to lies before --from)"_s);
    if (dir.isEmpty())
        dir = ResolveDataDir();
    if (!QFileInfo(dir).isDir() || !QFileInfo(dir).isReadable())
        return fail(u"无法读取数据文件夹 %1 (cannot read the data directory)"_s.arg(dir));

    // The tables and the options read as the running program reads them; the playlists
    // play no part in when things start.
    DataSession session(dir);
    session.load(DataSession::Tasks | DataSession::Holidays | DataSession::Options |
                 DataSession::ShutdownTime);
    const TaskTable& tasks = session.tasks();
    const HolidayTable& holidays = session.holidays();
    const DataSession& form = session;
    const ZoneSet zones = ZoneSet::read(dir);
    if (zoneGiven && zones.indexOf(zoneName) < 0)
        return fail(zones.isEmpty() ? u"没有定义分区 (no zones are defined)"_s
                                    : u"没有分区 %1 (there is no zone %1)"_s.arg(zoneName));

    std::string out;
    auto flush = [&out] {
        std::fwrite(out.data(), 1, out.size(), stdout);
        out.clear();
    };
    // One line without the time: "start\tName\tPlayMode\tvolume", "stop\tName", "shutdown".
    const auto lineOf = [](const TimetableChange& change) {
        switch (change.kind) {
        case TimetableChange::Kind::Start:
        case TimetableChange::Kind::Resume:
            return QString((change.kind == TimetableChange::Kind::Start ? u"start\t"_s
                                                                        : u"resume\t"_s) +
                           change.occasion.name + u'\t' + change.playMode + u'\t' +
                           QString::number(change.volume))
                .toStdString();
        case TimetableChange::Kind::Stop:
            return "stop\t" + change.occasion.name.toStdString();
        default:
            return std::string("shutdown");
        }
    };
    const auto timeOf = [](qint64 at) {
        return formatFullMoment(toLocalMoment(at)).toStdString();
    };

    if (zones.isEmpty() || zoneGiven) {
        // Without zones, or one zone's lines as the preview without zones gives them for the
        // tasks that cover it.
        TaskTable covering;
        if (zoneGiven)
            covering.assign(zones.tasksCovering(tasks, zones.indexOf(zoneName)));
        previewTimetable(zoneGiven ? covering : tasks, holidays, form, *from, *to,
                         [&](qint64 at, const TimetableChange& change) {
                             out += timeOf(at) + '\t' + lineOf(change) + '\n';
                             if (out.size() > (1 << 16))
                                 flush();
                             return true;
                         });
        flush();
        return 0;
    }

    // Every zone's lines, second by second: the zones in their order, then the shutdown once.
    struct Line
    {
        qint64 at;
        int zone; // the zones' count: the shutdown
        std::string text;
    };
    std::vector<Line> lines;
    const int count = int(zones.zones().size());
    for (int z = 0; z < count; ++z) {
        TaskTable covering;
        covering.assign(zones.tasksCovering(tasks, z));
        previewTimetable(covering, holidays, form, *from, *to,
                         [&](qint64 at, const TimetableChange& change) {
                             const bool shutdown = change.kind == TimetableChange::Kind::Shutdown;
                             // Every zone's run has the same shutdowns: the first one's count.
                             if (!shutdown || z == 0)
                                 lines.push_back({at, shutdown ? count : z, lineOf(change)});
                             return true;
                         });
    }
    std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) {
        return a.at != b.at ? a.at < b.at : a.zone < b.zone;
    });
    for (const Line& line : lines) {
        out += timeOf(line.at) + '\t';
        if (line.zone < count)
            out += zones.zones()[line.zone].name.toStdString() + '\t';
        out += line.text + '\n';
        if (out.size() > (1 << 16))
            flush();
    }
    flush();
    return 0;
}
