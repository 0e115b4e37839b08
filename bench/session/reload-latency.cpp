// Reload of a 1,000-task "song.ini" after another program changed it: the time from the
// change (the file renamed into place) to the session holding the new table, which the
// scheduler uses from its next second; with file notices and by polling alone. Beside it,
// as a reference in the same run, the bare reading of the same file (LoadTaskTable).
// usage: tavolet-bench-reload [rounds]
#include "datasession.h"
#include "taskfile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace {

QList<TaskRecord> tasks(int count, int round)
{
    QList<TaskRecord> out;
    for (int i = 0; i < count; ++i)
        out.append(
            {u"任务%1"_s.arg(i),
             u"%1:%2:00"_s.arg(i / 60 % 24, 2, 10, QChar(u'0')).arg(i % 60, 2, 10, QChar(u'0')),
             u"23:59:00"_s,
             QString::number(30000 + round),
             u"每天"_s,
             u"顺序播放"_s,
             {}});
    return out;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0.0 : values.at(values.size() / 2);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    QTemporaryDir dir;
    WriteTaskFile(dir.path(), tasks(1000, 0));

    QList<double> parse;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        TaskTable table;
        LoadTaskTable(dir.path(), table);
        parse.append(t.nsecsElapsed() / 1e6);
    }
    std::printf("%-44s %8.1f ms\n", "reference: read 1,000 tasks (LoadTaskTable)", median(parse));

    DataSession session(dir.path());
    session.load();
    QList<double> reload;
    for (int i = 0; i < rounds; ++i) {
        WriteTaskFile(dir.path(), tasks(1000, 100 + i));
        QElapsedTimer t;
        t.start();
        session.reload();
        reload.append(t.nsecsElapsed() / 1e6);
    }
    std::printf("%-44s %8.1f ms\n", "reload() of all data files, tasks changed", median(reload));

    int round = 1000;
    for (const bool notices : {true, false}) {
        DataSession followed(dir.path());
        followed.load();
        DataFolderWatcher::Options options;
        options.fileNotices = notices;
        followed.followFolder(options);
        QList<double> latency;
        for (int i = 0; i < rounds; ++i) {
            ++round;
            QEventLoop loop;
            QElapsedTimer t;
            const QString wanted = QString::number(30000 + round);
            QObject::connect(&followed, &DataSession::changed, &loop, [&] {
                if (followed.tasks().at(0).Type == wanted)
                    loop.quit();
            });
            QTimer::singleShot(5000, &loop, &QEventLoop::quit);
            // Changes land at any moment of the polling period.
            QTimer::singleShot(137 * i % 1000, &loop, [&] {
                t.start();
                WriteTaskFile(dir.path(), tasks(1000, round));
            });
            loop.exec();
            latency.append(t.nsecsElapsed() / 1e6);
        }
        std::printf("%-44s %8.1f ms (max %.1f)\n",
                    notices ? "change to scheduler's table, file notices"
                            : "change to scheduler's table, polling only",
                    median(latency), *std::max_element(latency.begin(), latency.end()));
    }
    return 0;
}
