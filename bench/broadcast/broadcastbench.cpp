// Onsets of tasks at three snapclients relative to their start seconds, with and without the
// latency compensation, the spread between the rooms, and the program's CPU time while it
// broadcasts beside the same item played on the local device. Figures only.
#include "audiooutput.h"
#include "clock.h"
#include "cwmpplayer4.h"
#include "holidaytable.h"
#include "mediafixtures.h"
#include "outputrouter.h"
#include "playbackcontroller.h"
#include "playbackfakes.h"
#include "playbackportadapter.h"
#include "playerwarmup.h"
#include "playlist.h"
#include "poweroffrequester.h"
#include "qttimerfacility.h"
#include "scheduler.h"
#include "schedulerformstate.h"
#include "schedulertimers.h"
#include "snaprooms.h"
#include "taskrecord.h"
#include "wallclockrig.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>

#include <time.h>

using namespace Qt::Literals::StringLiterals;

namespace {

QString at(qint64 secs)
{
    return QDateTime::fromSecsSinceEpoch(secs).toString(u"HH:mm:ss"_s);
}

void waitUntil(const std::function<bool()>& done, double maxSecs)
{
    // Sleeps in the event loop between checks, so that waiting costs no CPU of its own.
    QElapsedTimer t;
    t.start();
    QTimer tick;
    tick.start(10);
    while (!done() && t.elapsed() < maxSecs * 1000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5));
    return v[i];
}

double cpuSecs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int starts = argc > 1 ? std::max(1, atoi(argv[1])) : 20;
    SnapRooms rooms;
    if (!rooms.available() || qEnvironmentVariableIsEmpty("PULSE_SERVER")) {
        std::fprintf(stderr, "run under tests/harness/run-with --services pulse,snapcast\n");
        return 2;
    }
    QTemporaryDir dir;
    const QString data = dir.path();
    MediaFixtures::makeTone(dir.filePath(u"beep.wav"_s), 0.5, 440);
    MediaFixtures::makeTone(dir.filePath(u"long.wav"_s), 12.0, 440);
    QStringList names;
    for (int i = 0; i < starts; ++i) {
        names << u"铃%1"_s.arg(i);
        WritePlaylist(data, names.last(), {dir.filePath(u"beep.wav"_s)});
    }
    WritePlaylist(data, u"长"_s, {dir.filePath(u"long.wav"_s)});

    PlayerWarmUp warmUp;
    warmUp.start();
    waitUntil([&] { return warmUp.isFinished(); }, 10);

    TaskTable tasks;
    WallClockRig::Surroundings around;
    OutputRouter router(data, [](int) {});
    router.setSnapserverConf(rooms.serverConf());
    QObject::connect(&router, &OutputRouter::leadChanged, &app,
                     [&](int ms) { around.timers.setLeadMs(ms); });
    CWMPPlayer4 player(PlayerOptions{PlayerBackend::SoundServer});
    player.setRouteProvider([&] { return router.route(); }, [&] { router.cut(); });
    player.setHeardSecsProvider([&] { return router.heardSecs(); });
    QObject::connect(&router, &OutputRouter::broadcastLost, &player, &CWMPPlayer4::rerouteCurrent);
    PlaybackController::Hooks hooks;
    hooks.setSystemVolume = [&](qint64 v) {
        router.setVolume(int(v));
    };
    PlaybackController controller(player, around.timers, data, hooks);
    PlaybackPortAdapter port(controller, player);
    Scheduler scheduler(around.timers, tasks, around.holidays, around.form, port, around.power);
    rooms.startSampling();
    scheduler.start();

    const auto configure = [&](AudioOutputSettings::Kind kind, int latencyMs) {
        AudioOutputSettings s;
        s.kind = kind;
        s.stream = rooms.stream();
        s.latencyMs = latencyMs;
        router.apply(s);
        waitUntil([&] { return kind == AudioOutputSettings::Kind::Local || router.broadcasting(); },
                  5);
    };

    std::printf("machine: %d CPUs; snapserver buffer %d ms; %d starts each\n",
                QThread::idealThreadCount(),
                AudioOutputSettings::snapserverBufferMs(rooms.serverConf()), starts);
    std::printf("\nonset at the rooms relative to the start second, ms (target: 0 to 100; spread "
                "of the three rooms: under 10)\n");
    std::printf("  %-28s %8s %8s %8s %8s %12s %12s %6s\n", "", "median", "p99", "min", "max",
                "spread med", "spread max", "heard");
    for (const bool compensated : {true, false}) {
        // Without compensation the lead is 0: what the feed sends at the second is heard a
        // buffer later.
        configure(AudioOutputSettings::Kind::Broadcast, compensated ? -1 : 0);
        const qint64 s0 = qint64(SnapRooms::wallSecs()) + 3;
        QList<TaskRecord> list;
        for (int i = 0; i < starts; ++i)
            list.append({names[i],
                         at(s0 + 2 * i),
                         at(s0 + 2 * i + 1),
                         u"65535"_s,
                         u"每天"_s,
                         u"顺序播放"_s,
                         {}});
        tasks.assign(list);
        const double last = double(s0 + 2 * starts) + 1.5;
        waitUntil(
            [&] {
                for (int r = 0; r < SnapRooms::kRooms; ++r)
                    if (rooms.recordedUntil(r) < last)
                        return false;
                return true;
            },
            last - SnapRooms::wallSecs() + 10);
        std::vector<double> onsets;
        std::vector<double> spreads;
        int heard = 0;
        for (int i = 0; i < starts; ++i) {
            const double second = double(s0 + 2 * i);
            double lo = 1e300;
            double hi = -1e300;
            bool all = true;
            for (int r = 0; r < SnapRooms::kRooms; ++r) {
                // Uncompensated, the sound comes a buffer late: it is looked for from half a
                // second after its second on.
                const double t = rooms.onset(r, second + (compensated ? -0.5 : 0.5), second + 1.6);
                if (t < 0) {
                    all = false;
                    continue;
                }
                onsets.push_back((t - second) * 1000);
                lo = std::min(lo, t);
                hi = std::max(hi, t);
            }
            if (all) {
                ++heard;
                spreads.push_back((hi - lo) * 1000);
            }
        }
        std::printf("  %-28s %8.1f %8.1f %8.1f %8.1f %12.2f %12.2f %3d/%d\n",
                    compensated ? "latency compensation on" : "latency compensation off",
                    percentile(onsets, 0.5), percentile(onsets, 0.99), percentile(onsets, 0),
                    percentile(onsets, 1), percentile(spreads, 0.5), percentile(spreads, 1), heard,
                    starts);
        tasks.assign({});
        waitUntil([] { return false; }, 1.5);
    }

    rooms.stopSampling();
    std::printf("\nCPU of the program while a 12 s item plays, %% of one core (8 s measured)\n");
    for (const bool broadcast : {false, true}) {
        configure(broadcast ? AudioOutputSettings::Kind::Broadcast
                            : AudioOutputSettings::Kind::Local,
                  -1);
        const qint64 s = qint64(SnapRooms::wallSecs()) + 2;
        tasks.assign({{u"长"_s, at(s), at(s + 12), u"65535"_s, u"每天"_s, u"顺序播放"_s, {}}});
        waitUntil([&] { return SnapRooms::wallSecs() > double(s) + 2; }, 10);
        const double c0 = cpuSecs();
        const double w0 = SnapRooms::wallSecs();
        waitUntil([&] { return SnapRooms::wallSecs() > w0 + 8; }, 10);
        const double cpu = (cpuSecs() - c0) / (SnapRooms::wallSecs() - w0) * 100;
        std::printf("  %-28s %7.1f %%\n",
                    broadcast ? "broadcast (feed + mpv pcm)" : "local (mpv to PulseAudio)", cpu);
        tasks.assign({});
        waitUntil([] { return false; }, 3);
    }
    return 0;
}
