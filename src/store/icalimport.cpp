#include "icalimport.h"

#include <QFile>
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

struct Collected
{
    QSet<QString> holidays, workdays;
    bool tooMany = false;
};

QDate dateOf(const icaltimetype& t)
{
    return QDate(t.year, t.month, t.day);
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
        out.insert(dateOf(icalproperty_get_exdate(p)));
    return out;
}

// False when the event is left out.
bool takeEvent(icalcomponent* event, QDate horizon, Collected& out, CalendarImport& result)
{
    if (icalcomponent_get_status(event) == ICAL_STATUS_CANCELLED)
        return false;
    const icaltimetype start = icalcomponent_get_dtstart(event);
    if (icaltime_is_null_time(start) || !start.is_date || !dateOf(start).isValid())
        return false;
    // Without an end an all-day event is that one day.
    const icaltimetype end = icalcomponent_get_dtend(event);
    const QDate first = dateOf(start);
    const qint64 days = icaltime_is_null_time(end) ? 1 : first.daysTo(dateOf(end));
    if (days < 1 || days > kMaxEventDays)
        return false;
    const char* summary = icalcomponent_get_summary(event);
    const bool workday = summary && QString::fromUtf8(summary).contains(u'班');

    icalproperty* rule = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY);
    if (!rule) {
        addDays(out, first, int(days), workday);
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
        const QDate d = dateOf(t);
        if (!bounded && d > horizon)
            break;
        if (!excluded.contains(d))
            addDays(out, d, int(days), workday);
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

QString firstError(icalcomponent* c)
{
    if (icalproperty* p = icalcomponent_get_first_property(c, ICAL_XLICERROR_PROPERTY))
        return QString::fromUtf8(icalproperty_get_xlicerror(p));
    for (icalcomponent* k = icalcomponent_get_first_component(c, ICAL_ANY_COMPONENT); k;
         k = icalcomponent_get_next_component(c, ICAL_ANY_COMPONENT)) {
        const QString e = firstError(k);
        if (!e.isEmpty())
            return e;
    }
    return {};
}

QStringList sorted(const QSet<QString>& dates)
{
    QStringList out(dates.begin(), dates.end());
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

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

CalendarImport parseCalendar(const QByteArray& ics, QDate horizon)
{
    CalendarImport result;
    // A broken file must come back as an error, never end the program.
    icalerror_set_errors_are_fatal(0);
    std::unique_ptr<icalcomponent, void (*)(icalcomponent*)> root(
        icalparser_parse_string(ics.constData()), icalcomponent_free);
    const QList<icalcomponent*> calendars =
        root ? calendarsIn(root.get()) : QList<icalcomponent*>();
    if (ics.contains('\0') || calendars.isEmpty()) {
        result.error = u"这不是 iCalendar 日历文件(.ics)。"_s;
        return result;
    }
    if (icalcomponent_count_errors(root.get()) > 0) {
        result.error = u"日历文件格式有误，无法导入：\n"_s + firstError(root.get()).simplified();
        return result;
    }
    Collected out;
    for (icalcomponent* cal : calendars) {
        for (icalcomponent* e = icalcomponent_get_first_component(cal, ICAL_VEVENT_COMPONENT); e;
             e = icalcomponent_get_next_component(cal, ICAL_VEVENT_COMPONENT)) {
            if (takeEvent(e, horizon, out, result))
                ++result.events;
            else
                ++result.skipped;
        }
    }
    if (out.tooMany) {
        result.error = u"日历文件中的日期太多，无法导入。"_s;
        return result;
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
    CalendarImport result;
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = u"无法打开文件：\n"_s + path;
        return result;
    }
    if (file.size() > kMaxFileBytes) {
        result.error = u"文件太大，不是节假日日历。"_s;
        return result;
    }
    return parseCalendar(file.readAll(), horizon);
}
