// The holiday import on a school office's whole Outlook calendar of 10 MiB (11,000 meetings
// and the holidays among them), beside a plain read of the same file: in the program and as
// the command `tavolet-cli import-holidays --dry-run` beside `cat`.
#include "icalimport.h"
#include "officecalendar.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace Qt::Literals::StringLiterals;

namespace {

struct Calendar
{
    QTemporaryDir dir;
    QString path = dir.filePath(u"教务处.ics"_s);
    int meetings = 0;
    qint64 bytes = 0;

    Calendar()
    {
        QFile file(path);
        const QByteArray ics = OfficeCalendar::make(10 << 20, &meetings);
        bytes = ics.size();
        if (!file.open(QIODevice::WriteOnly) || file.write(ics) != ics.size())
            std::abort();
    }
};

const Calendar& calendar()
{
    static const Calendar c;
    return c;
}

void describe(benchmark::State& state)
{
    state.counters["MiB"] = double(calendar().bytes) / (1 << 20);
    state.counters["meetings"] = calendar().meetings;
    state.SetBytesProcessed(state.iterations() * calendar().bytes);
}

void BM_PlainRead(benchmark::State& state)
{
    for (auto _ : state) {
        QFile file(calendar().path);
        if (!file.open(QIODevice::ReadOnly))
            state.SkipWithError("cannot read");
        benchmark::DoNotOptimize(file.readAll());
    }
    describe(state);
}

void BM_ReadCalendarFile(benchmark::State& state)
{
    for (auto _ : state) {
        const CalendarImport c = readCalendarFile(calendar().path, QDate(2027, 12, 31));
        if (!c.ok() || c.workdays.size() != 3)
            state.SkipWithError("wrong result");
    }
    describe(state);
}

void runProcess(benchmark::State& state, const QString& program, const QStringList& args)
{
    for (auto _ : state) {
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(program, args);
        if (!process.waitForFinished(60000) || process.exitCode() != 0)
            state.SkipWithError("the command failed");
    }
    describe(state);
}

void BM_CatFile(benchmark::State& state)
{
    runProcess(state, u"cat"_s, {calendar().path});
}

void BM_CommandLineImport(benchmark::State& state)
{
    static QTemporaryDir data;
    runProcess(state, QStringLiteral(TAVOLET_CLI),
               {u"import-holidays"_s, calendar().path, u"--data"_s, data.path(), u"--dry-run"_s});
}

} // namespace

BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadCalendarFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CatFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CommandLineImport)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
