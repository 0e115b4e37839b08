#include "reloadreport.h"

#include <QStringList>

using namespace Qt::Literals::StringLiterals;

QString ReloadReport(const QString& dataDir, DataSession::Parts changed)
{
    struct Name
    {
        DataSession::Part part;
        QString chinese;
        QString english;
    };
    const Name names[] = {
        {DataSession::Tasks, u"播放任务"_s, u"tasks"_s},
        {DataSession::Holidays, u"节假日和调休上班日"_s, u"holidays and workdays"_s},
        {DataSession::Options, u"选项"_s, u"options"_s},
        {DataSession::ShutdownTime, u"关机时间"_s, u"shutdown time"_s},
        {DataSession::Zones, u"分区"_s, u"zones"_s}};
    QStringList chinese;
    QStringList english;
    for (const Name& name : names)
        if (changed & name.part) {
            chinese << name.chinese;
            english << name.english;
        }
    const QString what = chinese.isEmpty() ? u"没有变化 (reloaded on SIGHUP: nothing had changed)"_s
                                           : u"已更新%1 (reloaded on SIGHUP: %2 changed)"_s.arg(
                                                 chinese.join(u'、'), english.join(u", "_s));
    return u"tavolet: 已重新读取数据文件夹 %1 中的播放任务、节假日、选项、关机时间和分区，%2"_s.arg(
        dataDir, what);
}
