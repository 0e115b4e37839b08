// Any bytes as a holiday calendar: the import refuses or gives dates, never crashes, and what
// it gives is sound: each date once, valid, in order, never both a holiday and a make-up day,
// and nothing at all with a refusal.
#include "icalimport.h"

#include <QDate>
#include <QSet>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace Qt::Literals::StringLiterals;

namespace {

void checkDates(const QStringList& dates)
{
    if (!std::is_sorted(dates.begin(), dates.end()))
        std::abort();
    for (qsizetype i = 0; i < dates.size(); ++i) {
        if (!QDate::fromString(dates[i], u"yyyy-MM-dd"_s).isValid())
            std::abort();
        if (i > 0 && dates[i] == dates[i - 1])
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const CalendarImport c = importCalendar(bytes, QDate(2027, 12, 31));
    if (!c.ok() && (!c.holidays.isEmpty() || !c.workdays.isEmpty() || c.error.isEmpty()))
        std::abort();
    if (c.ok() && c.holidays.isEmpty() && c.workdays.isEmpty())
        std::abort(); // nothing found is a refusal
    checkDates(c.holidays);
    checkDates(c.workdays);
    const QSet<QString> holidays(c.holidays.begin(), c.holidays.end());
    for (const QString& d : c.workdays) {
        if (holidays.contains(d))
            std::abort();
    }
    const CalendarChanges changes = compareCalendar(c, c.workdays.mid(0, 3), c.holidays.mid(0, 3));
    (void)calendarPreview(u"x.ics"_s, c, changes);
    return 0;
}
