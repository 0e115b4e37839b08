#include "inisyntax.h"

namespace IniSyntax {

namespace {

constexpr char lowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr bool isLeadByte(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x81 && u <= 0xFE;
}

constexpr char16_t unit(char c)
{
    return static_cast<unsigned char>(c);
}

constexpr char16_t unit(QChar c)
{
    return c.unicode();
}

template <typename View> quint32 intFromDigits(const View& value, quint32 fallback)
{
    if (value.isEmpty())
        return fallback;
    qsizetype i = 0;
    bool negative = false;
    if (unit(value[0]) == u'+' || unit(value[0]) == u'-') {
        negative = unit(value[0]) == u'-';
        ++i;
    }
    quint32 result = 0;
    for (; i < value.size() && unit(value[i]) >= u'0' && unit(value[i]) <= u'9'; ++i)
        result = result * 10u + static_cast<quint32>(unit(value[i]) - u'0');
    return negative ? 0u - result : result;
}

} // namespace

QByteArrayView trimmed(QByteArrayView bytes)
{
    qsizetype begin = 0;
    qsizetype end = bytes.size();
    while (begin < end && isBlank(bytes[begin]))
        ++begin;
    while (end > begin && isBlank(bytes[end - 1]))
        --end;
    return bytes.sliced(begin, end - begin);
}

QStringView trimmedText(QStringView text)
{
    const auto blank = [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= 0x09 && u <= 0x0D) || u == 0x20 || u == 0x1A;
    };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

QByteArray folded(QByteArrayView bytes, bool dbcs)
{
    QByteArray out(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (dbcs && isLeadByte(bytes[i]) && i + 1 < bytes.size()) {
            out[i] = bytes[i];
            out[i + 1] = bytes[i + 1];
            ++i;
        } else {
            out[i] = lowerAscii(bytes[i]);
        }
    }
    return out;
}

bool namesEqual(QByteArrayView a, QByteArrayView b, bool dbcs)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (dbcs && isLeadByte(a[i]) && i + 1 < a.size()) {
            if (a[i] != b[i] || a[i + 1] != b[i + 1])
                return false;
            ++i;
        } else if (lowerAscii(a[i]) != lowerAscii(b[i])) {
            return false;
        }
    }
    return true;
}

QByteArrayView unquoted(QByteArrayView value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        return value.sliced(1, value.size() - 2);
    return value;
}

// The index of a key named prefix + canonical decimal, or -1.
qint64 numberedIndex(QByteArrayView name, QByteArrayView prefix, bool dbcs)
{
    if (name.size() <= prefix.size() || name.size() > prefix.size() + 10)
        return -1;
    if (!namesEqual(name.first(prefix.size()), prefix, dbcs))
        return -1;
    const QByteArrayView digits = name.sliced(prefix.size());
    if (digits.size() > 1 && digits[0] == '0')
        return -1;
    qint64 value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

quint32 profileInt(QByteArrayView value, quint32 fallback)
{
    return intFromDigits(value, fallback);
}

quint32 profileInt(QStringView value, quint32 fallback)
{
    return intFromDigits(value, fallback);
}

} // namespace IniSyntax
