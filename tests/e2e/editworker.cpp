#include "datadir.h"
#include "playlist.h"
#include "taskedit.h"
#include "taskfile.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

using namespace Qt::Literals::StringLiterals;

// Child process of the kill test: runs confirmed edits numbered FROM+1 .. TO through the
// store's edit cycle and prints "done N" after each one has returned. The edit of a number
// depends only on that number and the tasks in the file, so a run resumed from the file's
// state continues exactly like an uninterrupted one. With --snapshots it copies the task
// file after every edit, and each new playlist file, for the parent to compare against.
// It prints "ready" once it has started, so that the parent can kill it at a random moment of
// the edits themselves rather than of its start-up.
// usage: e2e_edit_worker DIR FROM TO [SNAPSHOT_DIR]

namespace {

QStringList playlistOf(int n)
{
    return {u"/srv/media/铃声%1.mp3"_s.arg(n), u"http://127.0.0.1:9/stream%1"_s.arg(n)};
}

TaskRecord taskOf(int n, const QString& name)
{
    const QString time = u"%1:%2:%3"_s.arg(n % 24, 2, 10, QChar(u'0'))
                             .arg(n % 60, 2, 10, QChar(u'0'))
                             .arg((n * 7) % 60, 2, 10, QChar(u'0'));
    static const QStringList days{u"每天"_s, u"周一周三周五"_s, u"周六周日"_s};
    static const QStringList modes{u"顺序播放"_s, u"循环播放"_s, u"随机播放"_s};
    return {
        name,     time, time, QString::number((n * 1000) % 65536), days.at(n % 3), modes.at(n % 3),
        QString()};
}

bool copyFile(const QString& from, const QString& to)
{
    QFile::remove(to);
    return !QFile::exists(from) || QFile::copy(from, to);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4)
        return 2;
    const QString dir = args.at(1);
    const int from = args.at(2).toInt();
    const int to = args.at(3).toInt();
    const QString snapshots = args.size() > 4 ? args.at(4) : QString();

    // A kill between the task file and the playlist leaves a task without its playlist:
    // write the missing ones before going on.
    for (const TaskListRow& row : ReadTaskRows(dir)) {
        if (!QFile::exists(PlaylistFilePath(dir, row.record.Name)) &&
            !WritePlaylist(dir, row.record.Name, playlistOf(row.record.Name.mid(2).toInt())))
            return 3;
    }

    std::printf("ready\n");
    std::fflush(stdout);

    TaskTable table;
    for (int n = from + 1; n <= to; ++n) {
        const QList<TaskListRow> rows = ReadTaskRows(dir);
        const auto count = rows.size();
        bool ok = false;
        if ((n % 4 < 2 && count < 20) || count < 3) {
            const QString name = u"任务%1"_s.arg(n);
            ok = AddTask(dir, taskOf(n, name), table) && WritePlaylist(dir, name, playlistOf(n));
            if (ok && !snapshots.isEmpty())
                ok = copyFile(PlaylistFilePath(dir, name), snapshots + u"/pl-"_s + name);
        } else if (n % 4 == 2) {
            const TaskListRow& row = rows.at(n % count);
            ok = ModifyTask(dir, row.filePosition, taskOf(n, row.record.Name), table);
        } else {
            const TaskListRow& row = rows.at((n * 7) % count);
            ok = DeleteTask(dir, row.filePosition, table) && DeletePlaylist(dir, row.record.Name);
        }
        if (ok && !snapshots.isEmpty())
            ok = copyFile(DataFilePath(dir, DataFile::Tasks), snapshots + u"/%1"_s.arg(n));
        if (!ok) {
            std::fprintf(stderr, "edit %d failed\n", n);
            return 1;
        }
        std::printf("done %d\n", n);
        std::fflush(stdout);
    }
    return 0;
}
