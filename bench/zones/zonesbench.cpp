// Onsets of whole-campus bells at six snapclients in three zones relative to their start
// seconds, the spread over all rooms, and this computer's device (本机, a member of the
// second zone) against that zone's rooms; beside the same bells played on this computer
// alone. The whole program's engine, a real snapserver, real rooms, a real null sink.
// Figures only.
#include "audiooutput.h"
#include "engine.h"
#include "localzoneoutput.h"
#include "mediafixtures.h"
#include "outputrouter.h"
#include "playlist.h"
#include "snaprooms.h"
#include "taskfile.h"
#include "timedmonitor.h"
#include "zonegroups.h"
#include "zones.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

QString at(qint64 secs)
{
    return QDateTime::fromSecsSinceEpoch(secs).toString(u"HH:mm:ss"_s);
}

QString room(int r)
{
    return r == 0 ? u"room1"_s : u"room%1#%1"_s.arg(r + 1);
}

bool waitUntil(const std::function<bool()>& done, double maxSecs)
{
    QElapsedTimer t;
    t.start();
    QTimer tick;
    tick.start(10);
    while (!done() && t.elapsed() < maxSecs * 1000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return done();
}

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5));
    return v[i];
}

void row(const char* label, const std::vector<double>& v, int heard, int of)
{
    std::printf("  %-44s %8.1f %8.1f %8.1f %8.1f %5d/%d\n", label, percentile(v, 0.5),
                percentile(v, 0.99), percentile(v, 0), percentile(v, 1), heard, of);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int starts = argc > 1 ? std::max(1, atoi(argv[1])) : 20;
    SnapRooms rooms;
    if (!rooms.available() || rooms.roomCount() != 6 ||
        qEnvironmentVariableIsEmpty("PULSE_SERVER")) {
        std::fprintf(stderr, "run under tests/harness/run-with --services pulse,snapslow\n");
        return 2;
    }
    QTemporaryDir dir;
    const QString data = dir.path();
    MediaFixtures::makeTone(dir.filePath(u"bell.wav"_s), 0.8, 880);
    QList<TaskRecord> bells;
    for (int i = 0; i < starts; ++i) {
        const QString name = u"铃%1"_s.arg(i + 1);
        WritePlaylist(data, name, {dir.filePath(u"bell.wav"_s)});
        bells.append({name, {}, {}, u"65535"_s, u"每天"_s, u"顺序播放"_s, {}});
    }
    WriteTaskFile(data, {});
    AudioOutputSettings broadcast;
    broadcast.kind = AudioOutputSettings::Kind::Broadcast;
    broadcast.stream = rooms.stream();
    broadcast.control = qEnvironmentVariable("TAVOLET_SNAP_CONTROL");
    broadcast.write(data);
    ZoneSet zones;
    QString reason;
    zones.setZone(u"教学楼"_s, {u"room1"_s, room(1)}, false, &reason);
    zones.setZone(u"宿舍楼"_s, {room(2), room(3)}, true, &reason);
    zones.setZone(u"操场"_s, {room(4), room(5)}, false, &reason);
    zones.write(data);

    TimedMonitor here;
    if (!here.start()) {
        std::fprintf(stderr, "parec could not record the null sink's monitor\n");
        return 1;
    }
    EngineEnvironment env;
    env.dataDir = data;
    env.playerOptions.backend = PlayerBackend::SoundServer;
    Engine engine(env);
    engine.start();
    const bool ready = waitUntil(
        [&] {
            int inZones = 0;
            for (const ZoneGroups::Room& r : engine.zoneGroups().rooms())
                inZones += r.connected && !r.zone.isEmpty() ? 1 : 0;
            return engine.output().broadcasting() && inZones == 6 &&
                   engine.output().localZoneOutput()->isOpen();
        },
        20);
    if (!ready) {
        std::fprintf(stderr, "the broadcast, the rooms' groups or 本机 did not come up\n");
        return 1;
    }
    rooms.startSampling();
    const QString slow = qEnvironmentVariable("TAVOLET_SNAP_SLOW_ROOMS");
    std::printf("machine: %d CPUs; snapserver buffer %d ms; %d starts each; rooms 5 and 6 %s\n",
                QThread::idealThreadCount(),
                AudioOutputSettings::snapserverBufferMs(rooms.serverConf()), starts,
                slow.isEmpty()
                    ? "on loopback"
                    : qPrintable(u"behind a link of %1 ms each way (handshake %2 ms)"_s.arg(
                          qEnvironmentVariable("TAVOLET_SNAP_LINK"),
                          qEnvironmentVariable("TAVOLET_SNAP_LINK_RTT_MS"))));
    // Bells two seconds apart; every listener's onset in [second - 0.5, second + 0.9).
    const auto ring = [&](const std::function<void(double second)>& measure) {
        const qint64 s0 = qint64(SnapRooms::wallSecs()) + 3;
        QList<TaskRecord> list = bells;
        for (int i = 0; i < starts; ++i) {
            list[i].Time = at(s0 + 2 * i);
            list[i].Duration = at(s0 + 2 * i + 1);
        }
        WriteTaskFile(data, list);
        const double last = double(s0 + 2 * starts) + 0.5;
        waitUntil(
            [&] {
                for (int r = 0; r < rooms.roomCount(); ++r)
                    if (rooms.recordedUntil(r) < last)
                        return false;
                return here.recordedUntil() >= last;
            },
            last - SnapRooms::wallSecs() + 10);
        for (int i = 0; i < starts; ++i)
            measure(double(s0 + 2 * i));
        WriteTaskFile(data, {});
        waitUntil([] { return false; }, 1.5);
    };

    std::vector<double> onsets, worst, spreads, localOnsets, localDiffs;
    int heardEverywhere = 0;
    int heardHere = 0;
    ring([&](double s) {
        double lo = 1e300;
        double hi = -1e300;
        bool all = true;
        for (int r = 0; r < rooms.roomCount(); ++r) {
            const double t = rooms.onset(r, s - 0.5, s + 0.9);
            if (t < 0) {
                all = false;
                continue;
            }
            onsets.push_back((t - s) * 1000);
            lo = std::min(lo, t);
            hi = std::max(hi, t);
        }
        if (all) {
            ++heardEverywhere;
            worst.push_back((hi - s) * 1000);
            spreads.push_back((hi - lo) * 1000);
        }
        const double t = here.onset(s - 0.5, s + 0.9);
        if (t > 0) {
            ++heardHere;
            localOnsets.push_back((t - s) * 1000);
            for (int r : {2, 3}) {
                const double roomAt = rooms.onset(r, s - 0.5, s + 0.9);
                if (roomAt > 0)
                    localDiffs.push_back(std::abs(t - roomAt) * 1000);
                if (qEnvironmentVariableIsSet("TAVOLET_BENCH_VERBOSE"))
                    std::printf("start %.0f room %d %+.2f here %+.2f corrected %lld\n", s, r + 1,
                                (roomAt - s) * 1000, (t - s) * 1000,
                                qlonglong(engine.output().localZoneOutput()->correctedFrames()));
            }
        }
    });

    // The reference: the same bells on this computer's device alone.
    AudioOutputSettings local;
    local.kind = AudioOutputSettings::Kind::Local;
    engine.output().apply(local);
    waitUntil([&] { return !engine.output().broadcasting(); }, 5);
    std::vector<double> reference;
    int heardReference = 0;
    ring([&](double s) {
        const double t = here.onset(s - 0.5, s + 0.9);
        if (t > 0) {
            ++heardReference;
            reference.push_back((t - s) * 1000);
        }
    });
    rooms.stopSampling();

    std::printf("\nms from the start second (target: onset 0 to 100 in every room, spread under "
                "10)\n");
    std::printf("  %-44s %8s %8s %8s %8s %7s\n", "", "median", "p99", "min", "max", "heard");
    row("onset, every room (6 rooms x starts)", onsets, heardEverywhere, starts);
    row("latest room's onset per start", worst, heardEverywhere, starts);
    row("spread over the six rooms per start", spreads, heardEverywhere, starts);
    row("本机 in zone 2: onset at the null sink", localOnsets, heardHere, starts);
    row("本机 against zone 2's rooms, |difference|", localDiffs, heardHere, starts);
    row("reference: output 本机 alone, onset", reference, heardReference, starts);
    here.stop();
    return 0;
}
