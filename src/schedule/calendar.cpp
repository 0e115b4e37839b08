#include "calendar.h"

#include <array>

using namespace Qt::Literals::StringLiterals;

namespace {

// Index 0 holds 0 so that the days before month m are the sum of entries 0 to m - 1.
constexpr std::array<int, 13> kMonthLengths{0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

const std::array<QString, 7>& englishNames()
{
    static const std::array<QString, 7> names{u"sunday"_s,    u"Monday"_s,   u"Tuesday"_s,
                                              u"Wednesday"_s, u"Thursday"_s, u"Friday"_s,
                                              u"Saturday"_s};
    return names;
}

const std::array<QString, 7>& chineseNames()
{
    static const std::array<QString, 7> names{u"周日"_s, u"周一"_s, u"周二"_s, u"周三"_s,
                                              u"周四"_s, u"周五"_s, u"周六"_s};
    return names;
}

} // namespace

bool IsLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DayOfYear(int year, int month, int day)
{
    if (month < 1)
        month = 1;
    if (month > 12)
        month = 12;
    int days = 0;
    for (int m = 0; m < month; ++m)
        days += (m == 2 && IsLeapYear(year)) ? 29 : kMonthLengths[m];
    return days + day;
}

int DayOfWeek(int year, int month, int day)
{
    const long long d = DayOfYear(year, month, day);
    const long long y = static_cast<long long>(year) - 1;
    const long long n = y + y / 4 - y / 100 + y / 400 + d;
    // Keep the result in 0..6 also for dates before year 1.
    return static_cast<int>(((n % 7) + 7) % 7);
}

int DateKey(int year, int month, int day)
{
    return year * 10000 + month * 100 + day;
}

int DateKeyOfMoment(const QString& moment)
{
    if (moment.size() < 10)
        return -1;
    int key = 0;
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        const QChar c = moment.at(i);
        if (c < u'0' || c > u'9')
            return -1;
        key = key * 10 + (c.unicode() - u'0');
    }
    return key;
}

QString EnglishWeekdayName(int dayOfWeek)
{
    return dayOfWeek >= 0 && dayOfWeek < 7 ? englishNames()[dayOfWeek] : QString();
}

QString ChineseWeekdayName(int dayOfWeek)
{
    return dayOfWeek >= 0 && dayOfWeek < 7 ? chineseNames()[dayOfWeek] : QString();
}

QString ChineseNameOfEnglishWeekday(const QString& englishName)
{
    for (int i = 0; i < 7; ++i) {
        if (englishNames()[i] == englishName)
            return chineseNames()[i];
    }
    return QString();
}
