#include "taskname.h"

#include "ini/inisyntax.h"

#include <QFile>

using namespace Qt::Literals::StringLiterals;

namespace {

// The name as a read of the task file gives it back: trimmed, then one pair of matching outer
// quotes removed, as for every value.
QStringView givenBack(QStringView name)
{
    const QStringView trimmed = IniSyntax::trimmedText(name);
    if (trimmed.size() >= 2 && (trimmed.front() == u'"' || trimmed.front() == u'\'') &&
        trimmed.back() == trimmed.front())
        return trimmed.sliced(1, trimmed.size() - 2);
    return trimmed;
}

} // namespace

bool FitsFileName(const QString& fileName)
{
    constexpr qsizetype kMaxFileNameBytes = 255; // NAME_MAX of the file systems in use
    return QFile::encodeName(fileName).size() <= kMaxFileNameBytes;
}

bool TaskNameTooLong(QStringView name)
{
    return !FitsFileName(givenBack(name).toString() + u".ini"_s);
}

QString TrimmedTaskName(QStringView name)
{
    return givenBack(name).toString();
}

bool IsValidTaskName(QStringView name)
{
    const QStringView trimmed = givenBack(name);
    if (trimmed == u"." || trimmed == u"..")
        return false;
    for (const QChar c : trimmed) {
        if (c.category() == QChar::Other_Control || u"/\\:*?\"<>|"_s.contains(c))
            return false;
    }
    // A playlist file name longer than the file system allows could never be written. A
    // save's temporary file has a short name of its own, so the whole 255 bytes may be used.
    if (!FitsFileName(trimmed.toString() + u".ini"_s))
        return false;
    for (const QStringView stem : {u"song", u"date", u"复选控制", u"定时器时间设置"}) {
        if (trimmed.compare(stem, Qt::CaseInsensitive) == 0)
            return false;
    }
    return true;
}
