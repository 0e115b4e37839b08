// Figures of the timetable at the sound server: how long after its start second the first
// sound of an occasion reaches the null sink's monitor, and how long the silence is between
// two items of a sequential playlist. The program's own chain runs on the wall clock (the
// scheduler's seconds on Qt timers, the playback controller, the libmpv player); beside it,
// in the same run and interleaved with it, what a cron user gets from a new
// `mpv --no-config --no-video FILE` spawned at the second, and a libmpv player opened paused
// 0.3 s early and unpaused at the second (a way toward the sound server's own latency).
//
// Then cues while something plays (a task back to back after another, one interrupting music,
// the music's resume), beside a warm libmpv player told at each moment.
//
// usage: tavolet-bench-timetable WORKDIR [starts-per-format] [items-per-playlist] [cues]
// Needs a sound server with the null sink "nullsink" (tests/harness/run-with --services pulse).
#include "clock.h"
#include "cwmpplayer4.h"
#include "holidaytable.h"
#include "mediafixtures.h"
#include "monitorrecorder.h"
#include "playbackcontroller.h"
#include "playbackfakes.h"
#include "playbackportadapter.h"
#include "playerpair.h"
#include "playerwarmup.h"
#include "playlist.h"
#include "poweroffrequester.h"
#include "qttimerfacility.h"
#include "scheduler.h"
#include "schedulerformstate.h"
#include "schedulertimers.h"
#include "taskrecord.h"
#include "wallclockrig.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QTimer>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

extern char** environ;

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int kRate = 48000;
constexpr int kFrameBytes = 4;           // s16 stereo
constexpr double kToneSecs = 0.4;        // one start's sound
constexpr double kItemSecs = 0.5;        // one playlist item
constexpr int kEarlyOpenMs = 300;        // the paused-open player's head start
constexpr int kSlotSecs = 3;             // ours, cron mpv, paused-open: one second each
constexpr int kPlaylistOccasionSecs = 2; // beyond the playlist's own length
// A cue slot: a task playing a counter until +2, a task back to back after it at +2, music
// from +3 interrupted at +4 by a task that ends at +5, when the music resumes; until +6.
// Each slot of ours is followed by one of a warm libmpv player told at each moment.
constexpr int kCueSlotSecs = 6;

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

bool run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool makeTone(const QString& path, double secs, int hertz)
{
    return run(u"sox"_s,
               {u"-n"_s, u"-r"_s, u"48000"_s, u"-c"_s, u"2"_s, path, u"synth"_s,
                QString::number(secs), u"sine"_s, QString::number(hertz), u"vol"_s, u"0.5"_s});
}

// The whole output of the null sink's monitor from the moment it was attached, in wall time.
// The recorder is attached while the sink is suspended: it then paces the sink in real time,
// so that what reaches the sink is recorded within a few milliseconds.
class MonitorTape
{
public:
    bool start()
    {
        QObject::connect(&m_parec, &QProcess::readyReadStandardOutput, [this] {
            m_data += m_parec.readAllStandardOutput();
            // Where the tape begins in wall time: the arrival of what came so far, less its
            // length; the least delayed of the first reads is the best estimate.
            const qint64 begins = nowMs() - frames() * 1000 / kRate;
            if (m_reads++ < 200)
                m_startMs = std::min(m_startMs, begins);
        });
        if (!startPacedMonitorRecorder(m_parec))
            return false;
        m_startMs = std::numeric_limits<qint64>::max();
        const QDeadlineTimer first(5000);
        while (m_reads < 20 && !first.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return m_reads > 0;
    }
    void stop()
    {
        m_data += m_parec.readAllStandardOutput();
        m_parec.terminate();
        m_parec.waitForFinished(5000);
        m_data += m_parec.readAllStandardOutput();
    }
    double recordedUntilSecs() const
    {
        return (static_cast<double>(m_startMs) + frames() * 1000.0 / kRate) / 1000.0;
    }

    // The sound and silence of the 1 ms blocks in [fromSecs, toSecs) (wall seconds).
    struct Block
    {
        double at;
        bool loud;
    };
    std::vector<Block> blocks(double fromSecs, double toSecs) const
    {
        std::vector<Block> out;
        const qint64 first = std::max<qint64>(0, frameAt(fromSecs));
        const qint64 last = std::min<qint64>(frames(), frameAt(toSecs));
        for (qint64 f = first; f + 48 <= last; f += 48) {
            int loud = 0;
            for (qint64 i = f; i < f + 48; ++i)
                loud += std::abs(sample(i)) > 1000 ? 1 : 0;
            out.push_back({secsAt(f), loud > 4});
        }
        return out;
    }
    // The first sound in the window, in wall seconds; NAN for none.
    double onset(double fromSecs, double toSecs) const
    {
        for (const Block& b : blocks(fromSecs, toSecs))
            if (b.loud)
                return b.at;
        return NAN;
    }
    // What a frame carries: 1 a counter file (left 3000 + its millisecond, right the
    // negative), 2 a tone (both channels alike), 0 anything else.
    int kindAt(qint64 frame) const
    {
        const int l = sample(frame);
        const int r = sample(frame, 1);
        if (l >= 3000 && std::abs(l + r) <= 4)
            return 1;
        return std::abs(l) > 1000 && l == r ? 2 : 0;
    }
    // The first millisecond in the window most of whose frames are of `kind`; NAN for none.
    double kindOnset(double fromSecs, double toSecs, int kind) const
    {
        const qint64 first = std::max<qint64>(0, frameAt(fromSecs));
        const qint64 last = std::min<qint64>(frames(), frameAt(toSecs));
        for (qint64 f = first; f + 48 <= last; ++f) {
            int of = 0;
            for (qint64 i = f; i < f + 48; ++i)
                of += kindAt(i) == kind ? 1 : 0;
            if (of > 40)
                return secsAt(f);
        }
        return NAN;
    }

private:
    qint64 frames() const { return m_data.size() / kFrameBytes; }
    qint64 frameAt(double secs) const
    {
        return static_cast<qint64>(std::floor((secs * 1000.0 - m_startMs) * kRate / 1000.0));
    }
    double secsAt(qint64 frame) const
    {
        return (static_cast<double>(m_startMs) + frame * 1000.0 / kRate) / 1000.0;
    }
    int sample(qint64 frame, int channel = 0) const
    {
        std::int16_t s = 0;
        std::memcpy(&s, m_data.constData() + frame * kFrameBytes + channel * 2, sizeof s);
        return s;
    }

    QProcess m_parec;
    QByteArray m_data;
    qint64 m_startMs = 0;
    int m_reads = 0;
};

// Runs fn when the wall clock reaches atMs: a precise timer to just before, then a short spin.
void at(qint64 atMs, std::function<void()> fn)
{
    const qint64 wait = std::max<qint64>(0, atMs - nowMs() - 3);
    QTimer::singleShot(std::chrono::milliseconds(wait), Qt::PreciseTimer,
                       [atMs, fn = std::move(fn)] {
                           while (nowMs() < atMs) {
                           }
                           fn();
                       });
}

// What a cron job does: a new process, its output thrown away, reaped when it is done.
class Spawner
{
public:
    ~Spawner()
    {
        for (pid_t pid : m_pids)
            waitpid(pid, nullptr, 0);
    }
    void spawn(const QStringList& args)
    {
        std::vector<QByteArray> bytes;
        for (const QString& a : args)
            bytes.push_back(a.toLocal8Bit());
        std::vector<char*> argv;
        for (QByteArray& b : bytes)
            argv.push_back(b.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0)
            m_pids.push_back(pid);
        posix_spawn_file_actions_destroy(&actions);
    }

private:
    std::vector<pid_t> m_pids;
};

QStringList cronMpv(const QStringList& files)
{
    return QStringList{u"mpv"_s, u"--no-config"_s, u"--no-video"_s} + files;
}

// Milliseconds of silence at the head of a file as ffmpeg's decoders (libmpv's) give it: part
// of every onset measured for that file, whoever plays it.
double leadingSilenceMs(const QString& path)
{
    QProcess p;
    p.start(u"ffmpeg"_s, {u"-v"_s, u"error"_s, u"-i"_s, path, u"-f"_s, u"s16le"_s, u"-ac"_s, u"2"_s,
                          u"-ar"_s, u"48000"_s, u"-"_s});
    if (!p.waitForFinished(30000))
        return NAN;
    const QByteArray raw = p.readAllStandardOutput();
    for (qsizetype f = 0; f * kFrameBytes + 2 <= raw.size(); ++f) {
        std::int16_t s = 0;
        std::memcpy(&s, raw.constData() + f * kFrameBytes, sizeof s);
        if (std::abs(s) > 1000)
            return double(f) * 1000.0 / kRate;
    }
    return NAN;
}

struct Figures
{
    std::vector<double> ms;
    int missing = 0;

    double percentile(double p) const
    {
        if (ms.empty())
            return NAN;
        std::vector<double> v = ms;
        std::sort(v.begin(), v.end());
        if (p == 50.0)
            return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
        // Nearest rank: of 30 values p99 is the largest.
        const auto rank = static_cast<std::size_t>(std::ceil(p / 100.0 * double(v.size())));
        return v[std::clamp<std::size_t>(rank, 1, v.size()) - 1];
    }
    double median() const { return percentile(50.0); }
    double p99() const { return percentile(99.0); }
    double min() const { return ms.empty() ? NAN : *std::min_element(ms.begin(), ms.end()); }
    double max() const { return ms.empty() ? NAN : *std::max_element(ms.begin(), ms.end()); }
};

void printRow(const char* what, const Figures& f, const char* target = "")
{
    std::printf("  %-40s %8.1f %8.1f %8.1f %8.1f %5zu %5d  %s\n", what, f.median(), f.p99(),
                f.min(), f.max(), f.ms.size(), f.missing, target);
}

void printRatio(const char* what, const Figures& reference, const Figures& ours)
{
    std::printf("  %-40s %7.1fx %7.1fx\n", what, reference.median() / ours.median(),
                reference.p99() / ours.p99());
}

void printHeader(const char* title)
{
    std::printf("%s\n  %-40s %8s %8s %8s %8s %5s %5s  %s\n", title, "", "median", "p99", "min",
                "max", "n", "miss", "target");
}

// Silences between the sounds of a playlist that starts near fromSecs: the end of each
// item's sound to the next one's first sound, for the first `gaps` gaps. Silences shorter
// than 3 ms (a sine's zero crossings in a block) do not count as gaps; sounds are counted in
// items of their length.
Figures gapsOf(const MonitorTape& tape, double fromSecs, double toSecs, int gaps, int* bursts)
{
    Figures f;
    const std::vector<MonitorTape::Block> b = tape.blocks(fromSecs, toSecs);
    std::vector<std::pair<double, double>> sounds; // first and last loud block
    for (std::size_t i = 0; i < b.size(); ++i) {
        if (!b[i].loud)
            continue;
        if (!sounds.empty() && b[i].at - sounds.back().second < 0.0035)
            sounds.back().second = b[i].at;
        else
            sounds.push_back({b[i].at, b[i].at});
    }
    // A player that joins items without any silence (mpv's gapless audio) makes one sound of
    // several items: each item boundary inside it is a gap of 0 ms.
    *bursts = 0;
    for (std::size_t i = 0; i < sounds.size(); ++i) {
        const double length = sounds[i].second + 0.001 - sounds[i].first;
        const int joined = std::max(1, static_cast<int>(std::lround(length / kItemSecs)));
        *bursts += joined;
        for (int j = 1; j < joined && int(f.ms.size()) < gaps; ++j)
            f.ms.push_back(0.0);
        if (i + 1 < sounds.size() && int(f.ms.size()) < gaps)
            f.ms.push_back((sounds[i + 1].first - sounds[i].second - 0.001) * 1000.0);
    }
    f.missing = gaps - static_cast<int>(f.ms.size());
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: %s WORKDIR [starts-per-format] [items-per-playlist]\n",
                     argv[0]);
        return 2;
    }
    const QDir work(args.at(1));
    const int starts = args.size() > 2 ? std::max(1, args.at(2).toInt()) : 30;
    const int items = args.size() > 3 ? std::max(2, args.at(3).toInt()) : 31;
    const int cues = args.size() > 4 ? std::max(1, args.at(4).toInt()) : starts;
    if (!work.mkpath(u"."_s))
        return 1;
    const QString dataDir = work.filePath(u"data"_s);
    QDir().mkpath(dataDir);

    const QStringList formats{u"wav"_s, u"mp3"_s};
    for (const QString& fmt : formats) {
        if (!makeTone(work.filePath(u"start."_s + fmt), kToneSecs, 440) ||
            !makeTone(work.filePath(u"a."_s + fmt), kItemSecs, 440) ||
            !makeTone(work.filePath(u"b."_s + fmt), kItemSecs, 660)) {
            std::fprintf(stderr, "sox could not make the tones\n");
            return 1;
        }
    }

    const QString counterShort = work.filePath(u"前.wav"_s);
    const QString counterLong = work.filePath(u"乐.wav"_s);
    const QString cueTone = work.filePath(u"cue.wav"_s);
    if (!MediaFixtures::makeCounter(counterShort, 3.0) ||
        !MediaFixtures::makeCounter(counterLong, 20.0) || !makeTone(cueTone, kToneSecs, 880)) {
        std::fprintf(stderr, "could not make the cue files\n");
        return 1;
    }

    PlayerWarmUp warmUp;
    warmUp.start();
    const QDeadlineTimer warmed(10000);
    while (!warmUp.isFinished() && !warmed.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);

    MonitorTape tape;
    if (!tape.start()) {
        std::fprintf(stderr, "no sound server with the null sink\n");
        return 1;
    }

    // The timeline, in wall seconds from s0: slot k (format k % 2) holds our occasion at
    // +0 (ending at +1), the cron mpv at +1 and the paused-open player at +2; then each
    // format's playlist as an occasion of ours, then the same files as one mpv's playlist.
    const qint64 s0 = nowMs() / 1000 + 3;
    const int slotCount = 2 * starts;
    const qint64 g0 = s0 + qint64(slotCount) * kSlotSecs + 1;
    const int listSecs = int(std::ceil(items * kItemSecs)) + kPlaylistOccasionSecs;
    auto clockText = [](qint64 secs) {
        return QDateTime::fromSecsSinceEpoch(secs).toString(u"HH:mm:ss"_s);
    };
    QList<TaskRecord> rows;
    for (int k = 0; k < slotCount; ++k) {
        const qint64 s = s0 + qint64(k) * kSlotSecs;
        const QString name = u"起始%1"_s.arg(k);
        if (!WritePlaylist(dataDir, name, {work.filePath(u"start."_s + formats[k % 2])}))
            return 1;
        rows.append(
            {name, clockText(s), clockText(s + 1), u"65535"_s, u"每天"_s, u"顺序播放"_s, {}});
    }
    QStringList lists[2];
    for (int f = 0; f < 2; ++f) {
        for (int i = 0; i < items; ++i)
            lists[f] << work.filePath((i % 2 ? u"b."_s : u"a."_s) + formats[f]);
        const QString name = u"连播"_s + formats[f];
        if (!WritePlaylist(dataDir, name, lists[f]))
            return 1;
        const qint64 s = g0 + qint64(f) * listSecs;
        rows.append({name,
                     clockText(s),
                     clockText(s + listSecs - 1),
                     u"65535"_s,
                     u"每天"_s,
                     u"顺序播放"_s,
                     {}});
    }
    const qint64 c0 = g0 + 4 * qint64(listSecs) + 1;
    for (int k = 0; k < cues; ++k) {
        const qint64 t = c0 + qint64(k) * 2 * kCueSlotSecs;
        const struct
        {
            QString name;
            QString file;
            int from, to;
            QString mode;
        } cueTasks[] = {{u"底%1"_s.arg(k), counterShort, 0, 2, u"顺序播放"_s},
                        {u"接%1"_s.arg(k), cueTone, 2, 3, u"顺序播放"_s},
                        {u"乐%1"_s.arg(k), counterLong, 3, 6, u"循环播放"_s},
                        {u"插%1"_s.arg(k), cueTone, 4, 5, u"顺序播放"_s}};
        for (const auto& c : cueTasks) {
            if (!WritePlaylist(dataDir, c.name, {c.file}))
                return 1;
            rows.append({c.name,
                         clockText(t + c.from),
                         clockText(t + c.to),
                         u"65535"_s,
                         u"每天"_s,
                         c.mode,
                         {}});
        }
    }
    const qint64 end = c0 + qint64(cues) * 2 * kCueSlotSecs;
    TaskTable tasks;
    tasks.assign(rows);

    WallClockRig::Surroundings around;
    CWMPPlayer4 player({PlayerBackend::SoundServer});
    PlayerPair pair(player, [] {
        return std::make_unique<CWMPPlayer4>(PlayerOptions{PlayerBackend::SoundServer});
    });
    CWMPPlayer4 early({PlayerBackend::SoundServer});
    CWMPPlayer4 warm({PlayerBackend::SoundServer});
    if (!player.isValid() || !early.isValid() || !warm.isValid()) {
        std::fprintf(stderr, "no player\n");
        return 1;
    }
    early.setAutoStart(false);
    PlaybackController controller(pair, around.timers, dataDir);
    PlaybackPortAdapter port(controller, pair);
    Scheduler scheduler(around.timers, tasks, around.holidays, around.form, port, around.power);
    Spawner spawner;

    for (int k = 0; k < slotCount; ++k) {
        const qint64 s = s0 + qint64(k) * kSlotSecs;
        const QString file = work.filePath(u"start."_s + formats[k % 2]);
        at((s + 1) * 1000, [&spawner, file] { spawner.spawn(cronMpv({file})); });
        at((s + 2) * 1000 - kEarlyOpenMs, [&early, file] { early.open(file, 0.0); });
        at((s + 2) * 1000, [&early] { early.setPaused(false); });
        at((s + 2) * 1000 + 800, [&early] { early.close(); });
    }
    for (int f = 0; f < 2; ++f)
        at((g0 + qint64(2 + f) * listSecs) * 1000,
           [&spawner, list = lists[f]] { spawner.spawn(cronMpv(list)); });
    // The warm player told at each moment of a cue slot what the program is told then.
    double warmKept = 0.0;
    for (int k = 0; k < cues; ++k) {
        const qint64 t = (c0 + qint64(k) * 2 * kCueSlotSecs + kCueSlotSecs) * 1000;
        at(t, [&warm, counterShort] { warm.open(counterShort, 0.0); });
        at(t + 2000, [&warm, cueTone] { warm.open(cueTone, 0.0); });
        at(t + 3000, [&warm, counterLong] { warm.open(counterLong, 0.0); });
        at(t + 4000, [&warm, &warmKept, cueTone] {
            warmKept = warm.heardPosition();
            warm.open(cueTone, 0.0);
        });
        at(t + 5000, [&warm, &warmKept, counterLong] { warm.open(counterLong, warmKept); });
        at(t + 5900, [&warm] { warm.close(); });
    }

    std::printf("timeline: %d starts per format from %s, playlists of %d items from %s, "
                "until %s\n",
                starts, qPrintable(clockText(s0)), items, qPrintable(clockText(g0)),
                qPrintable(clockText(end)));
    std::fflush(stdout);
    scheduler.start();
    QTimer poll;
    QEventLoop loop;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (tape.recordedUntilSecs() >= double(end) + 0.5)
            loop.quit();
    });
    poll.start(100);
    QTimer::singleShot(std::chrono::seconds(end - nowMs() / 1000 + 20), &loop, &QEventLoop::quit);
    loop.exec();
    tape.stop();

    // Onsets: each sound is looked for from a little before its second to the next event.
    Figures ours[2], cron[2], paused[2];
    // The paused player's window starts where it was opened, so that a sound it let out
    // before it was unpaused shows.
    auto collect = [&](Figures& f, double second, double before = 0.2) {
        const double o = tape.onset(second - before, second + 0.95);
        if (std::isnan(o))
            ++f.missing;
        else
            f.ms.push_back((o - second) * 1000.0);
    };
    for (int k = 0; k < slotCount; ++k) {
        const double s = double(s0 + qint64(k) * kSlotSecs);
        collect(ours[k % 2], s);
        collect(cron[k % 2], s + 1);
        collect(paused[k % 2], s + 2, kEarlyOpenMs / 1000.0);
    }

    std::printf("\n");
    // Times are those at which the sound server mixed the sound (its monitor's blocks of
    // about 10 ms), so a figure can be a few ms below zero.
    printHeader("start second -> first sound at the sink (ms; resolution about 10 ms)");
    for (int f = 0; f < 2; ++f) {
        const QByteArray up = formats[f].toUpper().toLatin1();
        const QByteArray a = "Tavolet scheduler, " + up;
        const QByteArray b = "cron: mpv spawned at the second, " + up;
        const QByteArray c = "libmpv opened paused, unpaused, " + up;
        printRow(a.constData(), ours[f], "median <= 50, p99 <= 100");
        printRow(b.constData(), cron[f]);
        printRow(c.constData(), paused[f], "median < 20 (stretch)");
        const QByteArray r = "ratio cron / Tavolet, " + up;
        printRatio(r.constData(), cron[f], ours[f]);
        std::printf("  %-40s %8.1f\n", "  of each: silence at the file's head",
                    leadingSilenceMs(work.filePath(u"start."_s + formats[f])));
    }

    // Cues while something plays: the tone after the counter (back to back, interrupting),
    // the counter after the tone's end (resume).
    Figures cueOurs[3], cueWarm[3];
    const struct
    {
        int at;
        int kind;
    } cueMoments[3] = {{2, 2}, {4, 2}, {5, 1}};
    for (int k = 0; k < cues; ++k) {
        for (int w = 0; w < 2; ++w) {
            const double t = double(c0 + qint64(k) * 2 * kCueSlotSecs + w * kCueSlotSecs);
            for (int m = 0; m < 3; ++m) {
                const double second = t + cueMoments[m].at;
                const double o = tape.kindOnset(second - 0.3, second + 0.45, cueMoments[m].kind);
                Figures& f = w == 0 ? cueOurs[m] : cueWarm[m];
                if (std::isnan(o))
                    ++f.missing;
                else
                    f.ms.push_back((o - second) * 1000.0);
            }
        }
    }
    std::printf("\n");
    printHeader("cue while something plays -> its first sound at the sink (ms), WAV");
    const char* cueNames[3] = {"back to back after another task", "interrupting music",
                               "resume after the interruption"};
    for (int m = 0; m < 3; ++m) {
        const QByteArray a = QByteArray("Tavolet, ") + cueNames[m];
        const QByteArray b = QByteArray("warm libmpv told at the second, ") + cueNames[m];
        printRow(a.constData(), cueOurs[m], "p99 <= 20");
        printRow(b.constData(), cueWarm[m]);
    }

    std::printf("\n");
    printHeader("end of item -> next item's sound, sequential playlist (ms)");
    int failed = 0;
    for (int f = 0; f < 2; ++f) {
        const QByteArray up = formats[f].toUpper().toLatin1();
        int burstsOurs = 0;
        int burstsCron = 0;
        const double s = double(g0 + qint64(f) * listSecs);
        const double c = double(g0 + qint64(2 + f) * listSecs);
        const Figures gOurs = gapsOf(tape, s - 0.2, s + listSecs - 0.5, items - 1, &burstsOurs);
        const Figures gCron = gapsOf(tape, c - 0.2, c + listSecs - 0.1, items - 1, &burstsCron);
        const QByteArray a = "Tavolet playlist, " + up;
        const QByteArray b = "mpv FILE1 FILE2 ... (one process), " + up;
        printRow(a.constData(), gOurs, "median <= 50, p99 <= 100");
        printRow(b.constData(), gCron);
        // A sequential playlist plays each line once: more sounds than lines is a replay.
        std::printf("  %-40s %d of %d lines (Tavolet), %d (mpv)\n", "sounds heard", burstsOurs,
                    items, burstsCron);
        failed |= burstsOurs != items;
    }
    for (int f = 0; f < 2; ++f)
        failed |= int(ours[f].ms.size()) != starts;
    for (const Figures& f : cueOurs)
        failed |= int(f.ms.size()) != cues;
    return failed ? 1 : 0;
}
