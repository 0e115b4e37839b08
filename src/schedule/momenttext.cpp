#include "momenttext.h"

#include <climits>

namespace {

// Writes value zero-padded to width digits (more digits when it does not fit).
void appendNumber(QString& out, long long value, int width)
{
    if (value < 0) {
        out += u'-';
        value = -value;
    }
    const QString digits = QString::number(value);
    for (qsizetype i = digits.size(); i < width; ++i)
        out += u'0';
    out += digits;
}

bool isCSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}

class MomentScanner
{
public:
    explicit MomentScanner(const QString& text) : m_text(text) {}

    void skipSpace()
    {
        while (m_pos < m_text.size() && isCSpace(m_text.at(m_pos)))
            ++m_pos;
    }

    bool literal(QChar c)
    {
        if (m_pos < m_text.size() && m_text.at(m_pos) == c) {
            ++m_pos;
            return true;
        }
        return false;
    }

    bool number(int& out)
    {
        skipSpace();
        qsizetype p = m_pos;
        bool negative = false;
        if (p < m_text.size() && (m_text.at(p) == u'+' || m_text.at(p) == u'-'))
            negative = m_text.at(p++) == u'-';
        const qsizetype firstDigit = p;
        long long value = 0;
        while (p < m_text.size() && m_text.at(p) >= u'0' && m_text.at(p) <= u'9') {
            if (value <= INT_MAX)
                value = value * 10 + (m_text.at(p).unicode() - u'0');
            ++p;
        }
        if (p == firstDigit)
            return false;
        m_pos = p;
        if (negative)
            value = -value;
        out = static_cast<int>(value > INT_MAX ? INT_MAX : (value < INT_MIN ? INT_MIN : value));
        return true;
    }

private:
    const QString& m_text;
    qsizetype m_pos = 0;
};

} // namespace

QString formatDate(const LocalMoment& m)
{
    QString s;
    s.reserve(10);
    appendNumber(s, m.year, 4);
    s += u'-';
    appendNumber(s, m.month, 2);
    s += u'-';
    appendNumber(s, m.day, 2);
    return s;
}

QString formatTimeOfDay(const LocalMoment& m)
{
    QString s;
    s.reserve(8);
    appendNumber(s, m.hour, 2);
    s += u':';
    appendNumber(s, m.minute, 2);
    s += u':';
    appendNumber(s, m.second, 2);
    return s;
}

QString formatFullMoment(const LocalMoment& m)
{
    return formatDate(m) + u' ' + formatTimeOfDay(m);
}

QString formatDateKey(const LocalMoment& m)
{
    QString s;
    s.reserve(8);
    appendNumber(s, m.year, 4);
    appendNumber(s, m.month, 2);
    appendNumber(s, m.day, 2);
    return s;
}

ParsedMoment parseFullMoment(const QString& text)
{
    ParsedMoment r;
    MomentScanner in(text);
    int* fields[6] = {&r.moment.year, &r.moment.month,  &r.moment.day,
                      &r.moment.hour, &r.moment.minute, &r.moment.second};
    // Separator expected before each field after the first: '-' '-' blank ':' ':'.
    const char16_t separators[6] = {0, u'-', u'-', u' ', u':', u':'};
    for (int i = 0; i < 6; ++i) {
        if (separators[i] == u' ')
            in.skipSpace();
        else if (separators[i] != 0 && !in.literal(QChar(separators[i])))
            return r;
        if (!in.number(*fields[i]))
            return r;
        r.fieldsRead = i + 1;
    }
    return r;
}
