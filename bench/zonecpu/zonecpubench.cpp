// The program's CPU while it plays: three zones each hearing a different item at once (three
// performances, three decoders, three lanes of the feed), beside one zone hearing one item,
// the whole campus hearing one item, the broadcast with nothing playing, and one item played
// on this computer's device alone, in one run. The whole program's engine, a real
// snapserver with three zones' sources, six real rooms. Figures only.
#include "audiooutput.h"
#include "engine.h"
#include "mediafixtures.h"
#include "outputrouter.h"
#include "performances.h"
#include "playlist.h"
#include "snaprooms.h"
#include "taskfile.h"
#include "zonegroups.h"
#include "zones.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <functional>

#include <time.h>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr double kMeasureSecs = 8.0;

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
    // Sleeps in the event loop between checks, so that waiting costs no CPU of its own.
    QElapsedTimer t;
    t.start();
    QTimer tick;
    tick.start(10);
    while (!done() && t.elapsed() < maxSecs * 1000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return done();
}

double cpuSecs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// CPU of this process, % of one core, over kMeasureSecs of wall time from now.
double measure()
{
    const double c0 = cpuSecs();
    const double w0 = SnapRooms::wallSecs();
    waitUntil([] { return false; }, kMeasureSecs);
    return (cpuSecs() - c0) / (SnapRooms::wallSecs() - w0) * 100;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    SnapRooms rooms;
    if (!rooms.available() || rooms.roomCount() != 6) {
        std::fprintf(stderr, "run under tests/harness/run-with --services pulse,snapzones\n");
        return 2;
    }
    QTemporaryDir dir;
    const QString data = dir.path();
    // 14 s items of three pitches, as MP3 (a real decoder's work).
    const QStringList items{u"a.mp3"_s, u"b.mp3"_s, u"c.mp3"_s};
    const int pitches[] = {440, 660, 880};
    for (int i = 0; i < 3; ++i) {
        if (!MediaFixtures::makeTone(dir.filePath(items[i]), 14.0, pitches[i])) {
            std::fprintf(stderr, "sox could not write %s\n", qPrintable(items[i]));
            return 1;
        }
    }
    const QStringList names{u"教学楼音乐"_s, u"宿舍楼音乐"_s, u"操场音乐"_s};
    for (int i = 0; i < 3; ++i)
        WritePlaylist(data, names[i], {dir.filePath(items[i])});
    WritePlaylist(data, u"全校音乐"_s, {dir.filePath(items[0])});
    WriteTaskFile(data, {});
    AudioOutputSettings broadcast;
    broadcast.kind = AudioOutputSettings::Kind::Broadcast;
    broadcast.stream = rooms.stream();
    broadcast.control = qEnvironmentVariable("TAVOLET_SNAP_CONTROL");
    broadcast.write(data);
    const QStringList zoneNames{u"教学楼"_s, u"宿舍楼"_s, u"操场"_s};
    {
        ZoneSet zones;
        QString reason;
        for (int z = 0; z < 3; ++z)
            zones.setZone(zoneNames[z], {room(2 * z), room(2 * z + 1)}, false, &reason);
        zones.write(data);
    }

    EngineEnvironment env;
    env.dataDir = data;
    env.playerOptions.backend = PlayerBackend::SoundServer;
    Engine engine(env);
    engine.start();
    if (!waitUntil(
            [&] {
                int inZones = 0;
                for (const ZoneGroups::Room& r : engine.zoneGroups().rooms())
                    inZones += r.connected && !r.zone.isEmpty() ? 1 : 0;
                return engine.output().broadcasting() && inZones == 6;
            },
            20)) {
        std::fprintf(stderr, "the broadcast or the rooms' groups did not come up\n");
        return 1;
    }
    // Starts the tasks (name, zone or empty for 全校) 3 s from now for 14 s, measures from
    // 1.5 s after their start, and ends them.
    const auto play = [&](const QList<std::pair<QString, QString>>& tasks, int* performances) {
        const qint64 s = qint64(SnapRooms::wallSecs()) + 3;
        QList<TaskRecord> list;
        for (const auto& [name, zone] : tasks)
            list.append({name, at(s), at(s + 14), u"50000"_s, u"每天"_s, u"顺序播放"_s, {}});
        WriteTaskFile(data, list);
        ZoneSet zones = ZoneSet::read(data);
        QString reason;
        for (const auto& [name, zone] : tasks)
            zones.assign(name, zone.isEmpty() ? QStringList{} : QStringList{zone}, &reason);
        zones.write(data);
        waitUntil([&] { return SnapRooms::wallSecs() >= double(s) + 1.5; }, 10);
        if (performances)
            *performances = int(engine.performances().playing().size());
        const double cpu = measure();
        WriteTaskFile(data, {});
        waitUntil([] { return false; }, 2.0);
        return cpu;
    };

    std::printf("machine: %d CPUs, load %s; CPU of the program, %% of one core over %.0f s "
                "(each item a 14 s MP3)\n",
                QThread::idealThreadCount(), qPrintable(QString::fromLatin1([] {
                    QFile f(u"/proc/loadavg"_s);
                    return f.open(QIODevice::ReadOnly) ? f.readLine(15).trimmed() : QByteArray("?");
                }())),
                kMeasureSecs);
    std::printf("  %-58s %8s %13s\n", "", "CPU %", "performances");
    const auto line = [](const char* label, double cpu, int performances) {
        std::printf("  %-58s %8.1f %13d\n", label, cpu, performances);
    };
    int n = 0;
    line("broadcast, nothing plays (the feed's pace alone)", measure(), 0);
    const QList<std::pair<QString, QString>> three{
        {names[0], zoneNames[0]}, {names[1], zoneNames[1]}, {names[2], zoneNames[2]}};
    for (int round = 1; round <= 2; ++round) {
        std::printf("  round %d\n", round);
        double cpu = play({{names[1], zoneNames[1]}}, &n);
        line("broadcast, one zone hears one item", cpu, n);
        cpu = play({{u"全校音乐"_s, QString()}}, &n);
        line("broadcast, the whole campus hears one item (one decoder)", cpu, n);
        cpu = play(three, &n);
        line("broadcast, three zones hear three different items at once", cpu, n);
    }
    AudioOutputSettings local;
    local.kind = AudioOutputSettings::Kind::Local;
    engine.output().apply(local);
    waitUntil([&] { return !engine.output().broadcasting(); }, 5);
    const double cpu = play({{u"全校音乐"_s, QString()}}, &n);
    line("this computer's device alone, one item (reference)", cpu, n);
    engine.stop();
    return 0;
}
