// Figures of the player against the test sound server: the time from handing a file to the
// player to its first sound at the null sink's monitor (median of the runs), and the CPU
// the process uses while an MP3 plays.
#include "cwmpplayer4.h"
#include "monitorprobe.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

int startLatency(CWMPPlayer4& player, MonitorProbe& probe, const QString& path, int runs)
{
    std::vector<qint64> ms;
    for (int i = 0; i < runs; ++i) {
        player.close();
        if (!probe.waitForSilence(300, 10000))
            return 1;
        QElapsedTimer clock;
        clock.start();
        player.setURL(path);
        const qint64 arrived = probe.waitForSound(clock, 5000);
        if (arrived < 0)
            return 1;
        ms.push_back(arrived);
    }
    player.close();
    std::sort(ms.begin(), ms.end());
    const qint64 median = runs % 2 ? ms[runs / 2] : (ms[runs / 2 - 1] + ms[runs / 2]) / 2;
    std::printf("start latency %s: median %lld ms, min %lld ms, max %lld ms (%d runs)\n",
                qPrintable(path.section(u'/', -1)), static_cast<long long>(median),
                static_cast<long long>(ms.front()), static_cast<long long>(ms.back()), runs);
    return 0;
}

int cpuWhilePlaying(CWMPPlayer4& player, const QString& path, int secs)
{
    player.setURL(path);
    const QDeadlineTimer started(5000);
    while (player.currentPosition() < 0.5 && !started.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    const double cpu0 = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    QEventLoop idle;
    QTimer::singleShot(secs * 1000, &idle, &QEventLoop::quit);
    idle.exec();
    const double used = cpuSeconds() - cpu0;
    const double percent = 100.0 * used / (static_cast<double>(wall.elapsed()) / 1000.0);
    std::printf("cpu while playing %s for %d s: %.2f %% of one core (%.2f s cpu)\n",
                qPrintable(path.section(u'/', -1)), secs, percent, used);
    const bool stillPlaying = player.currentPosition() > 0.0;
    player.close();
    return stillPlaying ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: %s tone.wav tone.mp3 long.mp3 [runs] [cpu-secs]\n", argv[0]);
        return 2;
    }
    const int runs = args.size() > 4 ? args.at(4).toInt() : 10;
    const int cpuSecs = args.size() > 5 ? args.at(5).toInt() : 30;

    CWMPPlayer4 player({PlayerBackend::SoundServer});
    MonitorProbe probe;
    if (!player.isValid() || !probe.start()) {
        std::fprintf(stderr, "no player or no sound server\n");
        return 1;
    }
    int failed = startLatency(player, probe, args.at(1), runs);
    failed |= startLatency(player, probe, args.at(2), runs);
    probe.stop();
    failed |= cpuWhilePlaying(player, args.at(3), cpuSecs);
    return failed;
}
