// How long the store's readers take on hostile data files: the figure behind the claim that
// the program starts within a few seconds whatever its data directory holds. Run it by hand:
//   build/bin/tavolet-bench-hostilefiles --benchmark_time_unit=ms
#include "hostilefiles.h"

#include "holidays.h"
#include "options.h"
#include "playlist.h"
#include "shutdowntime.h"
#include "taskfile.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace {

using Reader = std::function<void(const QString& dir)>;

void readAll(const QString& dir)
{
    TaskTable table;
    LoadTaskTable(dir, table);
    benchmark::DoNotOptimize(ReadTaskFile(dir));
    benchmark::DoNotOptimize(ReadPlaylist(dir, HostileFiles::kFirstTask.toString()));
    HolidayTable holidays;
    benchmark::DoNotOptimize(LoadHolidays(dir, holidays));
    benchmark::DoNotOptimize(ReadOptions(dir));
    benchmark::DoNotOptimize(ReadShutdownTime(dir));
}

const QList<std::pair<const char*, Reader>>& readers()
{
    static const QList<std::pair<const char*, Reader>> list{
        {"ReadTaskFile",
         [](const QString& d) {
             benchmark::DoNotOptimize(ReadTaskFile(d));
         }},
        {"LoadTaskTable",
         [](const QString& d) {
             TaskTable t;
             LoadTaskTable(d, t);
         }},
        {"ReadPlaylist",
         [](const QString& d) {
             benchmark::DoNotOptimize(ReadPlaylist(d, HostileFiles::kFirstTask.toString()));
         }},
        {"LoadHolidays",
         [](const QString& d) {
             HolidayTable t;
             benchmark::DoNotOptimize(LoadHolidays(d, t));
         }},
        {"ReadOptions",
         [](const QString& d) {
             benchmark::DoNotOptimize(ReadOptions(d));
         }},
        {"ReadShutdownTime",
         [](const QString& d) {
             benchmark::DoNotOptimize(ReadShutdownTime(d));
         }},
        {"AllAtStartUp", readAll},
    };
    return list;
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir root;
    if (!root.isValid())
        return 1;
    for (const QString& kind : HostileFiles::kinds()) {
        const QString dir = root.filePath(kind);
        if (!QDir().mkpath(dir) || !HostileFiles::makeDirectory(dir, kind))
            return 1;
        for (const auto& [name, reader] : readers()) {
            const std::string label = std::string(name) + "/" + kind.toStdString();
            benchmark::RegisterBenchmark(label.c_str(), [dir, reader](benchmark::State& state) {
                for (auto _ : state)
                    reader(dir);
            })->Unit(benchmark::kMillisecond);
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
