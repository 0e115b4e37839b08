#pragma once

#include "taskrecord.h"

#include <QList>
#include <QString>

// The two task-file contents that the atomic-save child alternates between and the test
// expects to find, one of them whole, after every kill.
inline QList<TaskRecord> atomicSaveContent(const QString& prefix, int count)
{
    using namespace Qt::Literals::StringLiterals;
    QList<TaskRecord> rows;
    for (int i = 0; i < count; ++i)
        rows.append({prefix + QString::number(i),
                     u"08:00:00"_s,
                     u"08:01:00"_s,
                     u"60000"_s,
                     u"周一周二周三周四周五"_s,
                     u"顺序播放"_s,
                     {}});
    return rows;
}
