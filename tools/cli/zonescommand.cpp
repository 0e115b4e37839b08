#include "zonescommand.h"

#include "datadir.h"
#include "taskfile.h"
#include "taskrecord.h"
#include "zones.h"

#include <QFileInfo>

#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace {

int bad(const QString& message)
{
    std::fprintf(stderr, "tavolet-cli zones: %s\n", message.toUtf8().constData());
    return 2;
}

int refused(const QString& reason)
{
    // The reasons are the window's own words; the English says what became of the command.
    std::fprintf(stderr, "tavolet-cli zones: %s (refused)\n", reason.toUtf8().constData());
    return 1;
}

void say(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
}

// Lists every zone ("zone<TAB>NAME<TAB>VOLUME<TAB>MEMBER..."), then every task that does not
// play everywhere ("task<TAB>NAME<TAB>ZONE..." or its "（无：…）" when it covers none).
int list(const QString& dir)
{
    QString problem;
    const ZoneSet zones = ZoneSet::read(dir, &problem);
    if (!problem.isEmpty())
        std::fprintf(stderr, "tavolet-cli zones: %s (a damaged line is skipped)\n",
                     problem.toUtf8().constData());
    for (const Zone& z : zones.zones()) {
        QStringList fields{u"zone"_s, z.name, QString::number(z.volume)};
        fields += z.rooms;
        if (z.local)
            fields += ZoneSet::kLocal;
        say(fields.join(u'\t'));
    }
    TaskTable tasks;
    LoadTaskTable(dir, tasks);
    for (int slot = 0; slot < tasks.taskCount(); ++slot) {
        const QString& name = tasks.at(slot).Name;
        if (!zones.isEmpty() && zones.assignments().contains(name))
            say(u"task\t"_s + name + u'\t' + zones.coverageText(name).replace(u'、', u'\t'));
    }
    return 0;
}

} // namespace

int runZones(const QStringList& given)
{
    QString dir;
    QStringList args;
    for (qsizetype i = 0; i < given.size(); ++i) {
        if (given.at(i) == u"--data") {
            if (i + 1 >= given.size())
                return bad(u"--data 后面缺少值 (missing value after --data)"_s);
            dir = given.at(++i);
        } else {
            args << given.at(i);
        }
    }
    if (dir.isEmpty())
        dir = ResolveDataDir();
    if (!QFileInfo(dir).isDir())
        return bad(u"无法读取数据文件夹 %1 (cannot read the data directory)"_s.arg(dir));
    const QString action = args.isEmpty() ? u"list"_s : args.takeFirst();
    if (action == u"list") {
        if (!args.isEmpty())
            return bad(u"list 不带参数 (list takes no arguments)"_s);
        return list(dir);
    }

    ZoneSet zones = ZoneSet::read(dir);
    QString reason;
    QStringList said;
    if (action == u"set") {
        if (args.isEmpty())
            return bad(u"用法：zones set 分区 [教室...] (usage: zones set ZONE [ROOM...])"_s);
        const QString zone = args.takeFirst();
        const bool local = args.removeAll(ZoneSet::kLocal) > 0;
        QStringList moved;
        if (!zones.setZone(zone, args, local, &reason, &moved))
            return refused(reason);
        for (const QString& m : moved)
            said << u"已移到 %1：%2 (moved)"_s.arg(zone, m);
    } else if (action == u"remove") {
        if (args.size() != 1)
            return bad(u"用法：zones remove 分区 (usage: zones remove ZONE)"_s);
        if (!zones.removeZone(args.first(), &reason))
            return refused(reason);
    } else if (action == u"volume") {
        bool ok = false;
        const int percent = args.size() == 2 ? QString(args.at(1)).remove(u'%').toInt(&ok) : -1;
        if (!ok || percent < 0 || percent > 100)
            return bad(
                u"用法：zones volume 分区 百分比（0 到 100） (usage: zones volume ZONE PERCENT, 0 to 100)"_s);
        if (!zones.setVolume(args.first(), percent, &reason))
            return refused(reason);
    } else if (action == u"assign") {
        if (args.size() < 2)
            return bad(
                u"用法：zones assign 任务 分区...|全校 (usage: zones assign TASK ZONE...|全校)"_s);
        const QString task = args.takeFirst();
        TaskTable tasks;
        LoadTaskTable(dir, tasks);
        bool known = false;
        for (int slot = 0; slot < tasks.taskCount() && !known; ++slot)
            known = tasks.at(slot).Name == task;
        if (!known)
            return refused(u"没有任务“%1” (no such task)"_s.arg(task));
        if (!zones.assign(task, args, &reason))
            return refused(reason);
    } else {
        return bad(
            u"不认识的操作 %1，可用 list、set、remove、volume、assign (unknown action)"_s.arg(
                action));
    }
    if (!zones.write(dir))
        return refused(u"分区文件未能保存（%1） (the zone files could not be saved)"_s.arg(dir));
    for (const QString& line : said)
        say(line);
    return 0;
}
