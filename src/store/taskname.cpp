#include "taskname.h"

#include "ini/inisyntax.h"

using namespace Qt::Literals::StringLiterals;

QString TrimmedTaskName(QStringView name)
{
    return IniSyntax::trimmedText(name).toString();
}

bool IsValidTaskName(QStringView name)
{
    const QStringView trimmed = IniSyntax::trimmedText(name);
    if (trimmed == u"." || trimmed == u"..")
        return false;
    for (const QChar c : trimmed) {
        if (c.category() == QChar::Other_Control || u"/\\:*?\"<>|"_s.contains(c))
            return false;
    }
    for (const QStringView stem : {u"song", u"date", u"复选控制", u"定时器时间设置"}) {
        if (trimmed.compare(stem, Qt::CaseInsensitive) == 0)
            return false;
    }
    return true;
}
