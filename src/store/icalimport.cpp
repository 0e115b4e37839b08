#include "icalimport.h"

#include "ini/textcodec.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <libical/ical.h>

#include <algorithm>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr qint64 kMaxFileBytes = qint64(kMaxCalendarMegabytes) << 20;
constexpr int kMaxEventDays = 366;      // longer all-day events are no festival
constexpr int kMaxOccurrences = 1000;   // of one repeat rule
constexpr qsizetype kMaxDates = 20'000; // of the whole file

// The properties that decide what an event gives; every other one is ignored, broken or not.
bool isUsedProperty(const QByteArray& name)
{
    static const QSet<QByteArray> used{"DTSTART", "DTEND",      "DURATION",
                                       "SUMMARY", "RRULE",      "EXDATE",
                                       "STATUS",  "CATEGORIES", "X-APPLE-SPECIAL-DAY"};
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

enum class Mark
{
    None,
    DayOff,
    Workday,
};

// The words that mark a day in an event's name, as calendars write them. The first one in
// the name decides: "春节放假（2月14日周六上班）" is a day off, "上班(补春节假期)" a workday.
struct MarkWord
{
    QStringView text;
    Mark mark;
};

constexpr MarkWord kMarkWords[] = {
    {u"补班", Mark::Workday},   {u"上班", Mark::Workday},     {u"调休", Mark::Workday},
    {u"[加班]", Mark::Workday}, {u"【加班】", Mark::Workday}, {u"（班）", Mark::Workday},
    {u"(班)", Mark::Workday},   {u"【班】", Mark::Workday},   {u"[班]", Mark::Workday},
    {u"放假", Mark::DayOff},    {u"假期", Mark::DayOff},      {u"休假", Mark::DayOff},
    {u"假日", Mark::DayOff},    {u"休息", Mark::DayOff},      {u"（休）", Mark::DayOff},
    {u"(休)", Mark::DayOff},    {u"【休】", Mark::DayOff},    {u"[休]", Mark::DayOff},
};

// "调休" is a make-up day ("春节调休"), unless a day off follows it at once ("调休放假").
bool dayOffFollows(QStringView rest)
{
    return rest.startsWith(u"放假") || rest.startsWith(u"休息") || rest.startsWith(u'假');
}

Mark nameMark(QStringView name)
{
    name = name.trimmed();
    if (name == u"班")
        return Mark::Workday;
    if (name == u"休")
        return Mark::DayOff;
    qsizetype first = name.size();
    Mark mark = Mark::None;
    for (const MarkWord& word : kMarkWords) {
        for (qsizetype at = name.indexOf(word.text); at >= 0 && at < first;
             at = name.indexOf(word.text, at + 1)) {
            if (word.text == u"调休" && dayOffFollows(name.sliced(at + word.text.size())))
                continue;
            first = at;
            mark = word.mark;
            break;
        }
    }
    return mark;
}

Mark categoryMark(icalcomponent* event)
{
    Mark mark = Mark::None;
    for (icalproperty* p = icalcomponent_get_first_property(event, ICAL_CATEGORIES_PROPERTY); p;
         p = icalcomponent_get_next_property(event, ICAL_CATEGORIES_PROPERTY)) {
        const char* value = icalproperty_get_categories(p);
        for (const QString& item : QString::fromUtf8(value ? value : "").split(u',')) {
            const QString c = item.trimmed();
            for (const QStringView w : {u"上班", u"调休", u"工作日", u"补班"}) {
                if (c.contains(w))
                    return Mark::Workday;
            }
            if (c.compare(u"Business Day", Qt::CaseInsensitive) == 0)
                return Mark::Workday;
            if (c.contains(u"假期") || c.contains(u"节假日") || c.contains(u"放假") ||
                c.compare(u"Holiday", Qt::CaseInsensitive) == 0 ||
                c.compare(u"Holidays", Qt::CaseInsensitive) == 0)
                mark = Mark::DayOff;
        }
    }
    return mark;
}

Mark appleMark(icalcomponent* event)
{
    for (icalproperty* p = icalcomponent_get_first_property(event, ICAL_X_PROPERTY); p;
         p = icalcomponent_get_next_property(event, ICAL_X_PROPERTY)) {
        const char* name = icalproperty_get_x_name(p);
        if (!name || qstricmp(name, "X-APPLE-SPECIAL-DAY") != 0)
            continue;
        const QByteArray value = QByteArray(icalproperty_get_x(p)).trimmed().toUpper();
        if (value == "ALTERNATE-WORKDAY")
            return Mark::Workday;
        if (value == "WORK-HOLIDAY")
            return Mark::DayOff;
    }
    return Mark::None;
}

// Apple's own property is the surest; then the name, which a make-up day's "国庆节（班）"
// makes plain even where every event carries CATEGORIES:Holiday; then the categories.
Mark markOf(icalcomponent* event, const QString& summary)
{
    if (const Mark m = appleMark(event); m != Mark::None)
        return m;
    if (const Mark m = nameMark(summary); m != Mark::None)
        return m;
    return categoryMark(event);
}

// Names that are no day off: the 24 solar terms (the term alone: "清明节" is a holiday),
// festivals that are kept at work or school, birthdays and anniversaries. Only consulted in a
// calendar that marks its make-up days but not its days off.
bool isObservance(QStringView name)
{
    static const QSet<QString> names{
        u"立春"_s,   u"雨水"_s,   u"惊蛰"_s,   u"春分"_s,        u"清明"_s,   u"谷雨"_s,
        u"立夏"_s,   u"小满"_s,   u"芒种"_s,   u"夏至"_s,        u"小暑"_s,   u"大暑"_s,
        u"立秋"_s,   u"处暑"_s,   u"白露"_s,   u"秋分"_s,        u"寒露"_s,   u"霜降"_s,
        u"立冬"_s,   u"小雪"_s,   u"大雪"_s,   u"冬至"_s,        u"小寒"_s,   u"大寒"_s,
        u"元宵节"_s, u"元宵"_s,   u"七夕"_s,   u"七夕节"_s,      u"教师节"_s, u"圣诞节"_s,
        u"平安夜"_s, u"情人节"_s, u"植树节"_s, u"母亲节"_s,      u"父亲节"_s, u"重阳节"_s,
        u"腊八节"_s, u"腊八"_s,   u"小年"_s,   u"中元节"_s,      u"寒衣节"_s, u"下元节"_s,
        u"龙抬头"_s, u"万圣节"_s, u"感恩节"_s, u"复活节"_s,      u"愚人节"_s, u"建党节"_s,
        u"建军节"_s, u"护士节"_s, u"记者节"_s, u"消费者权益日"_s};
    const QStringView n = name.trimmed();
    return names.contains(n.toString()) || n.contains(u"生日") || n.endsWith(u"纪念日");
}

// The moment as its calendar's day counts it: a floating or TZID time as written (the
// generator's midnight in its zone), a UTC time in China's time.
icaltimetype asWritten(icaltimetype t)
{
    if (!t.is_date && icaltime_is_utc(t)) {
        if (icaltimezone* china = icaltimezone_get_builtin_timezone("Asia/Shanghai"))
            return icaltime_convert_to_zone(t, china);
        icaltime_adjust(&t, 0, 8, 0, 0);
    }
    return t;
}

bool atMidnight(const icaltimetype& t)
{
    return t.hour == 0 && t.minute == 0 && t.second == 0;
}

// One event as the first pass sees it.
struct Candidate
{
    icalcomponent* event = nullptr;
    QString summary;
    Mark mark = Mark::None;
    bool timed = false; // at a time of day; else whole days
    bool brief = false; // timed and over within a few hours: a meeting, not a working day
    int days = 1;
};

// False when the event is left out whatever the rest of the calendar says.
bool examine(icalcomponent* event, Candidate& c)
{
    c.event = event;
    if (icalcomponent_get_status(event) == ICAL_STATUS_CANCELLED)
        return false;
    const icaltimetype start = icalcomponent_get_dtstart(event);
    if (icaltime_is_null_time(start) || !dateOf(start).isValid())
        return false;
    const char* summary = icalcomponent_get_summary(event);
    c.summary = QString::fromUtf8(summary ? summary : "");
    c.mark = markOf(event, c.summary);
    const icaltimetype end = icalcomponent_get_dtend(event);
    qint64 span = 1;
    if (start.is_date) {
        // Without an end, or with one not after the start, an all-day event is that one day.
        span = icaltime_is_null_time(end) ? 1 : dateOf(start).daysTo(dateOf(end));
    } else {
        // Local midnight to a later midnight, as some generators write whole days.
        const icaltimetype s = asWritten(start);
        const icaltimetype e = icaltime_is_null_time(end) ? end : asWritten(end);
        c.timed =
            icaltime_is_null_time(e) || !atMidnight(s) || !atMidnight(e) || dateOf(e) <= dateOf(s);
        if (!c.timed)
            span = dateOf(s).daysTo(dateOf(e));
        // "假期上班安排会" at 14:00 is no make-up day; 07:40-17:10 "补班（国庆节）" is. An end
        // that is missing says nothing.
        constexpr qint64 kWorkingDaySecs = 4 * 3600;
        c.brief = c.timed && !icaltime_is_null_time(end) &&
                  icaltime_as_timet_with_zone(end, end.zone) -
                          icaltime_as_timet_with_zone(start, start.zone) <
                      kWorkingDaySecs;
    }
    if (span > kMaxEventDays)
        return false;
    c.days = int(std::max<qint64>(span, 1));
    return true;
}

struct CalendarMarks
{
    bool daysOff = false;  // some whole-day event is marked as a day off
    bool workdays = false; // some event is marked as a make-up workday
};

// What the event gives: a holiday, a make-up workday, or nothing (None).
Mark kindOf(const Candidate& c, const CalendarMarks& marks)
{
    if (c.mark == Mark::Workday && !c.brief)
        return Mark::Workday;
    if (c.timed)
        return Mark::None; // a meeting, a lesson: no day off
    if (c.mark == Mark::DayOff)
        return Mark::DayOff;
    // Unmarked whole days: in a calendar that marks its days off, a festival, a solar term
    // or a birthday beside them; in one without marks, its holidays.
    if (marks.daysOff || (marks.workdays && isObservance(c.summary)))
        return Mark::None;
    return Mark::DayOff;
}

// The day of an occurrence.
QDate dayOf(const Candidate& c, const icaltimetype& t)
{
    if (c.timed)
        return chinaDateOf(t);
    return dateOf(t.is_date ? t : asWritten(t));
}

void take(const Candidate& c, bool workday, QDate horizon, Collected& out, CalendarImport& result)
{
    const icaltimetype start = icalcomponent_get_dtstart(c.event);
    icalproperty* rule = icalcomponent_get_first_property(c.event, ICAL_RRULE_PROPERTY);
    if (!rule) {
        addDays(out, dayOf(c, start), c.days, workday);
        return;
    }
    const icalrecurrencetype recur = icalproperty_get_rrule(rule);
    const bool bounded = recur.count > 0 || !icaltime_is_null_time(recur.until);
    std::unique_ptr<icalrecur_iterator, void (*)(icalrecur_iterator*)> it(
        icalrecur_iterator_new(recur, start), icalrecur_iterator_free);
    if (!it)
        return;
    const QSet<QDate> excluded = excludedDates(c.event);
    int n = 0;
    for (icaltimetype t = icalrecur_iterator_next(it.get());
         !icaltime_is_null_time(t) && n < kMaxOccurrences && !out.tooMany;
         t = icalrecur_iterator_next(it.get()), ++n) {
        t.zone = start.zone;
        const QDate d = dayOf(c, t);
        if (!bounded && d > horizon)
            break;
        if (!excluded.contains(d) && !excluded.contains(chinaDateOf(t)))
            addDays(out, d, c.days, workday);
    }
    ++result.repeating;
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

// The bytes without the line breaks that fold a long line (CR LF, LF or CR, then a blank).
QByteArray unfolded(const QByteArray& bytes)
{
    QByteArray out;
    out.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            qsizetype next = i + 1;
            if (c == '\r' && next < bytes.size() && bytes[next] == '\n')
                ++next;
            if (next < bytes.size() && (bytes[next] == ' ' || bytes[next] == '\t')) {
                i = next;
                continue;
            }
        }
        out += c;
    }
    return out;
}

// Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates).
bool isUtf8(QByteArrayView bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = p + bytes.size();
    while (p < end) {
        if (*p < 0x80) {
            ++p;
            continue;
        }
        int more = 0;
        char32_t least = 0;
        if ((*p & 0xE0) == 0xC0) {
            more = 1;
            least = 0x80;
        } else if ((*p & 0xF0) == 0xE0) {
            more = 2;
            least = 0x800;
        } else if ((*p & 0xF8) == 0xF0) {
            more = 3;
            least = 0x10000;
        } else {
            return false;
        }
        if (end - p <= more)
            return false;
        char32_t c = *p & (0x3F >> more);
        for (int i = 1; i <= more; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            c = (c << 6) | (p[i] & 0x3F);
        }
        if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return false;
        p += more + 1;
    }
    return true;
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
        result.error = u"这个文件大于 %1 MB，超过了可以导入的大小，没有导入任何日期。"_s.arg(
            kMaxCalendarMegabytes);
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
    case CalendarProblem::NothingFound:
        result.error =
            u"这个文件中没有找到节假日或调休上班日，没有导入任何日期。"
            u"文件中只有具体钟点的活动（如会议）或不放假的节日，请选择节假日日历文件。"_s;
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
        return u"the file is larger than %1 MiB, the limit for a calendar; no date was imported"_s
            .arg(kMaxCalendarMegabytes);
    case CalendarProblem::NotCalendar:
        return u"the file is not a calendar (iCalendar .ics); no date was imported"_s;
    case CalendarProblem::Damaged:
        return u"the file is damaged at line %1; no date was imported"_s.arg(damagedLine);
    case CalendarProblem::TooManyDates:
        return u"the calendar holds too many dates for a holiday list; no date was imported"_s;
    case CalendarProblem::NothingFound:
        return u"no holiday or make-up workday was found in the file; no date was imported"_s;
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
    // Saved by a Chinese Windows program: GBK, which GB18030 reads byte for byte.
    // Some writers fold a line in the middle of a character: judge the text unfolded.
    const bool gb18030 = !isUtf8(bytes) && !isUtf8(unfolded(bytes));
    if (gb18030)
        bytes = decodeIniText(bytes, IniEncoding::Gbk).toUtf8();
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
    result.readAsGb18030 = gb18030;
    // First what each event is and which marks the calendar uses, then what each gives.
    QList<Candidate> candidates;
    CalendarMarks marks;
    qsizetype index = 0;
    for (icalcomponent* cal : calendars) {
        for (icalcomponent* e = icalcomponent_get_first_component(cal, ICAL_VEVENT_COMPONENT); e;
             e = icalcomponent_get_next_component(cal, ICAL_VEVENT_COMPONENT), ++index) {
            if (hasOwnErrors(e)) {
                const int line = index < reduced.events.size() ? brokenLine(reduced.events[index])
                                                               : reduced.events.value(0).begin;
                return refused(CalendarProblem::Damaged, line);
            }
            Candidate c;
            if (!examine(e, c)) {
                ++result.skipped;
                continue;
            }
            marks.daysOff = marks.daysOff || (c.mark == Mark::DayOff && !c.timed);
            marks.workdays = marks.workdays || (c.mark == Mark::Workday && !c.brief);
            candidates.append(std::move(c));
        }
    }
    Collected out;
    for (const Candidate& c : std::as_const(candidates)) {
        const Mark kind = kindOf(c, marks);
        if (kind == Mark::None) {
            ++result.skipped;
            if (!c.timed)
                ++result.unmarked;
            continue;
        }
        take(c, kind == Mark::Workday, horizon, out, result);
        ++result.events;
        if (out.tooMany)
            return refused(CalendarProblem::TooManyDates);
    }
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
    return importCalendar(bytes, horizon);
}

CalendarImport importCalendar(const QByteArray& ics, QDate horizon)
{
    CalendarImport result = parseCalendar(ics, horizon);
    if (result.ok() && result.holidays.isEmpty() && result.workdays.isEmpty()) {
        // Read, but of no use: saying "imported" would leave the bell ringing on holidays.
        const CalendarImport nothing = refused(CalendarProblem::NothingFound);
        result.problem = nothing.problem;
        result.error = nothing.error;
    }
    return result;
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
    if (d.readAsGb18030)
        lines << u"编码: GB18030 (GBK)，不是 UTF-8"_s;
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
    if (d.unmarked > 0)
        lines << u"其中 %1 个是没有放假标记的节日、节气或生日。"_s.arg(d.unmarked);
    return lines;
}
