#include "shutdowntimesetting.h"

#include "localmoment.h"
#include "momenttext.h"

using namespace Qt::Literals::StringLiterals;

QString shutdownTimeSetMessage()
{
    return u"关机时间已设置."_s;
}

qint64 shutdownPickerMoment(const QString& shutdownTime, qint64 nowSecs)
{
    const QString text = formatDate(toLocalMoment(nowSecs)) + u' ' + shutdownTime;
    return fromLocalMoment(parseFullMoment(text).moment);
}

QString shutdownTimeFromPicker(qint64 pickerSecs)
{
    return formatTimeOfDay(toLocalMoment(pickerSecs));
}
