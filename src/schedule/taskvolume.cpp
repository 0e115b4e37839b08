#include "taskvolume.h"

#include <climits>

int taskVolume(const QString& typeText)
{
    qsizetype i = 0;
    const qsizetype n = typeText.size();
    auto isBlank = [](QChar c) {
        return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
    };
    while (i < n && isBlank(typeText.at(i)))
        ++i;
    bool negative = false;
    if (i < n && (typeText.at(i) == u'+' || typeText.at(i) == u'-'))
        negative = typeText.at(i++) == u'-';
    long long value = 0;
    while (i < n && typeText.at(i) >= u'0' && typeText.at(i) <= u'9') {
        if (value <= INT_MAX)
            value = value * 10 + (typeText.at(i).unicode() - u'0');
        ++i;
    }
    if (negative)
        value = -value;
    return static_cast<int>(value > INT_MAX ? INT_MAX : (value < INT_MIN ? INT_MIN : value));
}
