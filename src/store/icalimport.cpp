#include "icalimport.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <libical/ical.h>

#include <algorithm>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr qint64 kMaxFileBytes = 4 << 20;
constexpr int kMaxEventDays = 366;      // longer all-day events are no festival
constexpr int kMaxOccurrences = 1000;   // of one repeat rule
constexpr qsizetype kMaxDates = 20'000; // of the whole file

// The properties that decide what an event gives; every other one is ignored, broken or not.
bool isUsedProperty(const QByteArray& name)
{
    static const QSet<QByteArray> used{"DTSTART", "DTEND",  "DURATION", "SUMMARY",
                                       "RRULE",   "EXDATE", "STATUS"};
    return used.contains(name);
}

bool isName(const QByteArray& name)
{
    return !name.isEmpty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
    });
}

struct ContentLine
{
    QByteArray text; // unfolded
    int number = 0;  // of its first physical line, 1-based
};

// The logical lines of the file: CR LF, LF or CR ends a line; a line that starts with a
// space or tab continues the one before.
QList<ContentLine> contentLines(const QByteArray& bytes)
{
    QList<ContentLine> out;
    int number = 0;
    qsizetype pos = 0;
    while (pos < bytes.size()) {
        qsizetype end = pos;
        while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n')
            ++end;
        const QByteArray line = bytes.sliced(pos, end - pos);
        ++number;
        if (end < bytes.size() && bytes[end] == '\r' && end + 1 < bytes.size() &&
            bytes[end + 1] == '\n')
            ++end;
        pos = end + 1;
        if (!line.isEmpty() && (line[0] == ' ' || line[0] == '\t') && !out.isEmpty())
            out.last().text += line.sliced(1);
        else
            out.append({line, number});
    }
    return out;
}

// The name of a content line: up to its first ";" or ":", in capitals.
QByteArray propertyName(const QByteArray& line)
{
    qsizetype end = 0;
    while (end < line.size() && line[end] != ';' && line[end] != ':')
        ++end;
    return line.first(end).trimmed().toUpper();
}

QByteArray valueOf(const QByteArray& line)
{
    const qsizetype colon = line.indexOf(':');
    return colon < 0 ? QByteArray() : line.sliced(colon + 1).trimmed().toUpper();
}

struct EventLines
{
    int begin = 0;           // line of its BEGIN:VEVENT
    QList<ContentLine> used; // its used properties
};

// The file reduced to what the import needs: every VCALENDAR with its VTIMEZONE blocks
// (for TZID times) and its events with their used properties only.
struct Reduced
{
    QByteArray text;
    QList<EventLines> events; // in file order, as the parser gives them back
    CalendarProblem problem = CalendarProblem::None;
    int line = 0;
};

Reduced reduce(const QByteArray& bytes)
{
    Reduced out;
    const auto damaged = [&out](int line) {
        out.problem = CalendarProblem::Damaged;
        out.line = line;
        return out;
    };
    QList<QByteArray> open; // the components around the current line
    bool anyCalendar = false;
    bool lastUsed = false; // the property before a line without ":" is one the import uses
    int lastLine = 0;
    for (const ContentLine& line : contentLines(bytes)) {
        lastLine = line.number;
        if (line.text.trimmed().isEmpty())
            continue;
        const QByteArray name = propertyName(line.text);
        const bool hasValue = line.text.contains(':');
        if (!anyCalendar && (name != "BEGIN" || valueOf(line.text) != "VCALENDAR")) {
            out.problem = CalendarProblem::NotCalendar;
            return out;
        }
        const bool inEvent = open.size() == 2 && open[1] == "VEVENT";
        const bool inZone = open.size() >= 2 && open[1] == "VTIMEZONE";
        if (name == "BEGIN" && hasValue) {
            const QByteArray kind = valueOf(line.text);
            if (kind.isEmpty() || (open.isEmpty() && kind != "VCALENDAR"))
                return damaged(line.number);
            anyCalendar = true;
            open.append(kind);
            if (open.size() == 2 && kind == "VEVENT") {
                out.events.append(EventLines{line.number, {}});
                out.text += "BEGIN:VEVENT\r\n";
            } else if (open.size() == 1 || inZone || (open.size() == 2 && kind == "VTIMEZONE")) {
                out.text += line.text + "\r\n";
            }
            lastUsed = false;
            continue;
        }
        if (name == "END" && hasValue) {
            if (open.isEmpty() || open.last() != valueOf(line.text))
                return damaged(line.number);
            if (inEvent || inZone || open.size() == 1)
                out.text += line.text.trimmed() + "\r\n";
            open.removeLast();
            lastUsed = false;
            continue;
        }
        if (open.isEmpty())
            return damaged(line.number); // text after the end of the calendar
        if (!hasValue) {
            // A property name with parameters but no value is that property, broken; other
            // text is a line that lost its folding and belongs to the property before it.
            const bool named = line.text.contains(';') && isName(name);
            if (named ? isUsedProperty(name) : lastUsed)
                return damaged(line.number);
            lastUsed = false;
            continue;
        }
        lastUsed = inEvent && isUsedProperty(name);
        if (lastUsed) {
            out.events.last().used.append(line);
            out.text += line.text + "\r\n";
        } else if (inZone) {
            out.text += line.text + "\r\n";
        }
    }
    if (!open.isEmpty())
        return damaged(lastLine); // cut off before its end
    if (!anyCalendar)
        out.problem = CalendarProblem::NotCalendar;
    return out;
}

using ComponentPtr = std::unique_ptr<icalcomponent, void (*)(icalcomponent*)>;

ComponentPtr parsed(const QByteArray& text)
{
    return ComponentPtr(icalparser_parse_string(text.constData()), icalcomponent_free);
}

bool hasOwnErrors(icalcomponent* c)
{
    return icalcomponent_get_first_property(c, ICAL_XLICERROR_PROPERTY) != nullptr;
}

// The line of the event's used property that the parser cannot read.
int brokenLine(const EventLines& event)
{
    for (const ContentLine& line : event.used) {
        const ComponentPtr alone = parsed("BEGIN:VEVENT\r\n" + line.text + "\r\nEND:VEVENT\r\n");
        if (!alone || icalcomponent_count_errors(alone.get()) > 0)
            return line.number;
    }
    return event.begin;
}

struct Collected
{
    QSet<QString> holidays, workdays;
    bool tooMany = false;
};

QDate dateOf(const icaltimetype& t)
{
    return QDate(t.year, t.month, t.day);
}

// The date of a moment in China's time; a floating time is taken as written.
QDate chinaDateOf(icaltimetype t)
{
    if (t.is_date || !t.zone)
        return dateOf(t);
    if (icaltimezone* china = icaltimezone_get_builtin_timezone("Asia/Shanghai"))
        return dateOf(icaltime_convert_to_zone(t, china));
    // Without time-zone data: China has kept UTC+8 all year since 1992.
    icaltimetype utc = icaltime_convert_to_zone(t, icaltimezone_get_utc_timezone());
    icaltime_adjust(&utc, 0, 8, 0, 0);
    return dateOf(utc);
}

void addDays(Collected& out, QDate first, int days, bool workday)
{
    QSet<QString>& into = workday ? out.workdays : out.holidays;
    for (int i = 0; i < days; ++i)
        into.insert(first.addDays(i).toString(u"yyyy-MM-dd"_s));
    out.tooMany = out.tooMany || out.holidays.size() + out.workdays.size() > kMaxDates;
}

QSet<QDate> excludedDates(icalcomponent* event)
{
    QSet<QDate> out;
    for (icalproperty* p = icalcomponent_get_first_property(event, ICAL_EXDATE_PROPERTY); p;
         p = icalcomponent_get_next_property(event, ICAL_EXDATE_PROPERTY))
        out.insert(chinaDateOf(icalproperty_get_exdate(p)));
    return out;
}

bool marksWorkday(const char* summary)
{
    if (!summary)
        return false;
    const QString text = QString::fromUtf8(summary);
    return text.contains(u"补班"_s) || text.contains(u"上班"_s);
}

// False when the event is left out.
bool takeEvent(icalcomponent* event, QDate horizon, Collected& out, CalendarImport& result)
{
    if (icalcomponent_get_status(event) == ICAL_STATUS_CANCELLED)
        return false;
    const icaltimetype start = icalcomponent_get_dtstart(event);
    if (icaltime_is_null_time(start) || !dateOf(start).isValid())
        return false;
    const bool workday = marksWorkday(icalcomponent_get_summary(event));
    int days = 1;
    if (start.is_date) {
        // Without an end, or with one not after the start, an all-day event is that one day.
        const icaltimetype end = icalcomponent_get_dtend(event);
        const qint64 span = icaltime_is_null_time(end) ? 1 : dateOf(start).daysTo(dateOf(end));
        if (span > kMaxEventDays)
            return false;
        days = int(std::max<qint64>(span, 1));
    } else if (!workday) {
        return false; // a meeting, a lesson: no day off
    }

    icalproperty* rule = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY);
    if (!rule) {
        addDays(out, chinaDateOf(start), days, workday);
        return true;
    }
    const icalrecurrencetype recur = icalproperty_get_rrule(rule);
    const bool bounded = recur.count > 0 || !icaltime_is_null_time(recur.until);
    std::unique_ptr<icalrecur_iterator, void (*)(icalrecur_iterator*)> it(
        icalrecur_iterator_new(recur, start), icalrecur_iterator_free);
    if (!it)
        return false;
    const QSet<QDate> excluded = excludedDates(event);
    int n = 0;
    for (icaltimetype t = icalrecur_iterator_next(it.get());
         !icaltime_is_null_time(t) && n < kMaxOccurrences && !out.tooMany;
         t = icalrecur_iterator_next(it.get()), ++n) {
        t.zone = start.zone;
        const QDate d = chinaDateOf(t);
        if (!bounded && d > horizon)
            break;
        if (!excluded.contains(d))
            addDays(out, d, days, workday);
    }
    ++result.repeating;
    return true;
}

QList<icalcomponent*> calendarsIn(icalcomponent* root)
{
    if (icalcomponent_isa(root) == ICAL_VCALENDAR_COMPONENT)
        return {root};
    QList<icalcomponent*> out;
    if (icalcomponent_isa(root) == ICAL_XROOT_COMPONENT) {
        for (icalcomponent* c = icalcomponent_get_first_component(root, ICAL_VCALENDAR_COMPONENT);
             c; c = icalcomponent_get_next_component(root, ICAL_VCALENDAR_COMPONENT))
            out.append(c);
    }
    return out;
}

QStringList sorted(const QSet<QString>& dates)
{
    QStringList out(dates.begin(), dates.end());
    std::sort(out.begin(), out.end());
    return out;
}

CalendarImport refused(CalendarProblem problem, int line = 0)
{
    CalendarImport result;
    result.problem = problem;
    result.damagedLine = line;
    switch (problem) {
    case CalendarProblem::None:
        break;
    case CalendarProblem::Unreadable:
        result.error = u"无法读取这个文件，没有导入任何日期。请检查文件是否存在、是否可以打开。"_s;
        break;
    case CalendarProblem::TooLarge:
        result.error = u"这个文件太大，不是节假日日历，没有导入任何日期。"_s;
        break;
    case CalendarProblem::NotCalendar:
        result.error = u"这个文件不是日历文件，没有导入任何日期。"
                       u"请选择节假日日历文件（扩展名为 .ics，以 BEGIN:VCALENDAR 开头）。"_s;
        break;
    case CalendarProblem::Damaged:
        result.error = u"文件在第 %1 行损坏，没有导入任何日期。"
                       u"请重新下载这个日历文件，或选择另一个文件。"_s.arg(line);
        break;
    case CalendarProblem::TooManyDates:
        result.error = u"日历文件中的日期太多，不像节假日日历，没有导入任何日期。"_s;
        break;
    }
    return result;
}

QStringList notIn(const QStringList& dates, const QStringList& listed)
{
    QStringList out;
    for (const QString& d : dates) {
        if (!listed.contains(d))
            out.append(d);
    }
    return out;
}

QStringList in(const QStringList& dates, const QStringList& listed)
{
    QStringList out;
    for (const QString& d : dates) {
        if (listed.contains(d))
            out.append(d);
    }
    return out;
}

} // namespace

QString CalendarImport::errorInEnglish() const
{
    switch (problem) {
    case CalendarProblem::None:
        return {};
    case CalendarProblem::Unreadable:
        return u"the file cannot be read; no date was imported"_s;
    case CalendarProblem::TooLarge:
        return u"the file is too large for a holiday calendar; no date was imported"_s;
    case CalendarProblem::NotCalendar:
        return u"the file is not a calendar (iCalendar .ics); no date was imported"_s;
    case CalendarProblem::Damaged:
        return u"the file is damaged at line %1; no date was imported"_s.arg(damagedLine);
    case CalendarProblem::TooManyDates:
        return u"the calendar holds too many dates for a holiday list; no date was imported"_s;
    }
    return {};
}

QString CalendarImport::firstDate() const
{
    const QStringList all = holidays + workdays;
    return all.isEmpty() ? QString() : *std::min_element(all.begin(), all.end());
}

QString CalendarImport::lastDate() const
{
    const QStringList all = holidays + workdays;
    return all.isEmpty() ? QString() : *std::max_element(all.begin(), all.end());
}

QDate calendarHorizon(int currentYear)
{
    return QDate(currentYear + 1, 12, 31);
}

CalendarImport parseCalendar(const QByteArray& ics, QDate horizon)
{
    QByteArray bytes = ics;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    if (bytes.contains('\0'))
        return refused(CalendarProblem::NotCalendar);
    const Reduced reduced = reduce(bytes);
    if (reduced.problem != CalendarProblem::None)
        return refused(reduced.problem, reduced.line);

    // A broken file must come back as an error, never end the program.
    icalerror_set_errors_are_fatal(0);
    const ComponentPtr root = parsed(reduced.text);
    const QList<icalcomponent*> calendars =
        root ? calendarsIn(root.get()) : QList<icalcomponent*>();
    if (calendars.isEmpty())
        return refused(CalendarProblem::NotCalendar);
    CalendarImport result;
    Collected out;
    qsizetype index = 0;
    for (icalcomponent* cal : calendars) {
        for (icalcomponent* e = icalcomponent_get_first_component(cal, ICAL_VEVENT_COMPONENT); e;
             e = icalcomponent_get_next_component(cal, ICAL_VEVENT_COMPONENT), ++index) {
            if (hasOwnErrors(e)) {
                const int line = index < reduced.events.size() ? brokenLine(reduced.events[index])
                                                               : reduced.events.value(0).begin;
                return refused(CalendarProblem::Damaged, line);
            }
            if (takeEvent(e, horizon, out, result))
                ++result.events;
            else
                ++result.skipped;
        }
    }
    if (out.tooMany)
        return refused(CalendarProblem::TooManyDates);
    for (const QString& d : std::as_const(out.workdays))
        out.holidays.remove(d);
    result.holidays = sorted(out.holidays);
    result.workdays = sorted(out.workdays);
    return result;
}

CalendarImport readCalendarFile(const QString& path, QDate horizon)
{
    QFile file(path);
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly))
        return refused(CalendarProblem::Unreadable);
    if (file.size() > kMaxFileBytes)
        return refused(CalendarProblem::TooLarge);
    const QByteArray bytes = file.read(kMaxFileBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return refused(CalendarProblem::Unreadable);
    if (bytes.size() > kMaxFileBytes)
        return refused(CalendarProblem::TooLarge);
    return parseCalendar(bytes, horizon);
}

CalendarChanges compareCalendar(const CalendarImport& dates, const QStringList& holidays,
                                const QStringList& workdays)
{
    CalendarChanges out;
    out.newHolidays = notIn(dates.holidays, holidays);
    out.newWorkdays = notIn(dates.workdays, workdays);
    out.holidaysToWorkdays = in(out.newWorkdays, holidays);
    out.workdaysToHolidays = in(out.newHolidays, workdays);
    return out;
}

QStringList calendarPreview(const QString& fileName, const CalendarImport& d,
                            const CalendarChanges& c)
{
    QStringList lines{u"文件: "_s + QFileInfo(fileName).fileName()};
    lines << u"节假日: %1 天 (新增 %2 天)"_s.arg(d.holidays.size()).arg(c.newHolidays.size())
          << u"调休上班日: %1 天 (新增 %2 天)"_s.arg(d.workdays.size()).arg(c.newWorkdays.size());
    if (!c.holidaysToWorkdays.isEmpty())
        lines << u"其中 %1 个您已有的节假日将改为调休上班日: %2"_s.arg(c.holidaysToWorkdays.size())
                     .arg(c.holidaysToWorkdays.join(u", "_s));
    if (!c.workdaysToHolidays.isEmpty())
        lines << u"其中 %1 个您已有的调休上班日将改为节假日: %2"_s.arg(c.workdaysToHolidays.size())
                     .arg(c.workdaysToHolidays.join(u", "_s));
    if (!d.firstDate().isEmpty())
        lines << u"日期范围: %1 至 %2"_s.arg(d.firstDate(), d.lastDate());
    if (d.repeating > 0)
        lines << u"其中 %1 个重复的节日已按规则展开。"_s.arg(d.repeating);
    if (d.skipped > 0)
        lines << u"另有 %1 个事件不是节假日或调休上班日, 未导入。"_s.arg(d.skipped);
    return lines;
}
