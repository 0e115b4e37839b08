#include "commandprompts.h"

#include <QHash>

using namespace Qt::Literals::StringLiterals;

QString CommandPrompt(int commandId)
{
    static const QHash<int, QString> prompts{
        {1016, u"显示本日定时播放任务\n今日"_s},
        {1017, u"显示包括本日在内的后7天的定时播放任务\n一周"_s},
        {1018, u"显示包括本日在内的后31天的定时播放任务\n一月"_s},
        {1002, u"显示所有的定时播放任务\n所有"_s},
        {1019, u"新增定时播放任务\n新增"_s},
        {1021, u"修改定时播放任务，修改前请先选中一行\n修改"_s},
        {1022, u"删除定时播放任务，修改前请先选中一行\n删除"_s},
        {1063, u"软件帮助文档\n帮助"_s},
        {1068, u"给软件作者发邮件\n发邮件"_s},
        {1020, u"软件开发者主页\n主页"_s},
        {32809, u"选择声音从本机播放，还是经 Snapcast 送到全校各教室\n声音输出"_s},
        {32813, u"把教室分成分区，让不同的任务在不同的地方播放\n分区设置"_s},
        {32806, u"从 iCalendar 日历文件(.ics)导入节假日和调休上班日\n导入节假日"_s},
        {32807, u"登录桌面时自动启动本程序，最小化到系统托盘\n开机自动运行"_s},
        {32808, u"查看播放、停止、关机等记录\n播放记录"_s},
        {57664, u"显示程序信息、版本号和版权\n关于"_s},
        {57665, u"退出应用程序\n退出"_s},
        {59392, u"显示或隐藏工具栏\n切换工具栏"_s},
        {59393, u"显示或隐藏状态栏\n切换状态栏"_s},
    };
    return prompts.value(commandId);
}

QString StatusLineOf(const QString& prompt)
{
    return prompt.section(u'\n', 0, 0);
}

QString ToolTipOf(const QString& prompt)
{
    return prompt.section(u'\n', 1, 1);
}
