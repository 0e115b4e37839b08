#include "dumpcommand.h"

#include "datadir.h"
#include "holidays.h"
#include "options.h"
#include "playlist.h"
#include "shutdowntime.h"
#include "taskfile.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace {

// JSON text with the keys in the order they are given; QJsonObject would sort them.
QString quoted(const QString& text)
{
    QString out = u"\""_s;
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'"':
            out += u"\\\""_s;
            break;
        case u'\\':
            out += u"\\\\"_s;
            break;
        case u'\n':
            out += u"\\n"_s;
            break;
        case u'\r':
            out += u"\\r"_s;
            break;
        case u'\t':
            out += u"\\t"_s;
            break;
        default:
            if (c.unicode() < 0x20)
                out += u"\\u%1"_s.arg(int(c.unicode()), 4, 16, QChar(u'0'));
            else
                out += c;
        }
    }
    return out + u'"';
}

QString stringArray(const QStringList& items)
{
    QStringList parts;
    for (const QString& item : items)
        parts.append(quoted(item));
    return u'[' + parts.join(u", "_s) + u']';
}

QString taskArray(const QList<TaskRecord>& tasks)
{
    QStringList objects;
    for (const TaskRecord& task : tasks) {
        QStringList members;
        const QStringList fields = task.fields();
        for (qsizetype k = 0; k < fields.size(); ++k)
            members.append(quoted(TaskRecord::keys()[k]) + u": "_s + quoted(fields[k]));
        objects.append(u'{' + members.join(u", "_s) + u'}');
    }
    if (objects.isEmpty())
        return u"[]"_s;
    return u"[\n    "_s + objects.join(u",\n    "_s) + u"\n  ]"_s;
}

QString dumpJson(const QString& dir)
{
    const QList<TaskRecord> tasks = ReadTaskFile(dir);
    TaskTable table;
    LoadTaskTable(dir, table);
    QStringList playlists;
    QSet<QString> seen;
    for (const TaskRecord& task : tasks) {
        if (seen.contains(task.Name))
            continue; // tasks of one name share one playlist
        seen.insert(task.Name);
        playlists.append(quoted(task.Name) + u": "_s + stringArray(ReadPlaylist(dir, task.Name)));
    }
    HolidayTable holidayTable;
    const QStringList holidays = LoadHolidays(dir, holidayTable);
    QStringList options;
    const QMap<QString, bool> values = ReadOptions(dir);
    for (const QString& key : OptionKeys())
        options.append(quoted(key) + (values.value(key) ? u": true"_s : u": false"_s));

    QStringList members{
        u"\"dataDir\": "_s + quoted(dir),
        u"\"tasks\": "_s + taskArray(tasks),
        u"\"taskTable\": "_s + taskArray(table.slotList().first(table.taskCount())),
        u"\"playlists\": {"_s + playlists.join(u", "_s) + u'}',
        u"\"holidays\": "_s + stringArray(HolidayListOrder(holidays)),
        u"\"holidayTable\": "_s + stringArray(holidayTable.entries()),
        u"\"workdays\": "_s + stringArray(holidayTable.workdays()),
        u"\"options\": {"_s + options.join(u", "_s) + u'}',
        u"\"shutdownTime\": "_s + quoted(ReadShutdownTime(dir)),
    };
    return u"{\n  "_s + members.join(u",\n  "_s) + u"\n}\n"_s;
}

void fail(const QString& message)
{
    std::fputs(QString(u"tavolet-cli dump: "_s + message + u'\n').toUtf8().constData(), stderr);
}

} // namespace

int runDump(const QStringList& args)
{
    QString dir;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == u"--data" && i + 1 < args.size()) {
            dir = args[++i];
        } else if (args[i].startsWith(u"--data=")) {
            dir = args[i].mid(7);
        } else {
            fail(u"不认识的参数“%1” (unknown argument)\n用法 usage: tavolet-cli dump [--data DIR]"_s
                     .arg(args[i]));
            return 2;
        }
    }
    if (dir.isEmpty())
        dir = ResolveDataDir();
    const QFileInfo info(dir);
    if (!info.exists()) {
        fail(u"数据文件夹“%1”不存在 (data directory does not exist)"_s.arg(dir));
        return 2;
    }
    if (!info.isDir() || !info.isReadable() || !info.isExecutable() || !QDir(dir).exists(u"."_s)) {
        fail(u"数据文件夹“%1”无法读取 (data directory cannot be read)"_s.arg(dir));
        return 2;
    }
    const QByteArray json = dumpJson(QDir(dir).absolutePath()).toUtf8();
    std::fwrite(json.constData(), 1, static_cast<size_t>(json.size()), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
