#include "consoleviews.h"

#include "announcement.h"
#include "calendar.h"
#include "consolebackend.h"
#include "consolepages.h"
#include "datasession.h"
#include "holidays.h"
#include "icalimport.h"
#include "ini/savefailure.h"
#include "localmoment.h"
#include "momenttext.h"
#include "options.h"
#include "playlist.h"
#include "playrecord.h"
#include "taskeditor.h"
#include "taskfilter.h"
#include "taskformvalues.h"
#include "tasklistaccess.h"
#include "tasktimecheck.h"
#include "taskzones.h"
#include "timetablepreview.h"
#include "workdays.h"
#include "zones.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <optional>

using namespace Qt::Literals::StringLiterals;
using ConsolePages::html;

namespace ConsoleViews {

namespace {

constexpr qint64 kMaxPlanSecs = 31LL * 24 * 3600;
constexpr int kMaxPlanLines = 20000;

const QByteArray kPolicy = "default-src 'self'; script-src 'self'; style-src 'self'; "
                           "img-src 'self' data:; connect-src 'self'; frame-ancestors 'none'; "
                           "form-action 'self'; base-uri 'none'";

QList<TaskRecord> taskRows(const DataSession& s)
{
    return s.tasks().slotList().first(s.tasks().taskCount());
}

TaskRecord recordOf(const QStringList& f)
{
    TaskRecord t;
    t.Name = f.value(0);
    t.Time = f.value(1);
    t.Duration = f.value(2);
    t.Type = f.value(3);
    t.Device = f.value(4);
    t.Recurrence = f.value(5);
    return t;
}

// A file shows by its name, a stream by its address.
QString itemName(const QString& item)
{
    if (item.contains(u"://"_s))
        return item;
    return item.mid(std::max(item.lastIndexOf(u'/'), item.lastIndexOf(u'\\')) + 1);
}

QJsonValue nowPlayingJson(const ConsoleBackend::NowPlaying& now)
{
    if (now.task.isEmpty() && now.item.isEmpty())
        return QJsonValue::Null;
    QJsonObject p;
    p.insert(u"task"_s, now.task);
    p.insert(u"item"_s, now.item);
    p.insert(u"positionSecs"_s, now.positionSecs);
    p.insert(u"manual"_s, now.manual);
    return p;
}

QString nowText(ConsoleBackend& backend)
{
    return formatFullMoment(toLocalMoment(backend.nowMs() / 1000));
}

std::optional<qint64> parseMoment(const QString& text)
{
    const ParsedMoment p = parseFullMoment(text);
    if (p.fieldsRead != 6 || formatFullMoment(p.moment) != text.trimmed())
        return std::nullopt;
    return fromLocalMoment(p.moment);
}

QList<ConsolePages::PlanLine> planLines(ConsoleBackend& backend, qint64 from, qint64 to)
{
    QList<ConsolePages::PlanLine> lines;
    const DataSession& s = backend.session();
    previewTimetable(
        s.tasks(), s.holidays(), s, from, to, [&lines](qint64 at, const TimetableChange& change) {
            ConsolePages::PlanLine l;
            l.time = formatFullMoment(toLocalMoment(at));
            switch (change.kind) {
            case TimetableChange::Kind::Start:
            case TimetableChange::Kind::Resume:
                l.kind = change.kind == TimetableChange::Kind::Start ? u"start"_s : u"resume"_s;
                l.task = change.occasion.name;
                l.playMode = change.playMode;
                l.volume = change.volume;
                break;
            case TimetableChange::Kind::Stop:
                l.kind = u"stop"_s;
                l.task = change.occasion.name;
                break;
            default:
                l.kind = u"shutdown"_s;
                break;
            }
            lines.append(l);
            return lines.size() < kMaxPlanLines;
        });
    return lines;
}

qint64 startOfToday(ConsoleBackend& backend)
{
    LocalMoment m = toLocalMoment(backend.nowMs() / 1000);
    m.hour = m.minute = m.second = 0;
    return fromLocalMoment(m);
}

QJsonObject planLineJson(const ConsolePages::PlanLine& l)
{
    QJsonObject o;
    o.insert(u"time"_s, l.time);
    o.insert(u"kind"_s, l.kind);
    o.insert(u"label"_s, l.kindLabel());
    if (!l.task.isEmpty())
        o.insert(u"task"_s, l.task);
    if (l.kind == u"start" || l.kind == u"resume") {
        o.insert(u"playMode"_s, l.playMode);
        o.insert(u"volume"_s, l.volume);
    }
    o.insert(u"line"_s, l.planText());
    return o;
}

// The task list of the pages has no rows of its own to refresh.
class NoList final : public TaskListAccess
{
public:
    int rowCount() const override { return 0; }
    TaskRecord rowRecord(int) const override { return {}; }
    int rowFilePosition(int) const override { return -1; }
    void showAllTasks() override {}
    void removeDisplayedRow(int) override {}
    int selectionMark() const override { return -1; }
};

QString option(const QString& value, const QString& label, bool selected)
{
    return u"<option value=\""_s + html(value) + u'"' + (selected ? u" selected"_s : QString()) +
           u'>' + html(label) + u"</option>"_s;
}

QString flashHtml(const Flash& f)
{
    return ConsolePages::notice(f.text, f.kind.isEmpty() ? u"ok"_s : f.kind);
}

} // namespace

HttpResponse html(int status, const QByteArray& body)
{
    HttpResponse r;
    r.status = status;
    r.body = body;
    r.addHeader("Content-Security-Policy", kPolicy);
    return r;
}

HttpResponse text(int status, const QString& message)
{
    HttpResponse r;
    r.status = status;
    r.contentType = "text/plain; charset=utf-8";
    r.body = message.toUtf8() + '\n';
    return r;
}

HttpResponse json(const QByteArray& body)
{
    HttpResponse r;
    r.contentType = "application/json";
    r.body = body;
    return r;
}

HttpResponse jsonError(int status, const QString& message)
{
    QJsonObject o;
    o.insert(u"error"_s, message);
    HttpResponse r = json(QJsonDocument(o).toJson(QJsonDocument::Compact));
    r.status = status;
    return r;
}

HttpResponse redirect(const QByteArray& location)
{
    HttpResponse r;
    r.status = 303;
    r.contentType = "text/plain; charset=utf-8";
    r.addHeader("Location", location);
    return r;
}

QByteArray cookie(const QByteArray& name, const QByteArray& value, const QByteArray& path,
                  bool secure, qint64 maxAgeSecs)
{
    QByteArray c = name + '=' + value + "; Path=" + path +
                   "; HttpOnly; SameSite=Strict; Max-Age=" + QByteArray::number(maxAgeSecs);
    if (secure)
        c += "; Secure";
    return c;
}

QMap<QString, QString> parseForm(const QByteArray& body)
{
    QMap<QString, QString> form;
    for (const QByteArray& pair : body.split('&')) {
        if (pair.isEmpty())
            continue;
        const qsizetype eq = pair.indexOf('=');
        QByteArray k = eq < 0 ? pair : pair.left(eq);
        QByteArray v = eq < 0 ? QByteArray() : pair.mid(eq + 1);
        k.replace('+', ' ');
        v.replace('+', ' ');
        const QString key = QUrl::fromPercentEncoding(k);
        const QString value = QUrl::fromPercentEncoding(v);
        if (form.contains(key))
            form[key] += u'\n' + value;
        else
            form.insert(key, value);
    }
    return form;
}

QString mediaFolder(const QString& dataDir)
{
    const QString path = QDir(dataDir).filePath(ConsoleSettings::mediaFolderName());
    ::mkdir(QFile::encodeName(path).constData(), 0755);
    return path;
}

bool mediaFolderUsable(const QString& dataDir)
{
    const QByteArray path = QFile::encodeName(mediaFolder(dataDir));
    struct stat st
    {
    };
    return ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
           ::access(path.constData(), W_OK) == 0;
}

QStringList mediaFiles(const QString& dataDir)
{
    QStringList out;
    if (!mediaFolderUsable(dataDir))
        return out;
    const QDir dir(mediaFolder(dataDir));
    for (const QFileInfo& f : dir.entryInfoList(QDir::Files | QDir::NoSymLinks, QDir::Name)) {
        if (f.fileName().startsWith(u'.'))
            continue;
        out.append(f.fileName());
        if (out.size() >= 5000)
            break;
    }
    return out;
}

QString audioKindOf(const QByteArray& h)
{
    auto at = [&h](qsizetype i) {
        return i < h.size() ? static_cast<unsigned char>(h.at(i)) : 0u;
    };
    if (h.startsWith("ID3") && h.size() >= 10)
        return u"mp3"_s;
    if (h.startsWith("RIFF") && h.mid(8, 4) == "WAVE")
        return u"wav"_s;
    if (h.startsWith("fLaC"))
        return u"flac"_s;
    if (h.startsWith("OggS")) {
        if (h.indexOf("OpusHead") >= 0 && h.indexOf("OpusHead") < 64)
            return u"opus"_s;
        if (h.indexOf("\x01vorbis") >= 0 && h.indexOf("\x01vorbis") < 64)
            return u"ogg"_s;
        return {};
    }
    if (h.mid(4, 4) == "ftyp") {
        const QByteArray brand = h.mid(8, 4);
        if (brand == "M4A " || brand == "M4B ")
            return u"m4a"_s;
        return {};
    }
    // An MPEG audio frame: the sync, a layer, a bit rate and a sample rate that exist.
    if (at(0) == 0xFF && (at(1) & 0xE0) == 0xE0) {
        const unsigned version = (at(1) >> 3) & 3;
        const unsigned layer = (at(1) >> 1) & 3;
        const unsigned bitrate = at(2) >> 4;
        const unsigned rate = (at(2) >> 2) & 3;
        if (version != 1 && layer == 0 && (at(1) & 0xF6) == 0xF0 && rate != 3)
            return u"aac"_s; // ADTS
        if (version != 1 && layer != 0 && bitrate != 0 && bitrate != 15 && rate != 3)
            return u"mp3"_s;
    }
    return {};
}

QString safeMediaName(const QString& given, const QString& kind)
{
    QString name = given;
    const qsizetype slash = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
    if (slash >= 0)
        name = name.mid(slash + 1);
    QString clean;
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || QStringView(u"/\\:*?\"<>|").contains(c))
            clean += u'_';
        else
            clean += c;
    }
    clean = clean.trimmed();
    while (clean.startsWith(u'.') || clean.startsWith(u'-'))
        clean.remove(0, 1);
    const qsizetype dot = clean.lastIndexOf(u'.');
    QString stem = dot > 0 ? clean.left(dot) : clean;
    if (stem.isEmpty())
        stem = u"上传"_s;
    while (stem.toUtf8().size() > 200)
        stem.chop(1);
    return stem + u'.' + kind;
}

UploadResult storeUpload(const QString& dataDir, const QString& tempPath, const QString& name)
{
    UploadResult result;
    auto discard = [&tempPath] {
        if (!tempPath.isEmpty())
            ::unlink(QFile::encodeName(tempPath).constData());
    };
    if (tempPath.isEmpty()) {
        result.message = u"没有收到文件。"_s;
        return result;
    }
    QFile f(tempPath);
    QByteArray head;
    if (f.open(QIODevice::ReadOnly))
        head = f.read(4096);
    f.close();
    const QString kind = audioKindOf(head);
    if (kind.isEmpty()) {
        discard();
        result.message = u"只能上传音频文件（MP3、WAV、OGG、Opus、FLAC、M4A、AAC）。"_s;
        return result;
    }
    const QString folder = mediaFolder(dataDir);
    const QString wanted = safeMediaName(name, kind);
    const qsizetype dot = wanted.lastIndexOf(u'.');
    for (int n = 1; n < 1000; ++n) {
        const QString candidate =
            n == 1 ? wanted : wanted.left(dot) + u" ("_s + QString::number(n) + u")."_s + kind;
        const QByteArray target = QFile::encodeName(folder + u'/' + candidate);
        // A hard link never replaces what is there; then the temporary name goes.
        if (::link(QFile::encodeName(tempPath).constData(), target.constData()) == 0) {
            discard();
            result.ok = true;
            result.fileName = candidate;
            result.message = u"已上传：%1"_s.arg(candidate);
            return result;
        }
        if (errno != EEXIST)
            break;
    }
    discard();
    result.message = u"无法保存上传的文件。"_s;
    return result;
}

namespace {

// What a 文字广播 asks for, from the API's JSON or the page's form.
struct Announce
{
    QString text;
    QStringList zones; // empty: 全校
    bool chime = true;
    int times = 1;
    QString problem; // the input's fault, when it has one
};

// 全校 among the zones, or no zone at all, is every zone.
QStringList chosenZones(const QStringList& given)
{
    QStringList zones;
    for (const QString& z : given) {
        const QString zone = z.trimmed();
        if (zone == AnnouncementWords::WholeCampus)
            return {};
        if (!zone.isEmpty() && !zones.contains(zone))
            zones.append(zone);
    }
    return zones;
}

Announce announceArgs(const QJsonObject& args)
{
    Announce a;
    const QJsonValue text = args.value(u"text"_s);
    const QJsonValue zones = args.value(u"zones"_s);
    const QJsonValue chime = args.value(u"chime"_s);
    const QJsonValue times = args.value(u"times"_s);
    if (!text.isString()) {
        a.problem = u"请用 text 给出要广播的文字。"_s;
        return a;
    }
    a.text = text.toString();
    if (!zones.isUndefined() && !zones.isNull()) {
        const QJsonArray list = zones.toArray();
        if (!zones.isArray() || list.size() > 256 ||
            !std::all_of(list.begin(), list.end(),
                         [](const QJsonValue& v) { return v.isString(); })) {
            a.problem = u"zones 要是分区名称的列表。"_s;
            return a;
        }
        QStringList names;
        for (const QJsonValue& v : list)
            names.append(v.toString());
        a.zones = chosenZones(names);
    }
    if (!chime.isUndefined() && !chime.isBool()) {
        a.problem = u"chime 要是 true 或 false。"_s;
        return a;
    }
    a.chime = chime.toBool(true);
    if (!times.isUndefined()) {
        const double n = times.toDouble(0);
        if (!times.isDouble() || n != std::floor(n)) {
            a.problem = u"times 要是整数。"_s;
            return a;
        }
        // Out of range: the program's own refusal says how many are allowed.
        a.times = int(std::clamp(n, -1.0, 1000.0));
    }
    return a;
}

} // namespace

QJsonObject status(ConsoleBackend& backend, quint64 version, quint64 dataVersion)
{
    QJsonObject o;
    o.insert(u"version"_s, QString::number(version));
    o.insert(u"dataVersion"_s, QString::number(dataVersion));
    o.insert(u"time"_s, nowText(backend));
    o.insert(u"nowPlaying"_s, nowPlayingJson(backend.nowPlaying()));
    // Per zone, once zones are defined; and every room with its state.
    QJsonArray zones;
    for (const ConsoleBackend::ZoneNow& z : backend.zonesNowPlaying()) {
        QJsonObject zone;
        zone.insert(u"zone"_s, z.zone);
        zone.insert(u"nowPlaying"_s, nowPlayingJson(z.now));
        zones.append(zone);
    }
    o.insert(u"zones"_s, zones);
    QJsonArray rooms;
    for (const ConsoleBackend::Room& r : backend.rooms()) {
        QJsonObject room;
        room.insert(u"name"_s, r.name);
        room.insert(u"zone"_s, r.zone);
        room.insert(u"connected"_s, r.connected);
        rooms.append(room);
    }
    o.insert(u"rooms"_s, rooms);
    o.insert(u"nextAction"_s, backend.nextActionText());
    o.insert(u"output"_s, backend.outputStatusText());
    o.insert(u"emergency"_s, backend.emergencyActive());
    return o;
}

HttpResponse apiGet(ConsoleBackend& backend, const QString& what,
                    const QMap<QString, QString>& query)
{
    const DataSession& s = backend.session();
    if (what == u"plan") {
        const qint64 today = startOfToday(backend);
        std::optional<qint64> from = query.contains(u"from"_s) ? parseMoment(query.value(u"from"_s))
                                                               : std::optional<qint64>(today);
        std::optional<qint64> to = query.contains(u"to"_s)
                                       ? parseMoment(query.value(u"to"_s))
                                       : std::optional<qint64>(addSpan(today, 1));
        if (!from || !to)
            return jsonError(400, u"from 和 to 要写成 \"YYYY-MM-DD HH:MM:SS\"。"_s);
        if (*to < *from || *to - *from > kMaxPlanSecs)
            return jsonError(400, u"to 不能早于 from，间隔最多 31 天。"_s);
        QJsonArray lines;
        for (const ConsolePages::PlanLine& l : planLines(backend, *from, *to))
            lines.append(planLineJson(l));
        return json(QJsonDocument(lines).toJson(QJsonDocument::Compact));
    }
    if (what == u"tasks") {
        QJsonArray tasks;
        const QList<TaskRecord> rows = taskRows(s);
        for (int i = 0; i < rows.size(); ++i) {
            const TaskRecord& t = rows.at(i);
            QJsonObject o;
            o.insert(u"position"_s, i);
            o.insert(u"name"_s, t.Name);
            o.insert(u"start"_s, t.Time);
            o.insert(u"end"_s, t.Duration);
            o.insert(u"volume"_s, t.Type);
            o.insert(u"playDate"_s, t.Device);
            o.insert(u"playMode"_s, t.Recurrence);
            tasks.append(o);
        }
        return json(QJsonDocument(tasks).toJson(QJsonDocument::Compact));
    }
    if (what == u"holidays") {
        QJsonObject o;
        o.insert(u"holidays"_s,
                 QJsonArray::fromStringList(HolidayListOrder(s.holidays().entries())));
        o.insert(u"workdays"_s, QJsonArray::fromStringList(s.holidays().workdays()));
        QJsonArray rest;
        for (int d = 0; d < 7; ++d)
            if (s.restDayChecked(d))
                rest.append(ChineseWeekdayName(d));
        o.insert(u"restDays"_s, rest);
        QJsonObject shutdown;
        shutdown.insert(u"enabled"_s, s.shutdownEnabled());
        shutdown.insert(u"time"_s, s.shutdownTime());
        o.insert(u"shutdown"_s, shutdown);
        return json(QJsonDocument(o).toJson(QJsonDocument::Compact));
    }
    if (what == u"record") {
        const QString day = query.value(u"day"_s);
        const QString task = query.value(u"task"_s);
        const int limit = std::clamp(query.value(u"limit"_s, u"200"_s).toInt(), 1, 5000);
        QJsonArray out;
        for (const PlayRecord::Entry& e : PlayRecord::read(s.dataDir(), 5000, day)) {
            if (!task.isEmpty() && e.task != task)
                continue;
            QJsonObject o;
            o.insert(u"time"_s, e.time);
            o.insert(u"kind"_s, e.kind);
            o.insert(u"task"_s, e.task);
            o.insert(u"detail"_s, e.detail);
            o.insert(u"host"_s, e.host);
            out.append(o);
            if (out.size() >= limit)
                break;
        }
        return json(QJsonDocument(out).toJson(QJsonDocument::Compact));
    }
    return jsonError(404, u"没有这个接口。"_s);
}

HttpResponse apiPost(ConsoleBackend& backend, const QString& what, const QJsonObject& args)
{
    QJsonObject ok;
    ok.insert(u"ok"_s, true);
    if (what == u"stop") {
        backend.stopCurrent();
        return json(QJsonDocument(ok).toJson(QJsonDocument::Compact));
    }
    if (what == u"play") {
        const QString task = args.value(u"task"_s).toString();
        QString reason;
        if (task.isEmpty())
            return jsonError(400, u"请指定任务。"_s);
        if (!backend.playNow(task, &reason))
            return jsonError(409, reason);
        return json(QJsonDocument(ok).toJson(QJsonDocument::Compact));
    }
    if (what == u"announce") {
        const Announce a = announceArgs(args);
        if (!a.problem.isEmpty())
            return jsonError(400, a.problem);
        // An emergency under way is a state to wait out (409); the rest is the input (422).
        const bool emergency = backend.emergencyActive();
        QString reason;
        const quint64 id = backend.announce(a.text, a.zones, a.chime, a.times, &reason);
        if (id == 0)
            return jsonError(emergency ? 409 : 422, reason);
        ok.insert(u"id"_s, QString::number(id));
        return json(QJsonDocument(ok).toJson(QJsonDocument::Compact));
    }
    if (what == u"emergency") {
        const QString action = args.value(u"action"_s).toString();
        if (!args.value(u"text"_s).isUndefined() && !args.value(u"text"_s).isString())
            return jsonError(400, u"text 要是文字。"_s);
        if (action == u"start") {
            const bool already = backend.emergencyActive();
            QString reason;
            if (!backend.startEmergency(args.value(u"text"_s).toString(), &reason))
                return jsonError(already ? 409 : 422, reason);
        } else if (action == u"stop") {
            if (!backend.stopEmergency())
                return jsonError(409, u"没有正在进行的紧急广播。"_s);
        } else {
            return jsonError(400, u"action 只能是 \"start\" 或 \"stop\"。"_s);
        }
        ok.insert(u"emergency"_s, backend.emergencyActive());
        return json(QJsonDocument(ok).toJson(QJsonDocument::Compact));
    }
    return jsonError(404, u"没有这个接口。"_s);
}

PendingImport previewImport(ConsoleBackend& backend, const QString& fileName, const QByteArray& ics)
{
    PendingImport p;
    p.active = true;
    p.fileName = QFileInfo(fileName).fileName();
    if (p.fileName.isEmpty())
        p.fileName = u"日历.ics"_s;
    const int year = toLocalMoment(backend.nowMs() / 1000).year;
    const CalendarImport dates = importCalendar(ics, calendarHorizon(year));
    if (!dates.ok()) {
        p.error = dates.error;
        return p;
    }
    const DataSession& s = backend.session();
    const QStringList holidays = HolidayListOrder(s.holidays().entries());
    const QStringList workdays = s.holidays().workdays();
    const CalendarChanges changes = compareCalendar(dates, holidays, workdays);
    p.holidays = dates.holidays;
    p.workdays = dates.workdays;
    p.preview = calendarPreview(p.fileName, dates, changes);
    p.anyChange = changes.any();
    return p;
}

namespace {

// What plays in each zone and the rooms' states; console.js rebuilds both, alike, from the
// status. Hidden while there are no zones, no rooms.
QString zonesSection(ConsoleBackend& backend)
{
    const QList<ConsoleBackend::ZoneNow> zones = backend.zonesNowPlaying();
    const QList<ConsoleBackend::Room> rooms = backend.rooms();
    QString out = u"<section class=\"card\" id=\"zones-card\""_s +
                  (zones.isEmpty() ? u" hidden"_s : QString()) +
                  u"><h2>各分区正在播放</h2>"
                  u"<table class=\"zones\"><thead><tr><th>分区</th><th>任务</th><th>内容</th>"
                  u"<th>已播放</th></tr></thead><tbody id=\"zones\">"_s;
    for (const ConsoleBackend::ZoneNow& z : zones) {
        const bool playing = !z.now.task.isEmpty() || !z.now.item.isEmpty();
        out += u"<tr"_s + (playing ? u" class=\"playing\""_s : QString()) +
               u"><td data-label=\"分区\">"_s + html(z.zone) + u"</td><td data-label=\"任务\">"_s +
               html(playing ? (z.now.task.isEmpty() ? u"手动播放"_s : z.now.task) : u"没有播放"_s) +
               u"</td><td data-label=\"内容\">"_s + html(itemName(z.now.item)) +
               u"</td><td data-label=\"已播放\" data-secs=\""_s +
               (playing ? QString::number(static_cast<qint64>(z.now.positionSecs)) : QString()) +
               u"\"></td></tr>"_s;
    }
    out += u"</tbody></table></section><section class=\"card\" id=\"rooms-card\""_s +
           (rooms.isEmpty() ? u" hidden"_s : QString()) +
           u"><h2>房间</h2><table class=\"rooms\"><thead><tr><th>房间</th><th>分区</th>"
           u"<th>状态</th></tr></thead><tbody id=\"rooms\">"_s;
    for (const ConsoleBackend::Room& r : rooms)
        out += u"<tr class=\""_s + (r.connected ? u"on"_s : u"off"_s) +
               u"\"><td data-label=\"房间\">"_s + html(r.name) +
               u"</td><td data-label=\"分区\">"_s + html(r.zone.isEmpty() ? u"未分区"_s : r.zone) +
               u"</td><td data-label=\"状态\">"_s + (r.connected ? u"已连接"_s : u"未连接"_s) +
               u"</td></tr>"_s;
    return out + u"</tbody></table></section>"_s;
}

QString overviewPage(const PageContext& c)
{
    const ConsoleBackend::NowPlaying now = c.backend.nowPlaying();
    QString out;
    out += u"<p id=\"emergency\" class=\"emergency\""_s +
           (c.backend.emergencyActive() ? QString() : u" hidden"_s) + u">紧急广播正在进行。</p>"_s;
    out += u"<section class=\"cards\">"_s;
    out += u"<div class=\"card\"><h2>正在播放</h2><p id=\"now-task\" class=\"big\">"_s +
           html(now.task.isEmpty() ? u"没有播放"_s : now.task) + u"</p><p id=\"now-item\">"_s +
           html(itemName(now.item)) + u"</p><p id=\"now-pos\" data-secs=\""_s +
           QString::number(static_cast<qint64>(now.positionSecs)) + u"\"></p></div>"_s;
    out += u"<div class=\"card\"><h2>下一个动作</h2><p id=\"next-action\">"_s +
           html(c.backend.nextActionText()) + u"</p></div>"_s;
    out += u"<div class=\"card\"><h2>声音输出</h2><p id=\"output\">"_s +
           html(c.backend.outputStatusText()) + u"</p></div>"_s;
    out += u"</section>"_s;
    out += zonesSection(c.backend);
    const qint64 today = startOfToday(c.backend);
    out += u"<section><h2>今天的时间表</h2><div id=\"timeline\">"_s +
           ConsolePages::timelineTable(planLines(c.backend, today, addSpan(today, 1)),
                                       nowText(c.backend)) +
           u"</div><p class=\"clock\">更新于 <span id=\"clock\">"_s + html(nowText(c.backend)) +
           u"</span> <span id=\"live\" class=\"live\"></span></p></section>"_s;
    return out;
}

QString recordPage(const PageContext& c)
{
    const QString day = c.query.value(u"day"_s).left(10);
    const QString task = c.query.value(u"task"_s).left(300);
    QString out = u"<form method=\"get\" action=\"/record\" class=\"filters\">"
                  u"<label>日期<input type=\"date\" name=\"day\" value=\""_s +
                  html(day) +
                  u"\"></label><label>任务<input type=\"text\" name=\"task\" value=\""_s +
                  html(task) + u"\"></label><button type=\"submit\">查看</button></form>"_s;
    const QList<PlayRecord::Entry> entries = PlayRecord::read(c.dataDir, 5000, day);
    QString rows;
    int shown = 0;
    for (const PlayRecord::Entry& e : entries) {
        if (!task.isEmpty() && e.task != task)
            continue;
        rows += u"<tr><td>"_s + html(e.time) + u"</td><td>"_s + html(e.kind) + u"</td><td>"_s +
                html(e.task) + u"</td><td>"_s + html(e.detail) + u"</td></tr>"_s;
        if (++shown >= 500)
            break;
    }
    if (rows.isEmpty())
        return out + u"<p class=\"empty\">没有记录。</p>"_s;
    return out +
           u"<table class=\"record\"><thead><tr><th>时间</th><th>事件</th><th>任务</th>"
           u"<th>详情</th></tr></thead><tbody>"_s +
           rows + u"</tbody></table>"_s;
}

QString announceSection(const PageContext& c, const QString& typed)
{
    QString zones = u"<label class=\"inline\"><input type=\"checkbox\" name=\"zones\" value=\""_s +
                    html(AnnouncementWords::WholeCampus) + u"\" checked> "_s +
                    html(AnnouncementWords::WholeCampus) + u"</label>"_s;
    for (const QString& zone : c.backend.zoneNames())
        zones += u"<label class=\"inline\"><input type=\"checkbox\" name=\"zones\" value=\""_s +
                 html(zone) + u"\"> "_s + html(zone) + u"</label>"_s;
    QString times;
    for (int n = 1; n <= AnnouncementRequest::kMaxTimes; ++n)
        times += option(QString::number(n), QString::number(n), n == 1);
    return u"<section class=\"card\"><h2>文字广播</h2><form method=\"post\" action=\"/actions/announce\">"_s +
           ConsolePages::csrfField(c.csrf) +
           u"<label>广播文字<textarea name=\"text\" rows=\"3\" id=\"announce-text\">"_s +
           html(typed) + u"</textarea></label><fieldset><legend>广播分区</legend>"_s + zones +
           u"<p class=\"hint\">不选分区即为全校。</p></fieldset>"
           u"<label class=\"inline\"><input type=\"checkbox\" name=\"chime\" value=\"1\" checked> "
           u"提示音</label>"
           u"<label class=\"inline\">播放次数<select name=\"times\" id=\"announce-times\">"_s +
           times +
           u"</select></label><button type=\"submit\" id=\"announce\">开始广播</button></form></section>"_s;
}

QString emergencySection(const PageContext& c)
{
    QString out = u"<section class=\"card\"><h2>紧急广播</h2>"_s;
    if (c.backend.emergencyActive())
        return out + u"<p class=\"emergency\">紧急广播正在进行。</p>"_s +
               u"<form method=\"post\" action=\"/actions/emergency/stop\">"_s +
               ConsolePages::csrfField(c.csrf) +
               u"<button type=\"submit\" id=\"emergency-stop\">停止紧急广播</button></form></section>"_s;
    return out + u"<form method=\"post\" action=\"/actions/emergency/start\">"_s +
           ConsolePages::csrfField(c.csrf) +
           u"<label>广播文字<textarea name=\"text\" rows=\"2\" "
           u"id=\"emergency-text\"></textarea></label>"
           u"<p class=\"hint\">向全校广播；不填文字时播放警报声。</p>"
           u"<button type=\"submit\" class=\"danger\" id=\"emergency-start\">开始紧急广播</button></form></section>"_s;
}

QString actionsPage(const PageContext& c, const QString& typed = {})
{
    QString out = flashHtml(c.flash);
    out +=
        u"<section class=\"card\"><h2>停止当前播放</h2><form method=\"post\" action=\"/actions/stop\">"_s +
        ConsolePages::csrfField(c.csrf) +
        u"<button type=\"submit\" class=\"danger\" id=\"stop\">停止当前播放</button></form></section>"_s;
    QString options;
    QStringList seen;
    for (const TaskRecord& t : taskRows(c.backend.session())) {
        if (t.Name.isEmpty() || seen.contains(t.Name))
            continue;
        seen.append(t.Name);
        options += option(t.Name, t.Name, false);
    }
    out +=
        u"<section class=\"card\"><h2>立即播放</h2><form method=\"post\" action=\"/actions/play\">"_s +
        ConsolePages::csrfField(c.csrf) + u"<label>任务<select name=\"task\" id=\"play-task\">"_s +
        options +
        u"</select></label><button type=\"submit\" id=\"play\">立即播放</button></form></section>"_s;
    out += announceSection(c, typed);
    out += emergencySection(c);
    return out;
}

QString accountPage(const PageContext& c)
{
    QString out = flashHtml(c.flash);
    out +=
        u"<section class=\"card\"><h2>修改密码</h2><form method=\"post\" action=\"/account/password\">"_s +
        ConsolePages::csrfField(c.csrf) +
        u"<label>当前密码<input type=\"password\" name=\"current\" "
        u"autocomplete=\"current-password\" required></label>"
        u"<label>新密码<input type=\"password\" name=\"new\" minlength=\"8\" "
        u"autocomplete=\"new-password\" required></label>"
        u"<label>再输入一次<input type=\"password\" name=\"again\" minlength=\"8\" "
        u"autocomplete=\"new-password\" required></label>"
        u"<button type=\"submit\">修改密码</button></form><p class=\"hint\">修改密码后，所有已登录的网页都要重新登录。</p></section>"_s;
    out += u"<section class=\"card\"><h2>API 令牌</h2>"_s;
    if (c.tokens.isEmpty()) {
        out += u"<p class=\"empty\">还没有令牌。</p>"_s;
    } else {
        out += u"<table><tbody>"_s;
        for (const ConsoleSettings::Token& t : c.tokens)
            out += u"<tr><td>"_s + html(t.name) +
                   u"</td><td><form method=\"post\" action=\"/account/token/remove\">"_s +
                   ConsolePages::csrfField(c.csrf) +
                   u"<input type=\"hidden\" name=\"name\" value=\""_s + html(t.name) +
                   u"\"><button type=\"submit\">作废</button></form></td></tr>"_s;
        out += u"</tbody></table>"_s;
    }
    out += u"<form method=\"post\" action=\"/account/token/add\">"_s +
           ConsolePages::csrfField(c.csrf) +
           u"<label>名称<input type=\"text\" name=\"name\" maxlength=\"64\" required></label>"
           u"<button type=\"submit\">生成令牌</button></form></section>"_s;
    if (!c.fingerprint.isEmpty())
        out += u"<section class=\"card\"><h2>证书</h2><p>SHA-256 指纹：</p><p class=\"mono\">"_s +
               html(c.fingerprint) + u"</p></section>"_s;
    return out;
}

// --- 任务 ---

QString filterLink(const QString& key, const QString& label, const QString& current)
{
    return u"<a href=\"/tasks?filter="_s + key + u'"' +
           (key == current ? u" aria-current=\"true\""_s : QString()) + u'>' + label + u"</a>"_s;
}

QString tasksPage(const PageContext& c)
{
    const QString filterKey = c.query.value(u"filter"_s, u"all"_s);
    TaskFilter filter = TaskFilter::All;
    if (filterKey == u"today")
        filter = TaskFilter::Today;
    else if (filterKey == u"week")
        filter = TaskFilter::Week;
    else if (filterKey == u"month")
        filter = TaskFilter::Month;
    const FilterDay day = FilterDay::at(c.backend.nowMs() / 1000);
    QString out = flashHtml(c.flash);
    out += u"<p class=\"filters\">"_s + filterLink(u"today"_s, u"本日任务"_s, filterKey) +
           filterLink(u"week"_s, u"本周"_s, filterKey) +
           filterLink(u"month"_s, u"本月"_s, filterKey) +
           filterLink(u"all"_s, u"所有"_s, filterKey) +
           u" <a class=\"button\" href=\"/tasks/edit\">添加任务</a></p>"_s;
    const QList<TaskRecord> rows = taskRows(c.backend.session());
    const ZoneSet& zones = c.backend.session().zones();
    const bool zoned = TaskZones::fieldShown(zones);
    QString body;
    for (int i = 0; i < rows.size(); ++i) {
        const TaskRecord& t = rows.at(i);
        if (!PassesFilter(filter, t.Time, t.Device, day))
            continue;
        body +=
            u"<tr><td>"_s + html(t.Name) + u"</td><td data-label=\"开始\">"_s + html(t.Time) +
            u"</td><td data-label=\"结束\">"_s + html(t.Duration) +
            u"</td><td data-label=\"音量\">"_s + html(t.Type) +
            u"</td><td data-label=\"播放日期\">"_s + html(t.Device) +
            u"</td><td data-label=\"播放方式\">"_s + html(t.Recurrence) +
            (zoned ? u"</td><td data-label=\"分区\">"_s + html(TaskZones::columnText(zones, t.Name))
                   : QString()) +
            u"</td><td class=\"row-actions\"><a href=\"/tasks/edit?pos="_s + QString::number(i) +
            u"\">修改</a></td></tr>"_s;
    }
    if (body.isEmpty())
        return out + u"<p class=\"empty\">没有任务。</p>"_s;
    return out +
           u"<table class=\"tasks\"><thead><tr><th>任务名称</th><th>开始时间</th><th>结束时间</th>"
           u"<th>音量</th><th>播放日期</th><th>播放方式</th>"_s +
           (zoned ? u"<th>分区</th>"_s : QString()) + u"<th></th></tr></thead><tbody>"_s + body +
           u"</tbody></table>"_s;
}

struct TaskFormState
{
    int position = -1; // -1: a new task
    TaskRecord shown;  // the task as the form was opened on it
    TaskFormValues values;
    QStringList playlist;
    // 播放分区: the boxes ticked (全校 or zones), and those ticked when the form was opened.
    QStringList zoneBoxes;
    QStringList zoneBoxesOpened;
    bool zonesNoneLeft = false; // the task's named zones are all gone
    QString question;           // an end before the start: asked
    QString error;
};

QString timeText(const QDateTime& t)
{
    return t.time().toString(u"HH:mm:ss"_s);
}

QString taskForm(const PageContext& c, const TaskFormState& st)
{
    const TaskFormValues& v = st.values;
    QString out = flashHtml(c.flash) + ConsolePages::notice(st.error, u"error"_s);
    out += u"<form method=\"post\" action=\""_s +
           (st.position < 0 ? u"/tasks/add"_s : u"/tasks/modify"_s) + u"\" class=\"task-form\">"_s +
           ConsolePages::csrfField(c.csrf);
    if (st.position >= 0) {
        out += u"<input type=\"hidden\" name=\"pos\" value=\""_s + QString::number(st.position) +
               u"\">"_s;
        const QStringList fields = st.shown.fields();
        for (int i = 0; i < 6; ++i)
            out += u"<input type=\"hidden\" name=\"shown"_s + QString::number(i) +
                   u"\" value=\""_s + html(fields.value(i)) + u"\">"_s;
    }
    if (!st.question.isEmpty())
        out +=
            u"<div class=\"notice ask\"><p>"_s + html(st.question).replace(u'\n', u"<br>"_s) +
            u"</p><label><input type=\"checkbox\" name=\"nextday\" value=\"1\"> 是，第二天结束</label></div>"_s;
    out += u"<label>任务名称<input type=\"text\" name=\"name\" maxlength=\"200\" value=\""_s +
           html(v.name) + u"\"></label>"_s;
    out += u"<fieldset><legend>播放日期</legend>"_s;
    auto radio = [&v](const QString& value, const QString& label,
                      TaskFormValues::PlayDate d) -> QString {
        return u"<label class=\"inline\"><input type=\"radio\" name=\"playdate\" value=\""_s +
               value + u'"' + (v.playDate == d ? u" checked"_s : QString()) + u"> "_s + label +
               u"</label>"_s;
    };
    out += radio(u"everyday"_s, u"每天"_s, TaskFormValues::PlayDate::EveryDay);
    out += radio(u"oneday"_s, u"指定的一天"_s, TaskFormValues::PlayDate::OneDay);
    out += radio(u"weekly"_s, u"每周"_s, TaskFormValues::PlayDate::Weekly);
    out += u"<div class=\"weekdays\">"_s;
    for (int i = 0; i < 7; ++i)
        out += u"<label class=\"inline\"><input type=\"checkbox\" name=\"wd"_s +
               QString::number(i) + u"\" value=\"1\""_s +
               (v.weekdays[i] ? u" checked"_s : QString()) + u"> "_s + TaskForm::weekdayLabel(i) +
               u"</label>"_s;
    out += u"</div><label>日期（指定的一天）<input type=\"date\" name=\"date\" value=\""_s +
           v.date.date().toString(u"yyyy-MM-dd"_s) + u"\"></label></fieldset>"_s;
    out += u"<label>开始时间<input type=\"time\" step=\"1\" name=\"start\" value=\""_s +
           timeText(v.start) + u"\"></label>"_s;
    out += u"<label>结束时间<input type=\"time\" step=\"1\" name=\"end\" value=\""_s +
           timeText(v.end) + u"\"></label>"_s;
    out += u"<label>音量<select name=\"volume\">"_s;
    QStringList volumes = TaskForm::volumeChoices();
    if (!v.volume.isEmpty() && !volumes.contains(v.volume))
        volumes.prepend(v.volume);
    for (const QString& vol : volumes)
        out += option(vol, vol, vol == v.volume);
    out += u"</select></label><label>播放方式<select name=\"mode\">"_s;
    for (const QStringView m : {TaskForm::Sequential, TaskForm::Loop, TaskForm::Random})
        out += option(m.toString(), m.toString(), v.playModeLabel == m);
    out += u"</select></label>"_s;
    const ZoneSet& zones = c.backend.session().zones();
    if (TaskZones::fieldShown(zones)) {
        out += u"<fieldset class=\"zone-choice\" id=\"zone-choice\"><legend>播放分区</legend>"_s;
        auto box = [&st](const QString& name) -> QString {
            return u"<label class=\"inline\"><input type=\"checkbox\" name=\"zones\" value=\""_s +
                   html(name) + u'"' + (st.zoneBoxes.contains(name) ? u" checked"_s : QString()) +
                   u"> "_s + html(name) + u"</label>"_s;
        };
        out += box(TaskZones::wholeCampusText());
        for (const Zone& zone : zones.zones())
            out += box(zone.name);
        if (st.zonesNoneLeft)
            out += u"<p class=\"hint\">"_s + html(TaskZones::noneLeftText()) + u"</p>"_s;
        out += u"<p class=\"hint\">不选分区即为全校。</p>"_s;
        for (const QString& name : st.zoneBoxesOpened)
            out +=
                u"<input type=\"hidden\" name=\"zones-opened\" value=\""_s + html(name) + u"\">"_s;
        out += u"</fieldset>"_s;
    }
    out +=
        u"<fieldset><legend>播放列表</legend><p class=\"hint\">媒体文件夹中的音频文件；勾选的文件按顺序播放。</p><div class=\"playlist\" id=\"playlist\" data-folder=\""_s +
        html(mediaFolder(c.dataDir)) + u"\">"_s;
    const QString folder = mediaFolder(c.dataDir);
    QStringList files = mediaFiles(c.dataDir);
    QStringList others; // entries of the stored playlist from elsewhere stay as they are
    for (const QString& entry : st.playlist) {
        if (QFileInfo(entry).absolutePath() == folder &&
            files.contains(QFileInfo(entry).fileName()))
            continue;
        others.append(entry);
    }
    for (const QString& entry : others)
        out += u"<label class=\"entry\"><input type=\"checkbox\" name=\"item\" value=\""_s +
               html(entry) + u"\" checked> "_s + html(entry) + u"</label>"_s;
    for (const QString& f : files) {
        const QString path = folder + u'/' + f;
        out += u"<label class=\"entry\"><input type=\"checkbox\" name=\"item\" value=\""_s +
               html(path) + u'"' + (st.playlist.contains(path) ? u" checked"_s : QString()) +
               u"> "_s + html(f) + u"</label>"_s;
    }
    out += u"</div><p><label>上传音频<input type=\"file\" id=\"upload\" accept=\"audio/*\" "
           u"multiple></label>"
           u" <span id=\"upload-state\"></span></p></fieldset>"_s;
    out +=
        u"<p class=\"buttons\"><button type=\"submit\">保存</button> <a href=\"/tasks\">取消</a></p></form>"_s;
    if (st.position >= 0) {
        out += u"<form method=\"post\" action=\"/tasks/delete\" class=\"delete\">"_s +
               ConsolePages::csrfField(c.csrf) + u"<input type=\"hidden\" name=\"pos\" value=\""_s +
               QString::number(st.position) + u"\">"_s;
        const QStringList fields = st.shown.fields();
        for (int i = 0; i < 6; ++i)
            out += u"<input type=\"hidden\" name=\"shown"_s + QString::number(i) +
                   u"\" value=\""_s + html(fields.value(i)) + u"\">"_s;
        out += u"<button type=\"submit\" class=\"danger\">删除这个任务</button></form>"_s;
    }
    return out;
}

QString editPage(const PageContext& c, QString* title)
{
    TaskFormState st;
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(c.backend.nowMs());
    bool ok = false;
    const int pos = c.query.value(u"pos"_s).toInt(&ok);
    const QList<TaskRecord> rows = taskRows(c.backend.session());
    if (ok && pos >= 0 && pos < rows.size()) {
        st.position = pos;
        st.shown = rows.at(pos);
        st.values = TaskForm::valuesFromTask(st.shown, now);
        st.playlist = ReadPlaylist(c.dataDir, st.shown.Name);
        const ZoneSet& zones = c.backend.session().zones();
        st.zonesNoneLeft = TaskZones::coversNone(zones, st.shown.Name);
        st.zoneBoxes = TaskZones::chosenZones(zones, st.shown.Name);
        if (st.zoneBoxes.isEmpty() && !st.zonesNoneLeft)
            st.zoneBoxes = {TaskZones::wholeCampusText()};
        st.zoneBoxesOpened = st.zoneBoxes;
        *title = u"修改任务"_s;
    } else {
        st.values.start = st.values.end = st.values.date = now;
        st.values.end = now.addSecs(60);
        st.values.playDate = TaskFormValues::PlayDate::EveryDay;
        st.values.playModeLabel = TaskForm::Sequential.toString();
        st.values.volume = u"50000"_s;
        st.zoneBoxes = {TaskZones::wholeCampusText()};
        *title = u"添加任务"_s;
    }
    return taskForm(c, st);
}

// --- 节假日 ---

QString holidaysPage(const PageContext& c)
{
    const DataSession& s = c.backend.session();
    QString out = flashHtml(c.flash);
    auto list = [&c](const QString& kind, const QStringList& dates) -> QString {
        QString o = u"<ul class=\"dates\">"_s;
        for (const QString& d : dates)
            o += u"<li><span>"_s + html(d) +
                 u"</span><form method=\"post\" action=\"/holidays/remove\">"_s +
                 ConsolePages::csrfField(c.csrf) +
                 u"<input type=\"hidden\" name=\"kind\" value=\""_s + kind +
                 u"\"><input type=\"hidden\" name=\"date\" value=\""_s + html(d) +
                 u"\"><button type=\"submit\">删除</button></form></li>"_s;
        if (dates.isEmpty())
            o += u"<li class=\"empty\">（无）</li>"_s;
        return o + u"</ul>"_s;
    };
    out += u"<section class=\"cards\"><div class=\"card\"><h2>节假日</h2>"_s +
           list(u"holiday"_s, HolidayListOrder(s.holidays().entries())) +
           u"</div><div class=\"card\"><h2>调休上班日</h2>"_s +
           list(u"workday"_s, s.holidays().workdays()) + u"</div></section>"_s;
    out +=
        u"<section class=\"card\"><h2>添加日期</h2><form method=\"post\" action=\"/holidays/add\">"_s +
        ConsolePages::csrfField(c.csrf) +
        u"<label>日期<input type=\"date\" name=\"date\" required></label>"
        u"<label class=\"inline\"><input type=\"radio\" name=\"kind\" value=\"holiday\" checked> "
        u"节假日</label>"
        u"<label class=\"inline\"><input type=\"radio\" name=\"kind\" value=\"workday\"> "
        u"调休上班日</label>"
        u"<button type=\"submit\">添加</button></form></section>"_s;
    out += u"<section class=\"card\"><h2>导入日历</h2><p class=\"hint\">选择 .ics "
           u"日历文件，确认前会先显示将要导入的日期。</p>"
           u"<input type=\"file\" id=\"calendar-file\" accept=\".ics,text/calendar\"> "
           u"<button type=\"button\" id=\"calendar-preview\">预览</button></section>"_s;
    out +=
        u"<section class=\"card\"><h2>休息日</h2><form method=\"post\" action=\"/holidays/restdays\">"_s +
        ConsolePages::csrfField(c.csrf);
    for (int i = 0; i < 7; ++i) {
        const int d = (i + 1) % 7; // Monday first
        out += u"<label class=\"inline\"><input type=\"checkbox\" name=\"rest"_s +
               QString::number(d) + u"\" value=\"1\""_s +
               (s.restDayChecked(d) ? u" checked"_s : QString()) + u"> "_s + ChineseWeekdayName(d) +
               u"</label>"_s;
    }
    out += u"<button type=\"submit\">保存休息日</button></form></section>"_s;
    out +=
        u"<section class=\"card\"><h2>定时关机</h2><form method=\"post\" action=\"/holidays/shutdown\">"_s +
        ConsolePages::csrfField(c.csrf) +
        u"<label class=\"inline\"><input type=\"checkbox\" name=\"enabled\" value=\"1\""_s +
        (s.shutdownEnabled() ? u" checked"_s : QString()) +
        u"> 执行关机</label><label>关机时间<input type=\"time\" step=\"1\" name=\"time\" value=\""_s +
        html(s.shutdownTime()) +
        u"\"></label><button type=\"submit\">保存</button></form></section>"_s;
    return out;
}

QString importPage(const PageContext& c)
{
    const PendingImport& p = c.pendingImport;
    if (!p.active)
        return u"<p class=\"empty\">没有待导入的日历。</p><p><a href=\"/holidays\">返回节假日</a></p>"_s;
    if (!p.error.isEmpty())
        return ConsolePages::notice(p.error, u"error"_s) +
               u"<p><a href=\"/holidays\">返回节假日</a></p>"_s;
    QString out = u"<section class=\"card\" id=\"import-preview\">"_s;
    for (const QString& line : p.preview)
        out += u"<p>"_s + html(line) + u"</p>"_s;
    out +=
        u"</section><form method=\"post\" action=\"/holidays/import/confirm\" class=\"buttons\">"_s +
        ConsolePages::csrfField(c.csrf);
    if (p.anyChange)
        out +=
            u"<button type=\"submit\" name=\"confirm\" value=\"1\" id=\"import-confirm\">确定导入</button> "_s;
    out += u"<button type=\"submit\" name=\"confirm\" value=\"0\">取消</button></form>"_s;
    return out;
}

} // namespace

HttpResponse renderPage(const QString& path, const PageContext& c)
{
    QString title;
    QString content;
    QString current = path;
    if (path == u"/") {
        title = u"概览"_s;
        content = overviewPage(c);
    } else if (path == u"/tasks") {
        title = u"任务"_s;
        content = tasksPage(c);
    } else if (path == u"/tasks/edit") {
        content = editPage(c, &title);
        current = u"/tasks"_s;
    } else if (path == u"/holidays") {
        title = u"节假日"_s;
        content = holidaysPage(c);
    } else if (path == u"/holidays/import") {
        title = u"导入日历"_s;
        content = importPage(c);
        current = u"/holidays"_s;
    } else if (path == u"/record") {
        title = u"播放记录"_s;
        content = recordPage(c);
    } else if (path == u"/actions") {
        title = u"操作"_s;
        content = actionsPage(c);
    } else if (path == u"/account") {
        title = u"密码与令牌"_s;
        content = accountPage(c);
    } else {
        return html(404, ConsolePages::page({u"没有这个页面"_s, path, c.csrf},
                                            u"<p><a href=\"/\">返回概览</a></p>"_s));
    }
    return html(200, ConsolePages::page({title, current, c.csrf}, content));
}

namespace {

PostOutcome flashed(const QByteArray& where, const QString& message, bool ok, bool changed = false)
{
    PostOutcome o;
    o.redirect = where;
    o.flash = message;
    o.flashKind = ok ? u"ok"_s : u"error"_s;
    o.changed = changed;
    return o;
}

QDateTime timeOn(const QDate& date, const QString& text)
{
    QTime t = QTime::fromString(text, u"HH:mm:ss"_s);
    if (!t.isValid())
        t = QTime::fromString(text, u"HH:mm"_s);
    if (!t.isValid())
        return {};
    return QDateTime(date, t);
}

PostOutcome taskEdit(const QString& what, PostContext& c)
{
    DataSession& session = c.backend.session();
    NoList list;
    TaskEditor editor(session, list);
    const QMap<QString, QString>& f = c.form;
    bool posOk = false;
    const int pos = f.value(u"pos"_s).toInt(&posOk);
    TaskRecord shown;
    if (what != u"add") {
        QStringList fields;
        for (int i = 0; i < 6; ++i)
            fields.append(f.value(u"shown"_s + QString::number(i)));
        fields.append(QString());
        shown = recordOf(fields);
        if (!posOk || !editor.stillStored(pos, shown))
            return flashed("/tasks", TaskEditor::movedTaskMessage(), false);
    }
    if (what == u"delete") {
        const TaskEditor::Result r = editor.deleteTask(pos, shown);
        if (r == TaskEditor::Result::TaskNotSaved)
            return flashed("/tasks", SaveFailureMessage(u"播放任务"_s, u"任务文件没有改动。"_s),
                           false);
        if (r == TaskEditor::Result::TaskMoved)
            return flashed("/tasks", TaskEditor::movedTaskMessage(), false);
        return flashed("/tasks", u"已删除任务“%1”。"_s.arg(shown.Name), true, true);
    }

    TaskFormState st;
    st.position = what == u"add" ? -1 : pos;
    st.shown = shown;
    TaskFormValues& v = st.values;
    v.name = f.value(u"name"_s);
    v.playModeLabel = f.value(u"mode"_s);
    v.volume = f.value(u"volume"_s);
    const QString pd = f.value(u"playdate"_s);
    v.playDate = pd == u"everyday" ? TaskFormValues::PlayDate::EveryDay
                 : pd == u"oneday" ? TaskFormValues::PlayDate::OneDay
                 : pd == u"weekly" ? TaskFormValues::PlayDate::Weekly
                                   : TaskFormValues::PlayDate::None;
    for (int i = 0; i < 7; ++i)
        v.weekdays[i] = v.playDate == TaskFormValues::PlayDate::Weekly &&
                        f.value(u"wd"_s + QString::number(i)) == u"1";
    QDate date = QDate::fromString(f.value(u"date"_s), u"yyyy-MM-dd"_s);
    if (!date.isValid())
        date = QDateTime::fromMSecsSinceEpoch(c.backend.nowMs()).date();
    v.date = QDateTime(date, QTime(0, 0));
    v.start = timeOn(date, f.value(u"start"_s));
    v.end = timeOn(date, f.value(u"end"_s));
    st.playlist = f.value(u"item"_s).split(u'\n', Qt::SkipEmptyParts);
    st.zoneBoxes = f.value(u"zones"_s).split(u'\n', Qt::SkipEmptyParts);
    st.zoneBoxesOpened = f.value(u"zones-opened"_s).split(u'\n', Qt::SkipEmptyParts);
    st.zonesNoneLeft = st.position >= 0 && TaskZones::coversNone(session.zones(), shown.Name);

    PageContext pc{c.dataDir, c.backend, c.csrf, {}, {}, {}, {}, {}};
    auto again = [&](const QString& error) {
        st.error = error;
        PostOutcome o;
        o.response = html(200, ConsolePages::page({st.position < 0 ? u"添加任务"_s : u"修改任务"_s,
                                                   u"/tasks"_s, c.csrf},
                                                  taskForm(pc, st)));
        return o;
    };
    if (!v.start.isValid() || !v.end.isValid())
        return again(u"请填写开始时间和结束时间（时:分:秒）。"_s);
    if (!TaskForm::volumeChoices().contains(v.volume) &&
        !(st.position >= 0 && v.volume == shown.Type))
        return again(u"请选择音量。"_s);
    if (v.playModeLabel != TaskForm::Sequential && v.playModeLabel != TaskForm::Loop &&
        v.playModeLabel != TaskForm::Random)
        return again(u"请选择播放方式。"_s);
    if (v.playDate == TaskFormValues::PlayDate::None ||
        (v.playDate == TaskFormValues::PlayDate::Weekly &&
         std::none_of(v.weekdays.begin(), v.weekdays.end(), [](bool b) { return b; })))
        return again(u"请选择播放日期。"_s);
    for (const QString& item : st.playlist)
        if (item.size() > 4096 || item.contains(u'\r'))
            return again(u"播放列表中有无效的条目。"_s);
    // Checked before anything is saved; written after the task, and for a task that was
    // there only when the boxes were changed, so that what another program set for it stays.
    QStringList chosenZones;
    QString zoneProblem;
    if (!TaskZones::parseChoice(session.zones(), st.zoneBoxes.join(u'\n'), &chosenZones,
                                &zoneProblem))
        return again(u"播放分区：%1。"_s.arg(zoneProblem));
    const bool zonesChanged = st.position < 0 || st.zoneBoxes != st.zoneBoxesOpened;

    const TaskEditor::NameCheck nameCheck =
        st.position < 0 ? editor.checkNewName(v.name) : editor.checkChangedName(pos, v.name);
    if (nameCheck != TaskEditor::NameCheck::Ok)
        return again(TaskEditor::nameCheckMessage(nameCheck, v.name));

    TaskRecord row = TaskForm::formRow(v, st.position < 0 ? TaskRecord{} : shown);
    const int ownSlot = st.position < 0 ? -1 : pos;
    const TaskTimeCheck check = checkTaskTimes(row, session.tasks(), ownSlot);
    const bool timesKept =
        st.position >= 0 && shown.Time == row.Time && shown.Duration == row.Duration;
    if (check.verdict == TaskTimeCheck::Verdict::EndEqualsStart)
        return again(TaskTimeCheck::endEqualsStartMessage());
    if (check.verdict == TaskTimeCheck::Verdict::EndsNextDay && !timesKept) {
        if (f.value(u"nextday"_s) != u"1") {
            st.question = check.question;
            return again({});
        }
        row = check.nextDayRow;
    }
    const TaskEditor::Result r = st.position < 0 ? editor.addTask(row, st.playlist)
                                                 : editor.modifyTask(pos, shown, row, st.playlist);
    if (r == TaskEditor::Result::TaskNotSaved)
        return again(SaveFailureMessage(u"播放任务"_s, u"任务文件没有改动。"_s));
    if (r == TaskEditor::Result::TaskMoved)
        return flashed("/tasks", TaskEditor::movedTaskMessage(), false);
    QString message =
        st.position < 0 ? u"已添加任务“%1”。"_s.arg(row.Name) : u"已保存任务“%1”。"_s.arg(row.Name);
    if (r == TaskEditor::Result::PlaylistNotSaved)
        message = SaveFailureMessage(u"播放列表"_s, u"播放任务已保存，但播放列表没有改动。"_s);
    bool zonesSaved = true;
    if (zonesChanged) {
        QString reason;
        const DataSession::ZoneEdit z = editor.setTaskZones(row.Name, chosenZones, &reason);
        zonesSaved = z == DataSession::ZoneEdit::Saved;
        if (z == DataSession::ZoneEdit::NotSaved)
            message +=
                u' ' + SaveFailureMessage(u"播放分区"_s, u"播放任务已保存，但播放分区没有改动。"_s);
        else if (z == DataSession::ZoneEdit::Refused)
            message += u" 播放任务已保存，但播放分区没有改动：%1。"_s.arg(reason);
    }
    if (!check.sameSecondNote.isEmpty() && !(timesKept && shown.Device == row.Device))
        message += u' ' + check.sameSecondNote;
    return flashed("/tasks", message, r == TaskEditor::Result::Saved && zonesSaved, true);
}

bool validDate(const QString& d)
{
    return d.size() == 10 && QDate::fromString(d, u"yyyy-MM-dd"_s).isValid();
}

PostOutcome holidayEdit(const QString& what, PostContext& c)
{
    DataSession& s = c.backend.session();
    const QMap<QString, QString>& f = c.form;
    QStringList holidays = HolidayListOrder(s.holidays().entries());
    QStringList workdays = s.holidays().workdays();
    const QString date = f.value(u"date"_s);
    const bool workday = f.value(u"kind"_s) == u"workday";
    const QString failed = SaveFailureMessage(u"节假日"_s, u"日期没有改动。"_s);
    if (what == u"add") {
        if (!validDate(date))
            return flashed("/holidays", u"请填写有效的日期。"_s, false);
        if (workday) {
            if (workdays.contains(date))
                return flashed("/holidays", u"%1 已是调休上班日。"_s.arg(date), false);
            if (!s.addWorkday(holidays, workdays, date))
                return flashed("/holidays", failed, false);
        } else {
            if (holidays.contains(date))
                return flashed("/holidays", u"%1 已是节假日。"_s.arg(date), false);
            workdays.removeAll(date);
            holidays.insert(HolidayInsertPosition(holidays, date), date);
            if (!s.writeCalendar(holidays, workdays))
                return flashed("/holidays", failed, false);
        }
        return flashed("/holidays", u"已添加 %1。"_s.arg(date), true, true);
    }
    if (what == u"remove") {
        QStringList& from = workday ? workdays : holidays;
        if (!from.contains(date))
            return flashed("/holidays", u"%1 不在列表中。"_s.arg(date), false);
        from.removeAll(date);
        if (!s.writeCalendar(holidays, workdays))
            return flashed("/holidays", failed, false);
        return flashed("/holidays", u"已删除 %1。"_s.arg(date), true, true);
    }
    if (what == u"restdays") {
        for (int d = 0; d < 7; ++d) {
            const bool on = f.value(u"rest"_s + QString::number(d)) == u"1";
            if (s.restDayChecked(d) != on && !s.setOption(ChineseWeekdayName(d), on))
                return flashed("/holidays", SaveFailureMessage(u"休息日"_s, QString()), false);
        }
        return flashed("/holidays", u"休息日已保存。"_s, true, true);
    }
    if (what == u"shutdown") {
        const QString time = f.value(u"time"_s);
        const QTime t = QTime::fromString(time, u"HH:mm:ss"_s).isValid()
                            ? QTime::fromString(time, u"HH:mm:ss"_s)
                            : QTime::fromString(time, u"HH:mm"_s);
        const bool on = f.value(u"enabled"_s) == u"1";
        if (!t.isValid())
            return flashed("/holidays", u"请填写有效的关机时间。"_s, false);
        const QString text = t.toString(u"HH:mm:ss"_s);
        if ((text != s.shutdownTime() && !s.setShutdownTime(text)) ||
            (on != s.shutdownEnabled() && !s.setOption(OptionKey::Shutdown, on)))
            return flashed("/holidays", SaveFailureMessage(u"定时关机"_s, QString()), false);
        return flashed("/holidays", u"定时关机已保存。"_s, true, true);
    }
    if (what == u"import/confirm") {
        const PendingImport p = std::exchange(c.pendingImport, {});
        if (f.value(u"confirm"_s) != u"1" || !p.active || !p.error.isEmpty())
            return flashed("/holidays", u"没有导入日历。"_s, true);
        int added = 0;
        if (!s.importCalendar(holidays, workdays, p.holidays, p.workdays, &added))
            return flashed("/holidays", SaveFailureMessage(u"节假日"_s, u"日期没有导入。"_s),
                           false);
        return flashed("/holidays", u"已从 %1 导入 %2 个日期。"_s.arg(p.fileName).arg(added), true,
                       true);
    }
    return flashed("/holidays", u"未知的操作。"_s, false);
}

PageContext pageOf(const PostContext& c, const QString& message)
{
    return {c.dataDir, c.backend, c.csrf, {}, {message, u"error"_s}, {}, {}, {}};
}

PostOutcome announcePost(PostContext& c)
{
    const QString text = c.form.value(u"text"_s);
    const QStringList zones = chosenZones(c.form.value(u"zones"_s).split(u'\n'));
    bool numeric = false;
    const int times = c.form.value(u"times"_s, u"1"_s).toInt(&numeric);
    QString reason;
    if (c.backend.announce(text, zones, c.form.value(u"chime"_s) == u"1", numeric ? times : 0,
                           &reason) != 0)
        return flashed("/actions", u"开始文字广播。"_s, true, true);
    // Refused: the page again with the reason and the text as typed.
    PostOutcome o;
    o.response = html(422, ConsolePages::page({u"操作"_s, u"/actions"_s, c.csrf},
                                              actionsPage(pageOf(c, reason), text)));
    return o;
}

// Starting and stopping both ask once more on a page of their own.
PostOutcome emergencyPost(const QString& what, PostContext& c)
{
    const bool start = what == u"start";
    if (!start && what != u"stop")
        return flashed("/actions", u"未知的操作。"_s, false);
    if (c.form.value(u"confirm"_s) != u"1") {
        const QString question = start ? u"确定要开始紧急广播吗？"_s : u"确定要停止紧急广播吗？"_s;
        QString content = ConsolePages::notice(question, u"ask"_s) +
                          u"<form method=\"post\" action=\"/actions/emergency/"_s + what +
                          u"\" class=\"buttons\">"_s + ConsolePages::csrfField(c.csrf) +
                          u"<input type=\"hidden\" name=\"text\" value=\""_s +
                          html(c.form.value(u"text"_s)) +
                          u"\"><button type=\"submit\" name=\"confirm\" value=\"1\" "
                          u"class=\"danger\" id=\"emergency-confirm\">"_s +
                          (start ? u"开始紧急广播"_s : u"停止紧急广播"_s) +
                          u"</button> <a class=\"button\" href=\"/actions\">取消</a></form>"_s;
        PostOutcome o;
        o.response = html(200, ConsolePages::page({u"紧急广播"_s, u"/actions"_s, c.csrf}, content));
        return o;
    }
    if (start) {
        QString reason;
        if (!c.backend.startEmergency(c.form.value(u"text"_s), &reason))
            return flashed("/actions", reason, false);
        return flashed("/actions", u"紧急广播已开始。"_s, true, true);
    }
    if (!c.backend.stopEmergency())
        return flashed("/actions", u"没有正在进行的紧急广播。"_s, false);
    return flashed("/actions", u"紧急广播已停止。"_s, true, true);
}

} // namespace

PostOutcome handlePost(const QString& path, PostContext& c)
{
    if (path == u"/actions/stop") {
        c.backend.stopCurrent();
        return flashed("/actions", u"已停止当前播放。"_s, true, true);
    }
    if (path == u"/actions/play") {
        QString reason;
        const QString task = c.form.value(u"task"_s);
        if (!c.backend.playNow(task, &reason))
            return flashed("/actions", reason, false);
        return flashed("/actions", u"开始播放“%1”。"_s.arg(task), true, true);
    }
    if (path == u"/actions/announce")
        return announcePost(c);
    if (path.startsWith(u"/actions/emergency/"))
        return emergencyPost(path.mid(19), c);
    if (path.startsWith(u"/tasks/"))
        return taskEdit(path.mid(7), c);
    if (path.startsWith(u"/holidays/"))
        return holidayEdit(path.mid(10), c);
    PostOutcome o;
    o.response = text(404, u"没有这个操作。"_s);
    return o;
}

} // namespace ConsoleViews
