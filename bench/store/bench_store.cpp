#include "datadir.h"
#include "ini/inidocument.h"
#include "playlist.h"
#include "taskedit.h"
#include "taskfile.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <ini.h>

#include <map>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

TaskRecord taskNumber(int i)
{
    return {u"任务%1"_s.arg(i),
            u"08:%1:00"_s.arg(i % 60, 2, 10, QChar(u'0')),
            u"08:59:00"_s,
            u"60000"_s,
            u"周一周二周三周四周五"_s,
            u"顺序播放"_s,
            {}};
}

// A data folder of `count` tasks, each with a playlist of ten lines, made once per size.
const QString& dataDir(int count)
{
    static std::map<int, std::unique_ptr<QTemporaryDir>> dirs;
    auto& dir = dirs[count];
    if (!dir) {
        dir = std::make_unique<QTemporaryDir>();
        QList<TaskRecord> tasks;
        for (int i = 0; i < count; ++i)
            tasks.append(taskNumber(i));
        WriteTaskFile(dir->path(), tasks);
        IniDocument playlist;
        QStringList lines;
        for (int l = 0; l < 10; ++l)
            lines.append(u"D:\\广播\\第%1首歌曲.mp3"_s.arg(l));
        playlist.setNumberedValues(u"歌曲", u"歌曲名称", lines);
        playlist.setValue(u"多媒体文件数量", u"数量", u"10");
        const QByteArray bytes = playlist.toBytes();
        for (const TaskRecord& task : tasks) {
            QFile file(PlaylistFilePath(dir->path(), task.Name));
            if (file.open(QIODevice::WriteOnly))
                file.write(bytes);
        }
    }
    static QString path;
    path = dir->path();
    return path;
}

void sizes(benchmark::internal::Benchmark* b)
{
    for (const int n : {100, 1000, 10000, 100000})
        b->Arg(n);
    b->Unit(benchmark::kMillisecond);
}

void BM_LoadTasks(benchmark::State& state)
{
    const QString dir = dataDir(static_cast<int>(state.range(0)));
    TaskTable table;
    for (auto _ : state) {
        QList<TaskRecord> list = ReadTaskFile(dir);
        LoadTaskTable(dir, table);
        benchmark::DoNotOptimize(list);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LoadTasks)->Apply(sizes)->Complexity(benchmark::oN);

void BM_EditCycleAddTask(benchmark::State& state)
{
    const QString dir = dataDir(static_cast<int>(state.range(0)));
    TaskTable table;
    QList<TaskListRow> rows;
    for (auto _ : state) {
        AddTask(dir, taskNumber(-1), table, &rows);
        state.PauseTiming();
        DeleteTask(dir, static_cast<int>(rows.size()) - 1, table, &rows);
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_EditCycleAddTask)->Apply(sizes)->Complexity(benchmark::oN);

void BM_ReadPlaylist(benchmark::State& state)
{
    const QString dir = dataDir(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadPlaylist(dir, u"任务7"_s));
}
BENCHMARK(BM_ReadPlaylist)->Apply(sizes);

void BM_WritePlaylist(benchmark::State& state)
{
    const QString dir = dataDir(static_cast<int>(state.range(0)));
    const QStringList lines = ReadPlaylist(dir, u"任务7"_s);
    for (auto _ : state)
        WritePlaylist(dir, u"任务7"_s, lines);
}
BENCHMARK(BM_WritePlaylist)->Apply(sizes);

// The same 10,000-task "song.ini" parsed by us and by inih.
const QString& songIni()
{
    static const QString path = DataFilePath(dataDir(10000), DataFile::Tasks);
    return path;
}

void BM_ParseSongIni_Ours(benchmark::State& state)
{
    for (auto _ : state) {
        const IniDocument doc = IniDocument::fromFile(songIni());
        benchmark::DoNotOptimize(doc.sectionCount());
    }
}
BENCHMARK(BM_ParseSongIni_Ours)->Unit(benchmark::kMillisecond);

int countKeys(void* user, const char*, const char*, const char*)
{
    ++*static_cast<int*>(user);
    return 1;
}

void BM_ParseSongIni_Inih(benchmark::State& state)
{
    const QByteArray path = QFile::encodeName(songIni());
    for (auto _ : state) {
        int keys = 0;
        ini_parse(path.constData(), countKeys, &keys);
        benchmark::DoNotOptimize(keys);
    }
}
BENCHMARK(BM_ParseSongIni_Inih)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
