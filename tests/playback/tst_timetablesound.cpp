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
#include "playrecord.h"
#include "poweroffrequester.h"
#include "qttimerfacility.h"
#include "recordingplayer.h"
#include "recordingport.h"
#include "scheduler.h"
#include "schedulerformstate.h"
#include "schedulertimers.h"
#include "taskrecord.h"
#include "wallclockrig.h"

#include <QDateTime>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// The monitor hands out blocks of about 10 ms and the recording is placed in wall time from
// its first reads: a sound in its second may show a few milliseconds before it.
constexpr double kSlack = 0.02;

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

} // namespace

// The whole chain on the wall clock: the timetable, the scheduler's seconds, the playback
// controller and the real player, heard at the null sink's monitor. Times at the monitor
// are wall times: the recorder is attached while the sink is suspended, so that what
// reaches the sink is recorded within a few milliseconds.
class TestTimetableSound final : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    MonitorRecorder m_recorder;
    qint64 m_recordStartMs = 0;

    QByteArray slice(double fromSecs, double toSecs)
    {
        const QByteArray& raw = m_recorder.collect();
        const auto frame = [&](double secs) {
            return qBound<qsizetype>(0, qsizetype((secs * 1000 - m_recordStartMs) * 48),
                                     raw.size() / 4);
        };
        return raw.mid(frame(fromSecs) * 4, (frame(toSecs) - frame(fromSecs)) * 4);
    }
    // The first moment at or after fromSecs with sound, in seconds since 1970; -1 for none.
    double onset(double fromSecs, double toSecs, bool loud = true)
    {
        const QByteArray part = slice(fromSecs, toSecs);
        for (qsizetype i = 0; i < part.size() / 4; i += 48) {
            const bool on = MonitorRecorder::loudFrames(part.mid(i * 4, 48 * 4)) > 4;
            if (on == loud)
                return fromSecs + double(i) / 48000.0;
        }
        return -1;
    }
    // The position (ms) a counter file (MediaFixtures::makeCounter) was at in the last counter
    // frame before `at` (backwards) or the first one from `at` on, within a second; -1: none.
    int counterAt(double at, bool backwards)
    {
        const QByteArray raw = backwards ? slice(at - 1, at) : slice(at, at + 1);
        const qsizetype frames = raw.size() / 4;
        for (qsizetype i = 0; i < frames; ++i) {
            const qsizetype f = backwards ? frames - 1 - i : i;
            std::int16_t lr[2] = {0, 0};
            std::memcpy(lr, raw.constData() + f * 4, 4);
            if (lr[0] >= 3000 && lr[0] < 30000 && std::abs(lr[0] + lr[1]) <= 4)
                return lr[0] - 3000;
        }
        return -1;
    }
    double hertz(double fromSecs, double toSecs)
    {
        return MonitorRecorder::frequency(slice(fromSecs, toSecs));
    }
    void waitRecorded(double untilSecs)
    {
        QTRY_VERIFY_WITH_TIMEOUT(m_recordStartMs + m_recorder.collect().size() / 4 / 48 >=
                                     qint64(untilSecs * 1000),
                                 qint64(untilSecs * 1000) - nowMs() + 10000);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY2(!qEnvironmentVariableIsEmpty("PULSE_SERVER"), "needs the test sound server");
        QVERIFY(MediaFixtures::makeTone(m_dir.filePath(u"a.wav"_s), 1.0, 440));
        QVERIFY(MediaFixtures::makeTone(m_dir.filePath(u"b.mp3"_s), 1.0, 660));
        QVERIFY(MediaFixtures::makeTone(m_dir.filePath(u"bell.wav"_s), 1.0, 880));
        // A sweep: its pitch tells how far into the file the player is (200 Hz + 100 Hz/s).
        QVERIFY(MediaFixtures::run(u"sox"_s, {u"-n"_s, u"-r"_s, u"48000"_s, u"-c"_s, u"2"_s,
                                              m_dir.filePath(u"sweep.wav"_s), u"synth"_s, u"30"_s,
                                              u"sine"_s, u"200:3200"_s, u"vol"_s, u"0.5"_s}));
        QVERIFY(m_recorder.startPaced());
        m_recordStartMs = nowMs();
    }

    void occasionsAreHeardInTheirSeconds()
    {
        PlayerWarmUp warmUp;
        warmUp.start();
        QTRY_VERIFY_WITH_TIMEOUT(warmUp.isFinished(), 10000);

        const QString dir = m_dir.path();
        QVERIFY(WritePlaylist(dir, u"两首"_s,
                              {m_dir.filePath(u"a.wav"_s), m_dir.filePath(u"b.mp3"_s)}));
        QVERIFY(WritePlaylist(dir, u"音乐"_s, {m_dir.filePath(u"sweep.wav"_s)}));
        QVERIFY(WritePlaylist(dir, u"通知"_s, {m_dir.filePath(u"bell.wav"_s)}));
        const qint64 s = nowMs() / 1000 + 3;
        auto at = [](qint64 secs) {
            return QDateTime::fromSecsSinceEpoch(secs).toString(u"HH:mm:ss"_s);
        };
        TaskTable tasks;
        tasks.assign({
            {u"两首"_s, at(s), at(s + 5), u"65535"_s, u"每天"_s, u"顺序播放"_s, {}},
            {u"音乐"_s, at(s + 6), at(s + 14), u"65535"_s, u"每天"_s, u"顺序播放"_s, {}},
            {u"通知"_s, at(s + 9), at(s + 11), u"65535"_s, u"每天"_s, u"顺序播放"_s, {}},
        });
        WallClockRig::Surroundings around;
        CWMPPlayer4 player({PlayerBackend::SoundServer});
        PlaybackController controller(player, around.timers, dir);
        PlaybackPortAdapter port(controller, player);
        Scheduler scheduler(around.timers, tasks, around.holidays, around.form, port, around.power);
        scheduler.start();
        waitRecorded(s + 14.5);

        // Two items of one second in sequence: the first in its start second, the next at
        // the end of the one before, and nothing after the pass.
        const double first = onset(s - 0.5, s + 1);
        qInfo("first sound %+.0f ms from its second", (first - s) * 1000);
        QVERIFY2(first >= s - kSlack && first < s + 0.1, qPrintable(QString::number(first - s)));
        const double gapFrom = onset(first + 0.5, first + 1.5, false);
        const double gapTo = onset(gapFrom, gapFrom + 1);
        qInfo("gap between the items %.0f ms", (gapTo - gapFrom) * 1000);
        QVERIFY2(gapFrom > 0 && gapTo > 0 && gapTo - gapFrom < 0.1,
                 qPrintable(QString::number(gapTo - gapFrom)));
        QVERIFY(std::abs(hertz(first + 0.2, first + 0.8) - 440) < 15);
        QVERIFY(std::abs(hertz(gapTo + 0.2, gapTo + 0.8) - 660) < 15);
        QCOMPARE(onset(gapTo + 1.1, s + 5.9), -1.0);

        // Music, an announcement over it, and the music going on where it was cut.
        const double music = onset(s + 5.5, s + 7);
        QVERIFY2(music >= s + 6 - kSlack && music < s + 6.1,
                 qPrintable(QString::number(music - s)));
        const double bell = hertz(s + 9.2, s + 9.8);
        QVERIFY2(std::abs(bell - 880) < 15, qPrintable(QString::number(bell)));
        // The bell is one second, the announcement two: silence until its end.
        QCOMPARE(onset(s + 10.2, s + 10.95), -1.0);
        const double resumed = onset(s + 10.5, s + 11.5);
        QVERIFY2(resumed >= s + 11 - kSlack && resumed < s + 11.1,
                 qPrintable(QString::number(resumed - s)));
        // Cut 3 s into the sweep (500 Hz), resumed there: 0.2-0.5 s later it is near 530 Hz,
        // where a fresh start would be near 230 Hz.
        const double pitch = hertz(resumed + 0.2, resumed + 0.5);
        qInfo("resumed at %.0f Hz", pitch);
        QVERIFY2(pitch > 480 && pitch < 600, qPrintable(QString::number(pitch)));
        QCOMPARE(onset(s + 14.1, s + 14.5), -1.0);
    }

    // What a frame of the recording carries: 0 silence, 1 a counter file, 2 a tone (both
    // channels alike), -1 anything else (two sounds mixed).
    int frameKind(const QByteArray& raw, qsizetype f) const
    {
        std::int16_t lr[2] = {0, 0};
        std::memcpy(lr, raw.constData() + f * 4, 4);
        if (lr[0] == 0 && lr[1] == 0)
            return 0;
        if (lr[0] >= 3000 && std::abs(lr[0] + lr[1]) <= 4)
            return 1;
        if (std::abs(lr[0]) > 1000 && lr[0] == lr[1])
            return 2;
        return std::abs(lr[0]) < 1000 && std::abs(lr[1]) < 1000 ? 0 : -1;
    }
    // The first moment in [fromSecs, toSecs) at which `kind` is heard for a millisecond
    // (most of its frames), in seconds since 1970; -1 for none.
    double kindOnset(double fromSecs, double toSecs, int kind)
    {
        const QByteArray raw = slice(fromSecs, toSecs);
        for (qsizetype f = 0; f + 48 <= raw.size() / 4; ++f) {
            int of = 0;
            for (qsizetype i = f; i < f + 48; ++i)
                of += frameKind(raw, i) == kind ? 1 : 0;
            if (of > 40)
                return fromSecs + double(f) / 48000.0;
        }
        return -1;
    }
    // The frames in [fromSecs, toSecs) that are of `kind`.
    qsizetype kindFrames(double fromSecs, double toSecs, int kind)
    {
        const QByteArray raw = slice(fromSecs, toSecs);
        qsizetype n = 0;
        for (qsizetype f = 0; f < raw.size() / 4; ++f)
            n += frameKind(raw, f) == kind ? 1 : 0;
        return n;
    }

    // Two items of one sequential task follow each other without a gap and without an
    // overlap, sample by sample, and the last one is heard to its end.
    void itemsFollowWithoutAGap()
    {
        QVERIFY(MediaFixtures::makeCounter(m_dir.filePath(u"一.wav"_s), 1.0));
        QVERIFY(MediaFixtures::makeCounter(m_dir.filePath(u"二.wav"_s), 1.0));
        QVERIFY(WritePlaylist(m_dir.path(), u"分段"_s,
                              {m_dir.filePath(u"一.wav"_s), m_dir.filePath(u"二.wav"_s)}));
        QtTimerFacility timers;
        CWMPPlayer4 player({PlayerBackend::SoundServer});
        PlaybackController controller(player, timers, m_dir.path());
        const double asked = nowMs() / 1000.0;
        controller.playOccasion(1, u"分段"_s, u"顺序播放"_s, 65535);
        waitRecorded(asked + 3);
        // Each frame of the recording as the counter it carries (-1: none, 0 for silence).
        const QByteArray raw = slice(asked, asked + 3);
        QList<int> counters;
        for (qsizetype f = 0; f < raw.size() / 4; ++f) {
            std::int16_t lr[2] = {0, 0};
            std::memcpy(lr, raw.constData() + f * 4, 4);
            counters << (lr[0] == 0 && lr[1] == 0                        ? 0
                         : lr[0] >= 3000 && std::abs(lr[0] + lr[1]) <= 4 ? lr[0] - 2999
                                                                         : -1);
        }
        // The second item begins where the counter goes back to its first millisecond.
        qsizetype secondStart = -1;
        int previous = 0;
        for (qsizetype f = 0; f < counters.size() && secondStart < 0; ++f) {
            if (counters.at(f) == 1 && previous > 1)
                secondStart = f;
            if (counters.at(f) > 0)
                previous = counters.at(f);
        }
        if (secondStart <= 0) {
            // What was heard instead, as runs of silence (0), counters (1) and other sound.
            QString runs;
            qsizetype from = 0;
            const auto kindAt = [&](qsizetype f) {
                return qMin(counters.at(f), 1);
            };
            for (qsizetype f = 1; f <= counters.size(); ++f) {
                if (f < counters.size() && kindAt(f) == kindAt(from))
                    continue;
                runs += QStringLiteral(" %1@%2..%3(first %4)")
                            .arg(kindAt(from))
                            .arg(from)
                            .arg(f)
                            .arg(counters.at(from));
                from = f;
            }
            qInfo("heard:%s", qPrintable(runs));
        }
        QVERIFY(secondStart > 0);
        const qsizetype firstLast = counters.lastIndexOf(1000, secondStart);
        QVERIFY(firstLast > 0);
        const qsizetype between = secondStart - firstLast - 1;
        qInfo("between the items: %lld frames (%.2f ms)", qlonglong(between), between / 48.0);
        // Nothing but the two counters and silence: no overlap, no sound mixed in.
        QCOMPARE(counters.count(-1), 0);
        QVERIFY2(between <= 48 * 5, qPrintable(QString::number(between)));
        // The first item was heard to its last millisecond and the second from its first,
        // with nothing skipped or repeated in either.
        for (qsizetype f = firstLast - 47000; f < counters.size(); ++f) {
            const int step = counters.at(f) - counters.at(f - 1);
            if (f != secondStart && counters.at(f) > 0 && counters.at(f - 1) > 0)
                QVERIFY2(step == 0 || step == 1, qPrintable(QString::number(f)));
        }
        // The last one is played out to its end.
        QVERIFY(counters.lastIndexOf(1000) > secondStart);
    }

    // Music cut by an announcement goes on where the listener stopped hearing it.
    void resumeGoesOnWhereTheListenerStopped()
    {
        QVERIFY(MediaFixtures::makeCounter(m_dir.filePath(u"counter.wav"_s), 20.0));
        QVERIFY(WritePlaylist(m_dir.path(), u"计数"_s, {m_dir.filePath(u"counter.wav"_s)}));
        QVERIFY(WritePlaylist(m_dir.path(), u"插播"_s, {m_dir.filePath(u"bell.wav"_s)}));
        const qint64 s = nowMs() / 1000 + 3;
        const auto at = [](qint64 secs) {
            return QDateTime::fromSecsSinceEpoch(secs).toString(u"HH:mm:ss"_s);
        };
        TaskTable tasks;
        tasks.assign({
            {u"计数"_s, at(s), at(s + 7), u"65535"_s, u"每天"_s, u"循环播放"_s, {}},
            {u"插播"_s, at(s + 3), at(s + 4), u"65535"_s, u"每天"_s, u"顺序播放"_s, {}},
        });
        WallClockRig::Surroundings around;
        CWMPPlayer4 player({PlayerBackend::SoundServer});
        PlaybackController controller(player, around.timers, m_dir.path());
        PlaybackPortAdapter port(controller, player);
        Scheduler scheduler(around.timers, tasks, around.holidays, around.form, port, around.power);
        scheduler.start();
        waitRecorded(s + 5);
        controller.StopPlayback();
        const int before = counterAt(s + 3.05, true);
        const int after = counterAt(s + 3.95, false);
        qInfo("music heard up to %d ms, goes on at %d ms (%+d ms)", before, after, after - before);
        QVERIFY2(before > 2900 && before < 3100, qPrintable(QString::number(before)));
        QVERIFY2(std::abs(after - before) <= 50, qPrintable(QString::number(after - before)));
    }

    // Background music taken up at start-up 17 minutes into its occasion plays the item and
    // the position it would be at: twice through 290 s of tone and 60 s of sweep, then 30 s
    // into the sweep (200 Hz + 50 Hz/s: 1700 Hz there).
    void loopTakenUpAtStartUpJoinsOnTime()
    {
        const QString tone = m_dir.filePath(u"长音.flac"_s);
        const QString sweep = m_dir.filePath(u"扫频.flac"_s);
        QVERIFY(MediaFixtures::makeTone(tone, 290, 440));
        QVERIFY(MediaFixtures::run(u"sox"_s, {u"-n"_s, u"-r"_s, u"48000"_s, u"-c"_s, u"2"_s, sweep,
                                              u"synth"_s, u"60"_s, u"sine"_s, u"200:3200"_s,
                                              u"vol"_s, u"0.5"_s}));
        QVERIFY(WritePlaylist(m_dir.path(), u"背景"_s, {tone, sweep}));
        const qint64 taskStart = nowMs() / 1000 + 1 - 17 * 60;
        auto at = [](qint64 secs) {
            return QDateTime::fromSecsSinceEpoch(secs).toString(u"HH:mm:ss"_s);
        };
        TaskTable tasks;
        tasks.assign({{u"背景"_s,
                       at(taskStart),
                       at(taskStart + 3600),
                       u"65535"_s,
                       u"每天"_s,
                       u"循环播放"_s,
                       {}}});
        WallClockRig::Surroundings around;
        CWMPPlayer4 player({PlayerBackend::SoundServer});
        PlaybackController controller(player, around.timers, m_dir.path());
        PlaybackPortAdapter port(controller, player);
        Scheduler scheduler(around.timers, tasks, around.holidays, around.form, port, around.power);
        const double asked = nowMs() / 1000.0;
        scheduler.start();
        QTRY_VERIFY_WITH_TIMEOUT(!controller.currentItem().isEmpty(), 3000);
        QCOMPARE(controller.currentItem(), sweep);
        waitRecorded(asked + 2.6);
        const double heard = onset(asked, asked + 2);
        // The second the start-up rule ran in, and how far into its occasion that was.
        const qint64 second = qint64(std::floor(heard + kSlack));
        QVERIFY2(heard >= second - kSlack && heard < second + 0.1,
                 qPrintable(QString::number(heard - second)));
        const double into = double(second - taskStart) - 2 * 350 - 290;
        const double expected = 200 + 50 * (into + 0.35 + (heard - second));
        const double pitch = hertz(heard + 0.2, heard + 0.5);
        qInfo("joined %.1f s into the sweep: %.0f Hz, expected %.0f Hz", into, pitch, expected);
        QVERIFY2(std::abs(pitch - expected) < 10, qPrintable(QString::number(pitch)));
        controller.StopPlayback();
    }

    // A task another program saves as its start second begins is heard at once.
    void savedAsItsSecondBeginsIsHeardAtOnce()
    {
        QVERIFY(WritePlaylist(m_dir.path(), u"刚存"_s, {m_dir.filePath(u"bell.wav"_s)}));
        TaskTable tasks;
        WallClockRig::Surroundings around;
        CWMPPlayer4 player({PlayerBackend::SoundServer});
        PlaybackController controller(player, around.timers, m_dir.path());
        PlaybackPortAdapter port(controller, player);
        Scheduler scheduler(around.timers, tasks, around.holidays, around.form, port, around.power);
        qint64 handled = -1;
        scheduler.setSecondListener([&](qint64 s) { handled = s; });
        scheduler.start();
        QTRY_VERIFY_WITH_TIMEOUT(handled > 0, 3000);
        const qint64 s = handled + 1;
        QTRY_VERIFY_WITH_TIMEOUT(handled == s, 3000);
        const auto at = [](qint64 secs) {
            return QDateTime::fromSecsSinceEpoch(secs).toString(u"HH:mm:ss"_s);
        };
        tasks.assign({{u"刚存"_s, at(s), at(s + 5), u"65535"_s, u"每天"_s, u"顺序播放"_s, {}}});
        const double changed = nowMs() / 1000.0;
        scheduler.tasksChanged();
        waitRecorded(s + 1.5);
        const double heard = onset(s - 0.5, s + 1.5);
        qInfo("saved %.0f ms into its second, heard %.0f ms after that", (changed - s) * 1000,
              (heard - changed) * 1000);
        QVERIFY2(heard >= changed - kSlack && heard < changed + 0.1,
                 qPrintable(QString::number(heard - changed)));
        QVERIFY(std::abs(hertz(heard + 0.2, heard + 0.8) - 880) < 15);
        controller.StopPlayback();
    }

    // The program stalls for some 2.5 s: seconds s+1 (music starts) and s+2 (a bell
    // interrupts it) are handled at once at s+3. The record stamps each entry with its
    // second; the music's item, handed over and replaced in that instant, is never heard and
    // never recorded; the bell's is recorded once it is heard, not when it was handed over.
    void recordOfAStallTellsWhatWasHeard()
    {
        QVERIFY(MediaFixtures::makeTone(m_dir.filePath(u"乐曲.wav"_s), 3.0, 440));
        QVERIFY(WritePlaylist(m_dir.path(), u"乐曲"_s, {m_dir.filePath(u"乐曲.wav"_s)}));
        QVERIFY(WritePlaylist(m_dir.path(), u"铃"_s, {m_dir.filePath(u"bell.wav"_s)}));
        const qint64 s = nowMs() / 1000 + 2;
        const auto at = [](qint64 secs) {
            return QDateTime::fromSecsSinceEpoch(secs).toString(u"HH:mm:ss"_s);
        };
        TaskTable tasks;
        tasks.assign({
            {u"乐曲"_s, at(s + 1), at(s + 8), u"65535"_s, u"每天"_s, u"顺序播放"_s, {}},
            {u"铃"_s, at(s + 2), at(s + 6), u"65535"_s, u"每天"_s, u"顺序播放"_s, {}},
        });
        QTemporaryDir recordDir;
        WallClockRig::Surroundings around;
        PlayRecord record(recordDir.path(), [&around] { return around.timers.momentMs(); });
        CWMPPlayer4 player({PlayerBackend::SoundServer});
        RecordingPlayer recording(player, record);
        PlaybackController controller(recording, around.timers, m_dir.path());
        PlaybackPortAdapter adapter(controller, recording);
        RecordingPort port(adapter, record, &recording);
        Scheduler scheduler(around.timers, tasks, around.holidays, around.form, port, around.power);
        const auto lines = [&recordDir, s] {
            QStringList out;
            const QList<PlayRecord::Entry> entries = PlayRecord::read(recordDir.path());
            for (auto it = entries.rbegin(); it != entries.rend(); ++it)
                out << QString::number(QDateTime::fromString(it->time, u"yyyy-MM-dd HH:mm:ss"_s)
                                           .toSecsSinceEpoch() -
                                       s) +
                           u' ' + it->kind + u' ' + it->task +
                           (it->kind == PlayRecord::ItemPlayed ? u' ' + it->detail.section(u'/', -1)
                                                               : QString());
            return out;
        };
        QStringList afterBurst;
        bool handedOver = false;
        scheduler.setSecondListener([&](qint64 handled) {
            if (handled == s) {
                // The stall itself, the fault under test: the thread does nothing for 2.5 s.
                std::this_thread::sleep_until(std::chrono::system_clock::time_point(
                    std::chrono::milliseconds(s * 1000 + 2500)));
            } else if (handled >= s + 2 && !handedOver) {
                handedOver = true;
                afterBurst = lines();
            }
        });
        scheduler.start();
        QTRY_VERIFY_WITH_TIMEOUT(handedOver, 10000);
        const QStringList burst{u"1 开始 乐曲"_s, u"2 开始 铃"_s};
        QCOMPARE(afterBurst, burst);
        QTRY_VERIFY2_WITH_TIMEOUT(lines().size() > 2, "the bell is never recorded as heard", 5000);
        QCOMPARE(lines(), burst + QStringList{u"2 播放 铃 bell.wav"_s});
        waitRecorded(s + 4.5);
        controller.StopPlayback();
        // Nothing during the stall, the bell after it, and nothing of the music before the
        // bell's end.
        QCOMPARE(onset(s + 0.5, s + 2.9), -1.0);
        const double bell = onset(s + 2.9, s + 4);
        qInfo("bell heard %.0f ms after the burst began", (bell - s - 3) * 1000);
        QVERIFY2(bell > 0 && bell < s + 3.3, qPrintable(QString::number(bell - s)));
        const double pitch = hertz(bell + 0.1, bell + 0.8);
        QVERIFY2(std::abs(pitch - 880) < 15, qPrintable(QString::number(pitch)));
    }

    // A line whose open never returns (a FIFO nobody writes) is given up after the bound all
    // lines have, and the next line is heard at once.
    void hangingLineIsGivenUpWithinTheBound()
    {
        const QString fifo = m_dir.filePath(u"没人写.wav"_s);
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QVERIFY(WritePlaylist(m_dir.path(), u"管道"_s, {fifo, m_dir.filePath(u"bell.wav"_s)}));
        QtTimerFacility timers;
        PlayerOptions options{PlayerBackend::SoundServer};
        options.networkTimeoutSecs = 2.0;
        CWMPPlayer4 player(options);
        PlaybackController controller(player, timers, m_dir.path());
        const double asked = nowMs() / 1000.0;
        controller.playOccasion(1, u"管道"_s, u"顺序播放"_s, 65535);
        waitRecorded(asked + 3.5);
        const double heard = onset(asked, asked + 3.5);
        qInfo("next line heard %.0f ms after the bound", (heard - asked - 2.0) * 1000);
        QVERIFY2(heard >= asked + 2.0 - kSlack && heard < asked + 2.15,
                 qPrintable(QString::number(heard - asked)));
        QVERIFY(std::abs(hertz(heard + 0.2, heard + 0.8) - 880) < 15);
        // The probe still waiting in the FIFO's open is let go.
        const int writer = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close(writer);
    }

    // A line whose reads hang after its first bytes (a share that stops answering in the
    // middle of a file, a FIFO whose writer stalls): its writer gives a WAV header and some
    // sound, then nothing, and keeps the FIFO open. What came is heard; the line is given up
    // once nothing more has come for the bound all lines have, and the next line follows.
    void lineStallingMidFileIsGivenUpWithinTheBound_data()
    {
        QTest::addColumn<double>("soundSecs");
        QTest::newRow("header and some sound") << 2.0;
        QTest::newRow("header only") << 0.0;
    }
    void lineStallingMidFileIsGivenUpWithinTheBound()
    {
        QFETCH(double, soundSecs);
        const QString fifo = m_dir.filePath(u"停住.wav"_s);
        QFile::remove(fifo);
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        // Opened for reading and writing, the FIFO takes the data at once and never ends
        // while this end stays open: the player reads what was written, then waits.
        const int writer = ::open(QFile::encodeName(fifo).constData(), O_RDWR | O_NONBLOCK);
        QVERIFY(writer >= 0);
        QVERIFY(::fcntl(writer, F_SETPIPE_SZ, 1024 * 1024) >= 1024 * 1024);
        const auto u32 = [](quint32 v) {
            return QByteArray(reinterpret_cast<const char*>(&v), 4);
        };
        const auto u16 = [](quint16 v) {
            return QByteArray(reinterpret_cast<const char*>(&v), 2);
        };
        const quint32 claimed = 48000 * 4 * 10; // the header promises ten seconds
        QByteArray data = "RIFF" + u32(36 + claimed) + "WAVEfmt " + u32(16) + u16(1) + u16(2) +
                          u32(48000) + u32(48000 * 4) + u16(4) + u16(16) + "data" + u32(claimed);
        const int frames = int(soundSecs * 48000);
        for (int f = 0; f < frames; ++f) {
            const qint16 v = qint16(16000 * std::sin(2 * M_PI * 440 * f / 48000.0));
            data += QByteArray(reinterpret_cast<const char*>(&v), 2).repeated(2);
        }
        QCOMPARE(::write(writer, data.constData(), size_t(data.size())), ssize_t(data.size()));
        QVERIFY(WritePlaylist(m_dir.path(), u"停住"_s, {fifo, m_dir.filePath(u"bell.wav"_s)}));
        QtTimerFacility timers;
        PlayerOptions options{PlayerBackend::SoundServer};
        options.networkTimeoutSecs = 2.0;
        CWMPPlayer4 player(options);
        PlaybackController controller(player, timers, m_dir.path());
        const double asked = nowMs() / 1000.0;
        controller.playOccasion(1, u"停住"_s, u"顺序播放"_s, 65535);
        waitRecorded(asked + 3.5 + soundSecs);
        controller.StopPlayback();
        ::close(writer);
        // The bound runs from the last sound that came (or from the open, when none came).
        double from = asked;
        if (soundSecs > 0) {
            const double first = onset(asked, asked + 1);
            QVERIFY2(first > 0 && std::abs(hertz(first + 0.2, first + 0.8) - 440) < 15,
                     "the sound that came is not heard");
            from = onset(first, first + soundSecs + 1, false);
            QVERIFY(from > 0);
        }
        const double heard = onset(from + 0.1, asked + 3.5 + soundSecs);
        qInfo("next line heard %.0f ms after the bound", (heard - from - 2.0) * 1000);
        QVERIFY2(heard >= from + 2.0 - 0.1 && heard < from + 2.4,
                 qPrintable(QString::number(heard - from)));
        QVERIFY(std::abs(hertz(heard + 0.2, heard + 0.8) - 880) < 15);
    }

    // Whatever plays, the occasion that gets the speakers next is prepared on the second
    // player and let go in its second: a task back to back after another, one interrupting
    // music, and the music taking the speakers back are each heard within 20 ms of their
    // second, and nothing of them before it.
    void followingAndInterruptingStartsAreHeardInTheirSeconds()
    {
        QVERIFY(MediaFixtures::makeCounter(m_dir.filePath(u"前.wav"_s), 3.0));
        QVERIFY(MediaFixtures::makeCounter(m_dir.filePath(u"背景.wav"_s), 20.0));
        QVERIFY(MediaFixtures::makeTone(m_dir.filePath(u"接上.wav"_s), 0.5, 880));
        QVERIFY(MediaFixtures::makeTone(m_dir.filePath(u"插播.wav"_s), 0.5, 660));
        const QString dir = m_dir.path();
        QVERIFY(WritePlaylist(dir, u"前"_s, {m_dir.filePath(u"前.wav"_s)}));
        QVERIFY(WritePlaylist(dir, u"接上"_s, {m_dir.filePath(u"接上.wav"_s)}));
        QVERIFY(WritePlaylist(dir, u"背景"_s, {m_dir.filePath(u"背景.wav"_s)}));
        QVERIFY(WritePlaylist(dir, u"插播"_s, {m_dir.filePath(u"插播.wav"_s)}));
        const qint64 s = nowMs() / 1000 + 3;
        const auto at = [](qint64 secs) {
            return QDateTime::fromSecsSinceEpoch(secs).toString(u"HH:mm:ss"_s);
        };
        TaskTable tasks;
        tasks.assign({
            {u"前"_s, at(s), at(s + 2), u"65535"_s, u"每天"_s, u"顺序播放"_s, {}},
            {u"接上"_s, at(s + 2), at(s + 3), u"65535"_s, u"每天"_s, u"顺序播放"_s, {}},
            {u"背景"_s, at(s + 4), at(s + 9), u"65535"_s, u"每天"_s, u"循环播放"_s, {}},
            {u"插播"_s, at(s + 6), at(s + 7), u"65535"_s, u"每天"_s, u"顺序播放"_s, {}},
        });
        WallClockRig::Surroundings around;
        CWMPPlayer4 first({PlayerBackend::SoundServer});
        PlayerPair pair(first, [] {
            return std::make_unique<CWMPPlayer4>(PlayerOptions{PlayerBackend::SoundServer});
        });
        PlaybackController controller(pair, around.timers, dir);
        PlaybackPortAdapter port(controller, pair);
        Scheduler scheduler(around.timers, tasks, around.holidays, around.form, port, around.power);
        scheduler.start();
        waitRecorded(s + 8);
        controller.StopPlayback();
        QVERIFY(pair.hasSecond());

        struct Cue
        {
            const char* what;
            double second;
            int kind; // of the sound that begins then
        };
        const Cue cues[] = {
            {"back to back", s + 2.0, 2}, {"interrupting", s + 6.0, 2}, {"resumed", s + 7.0, 1}};
        for (const Cue& cue : cues) {
            const double heard = kindOnset(cue.second - 0.5, cue.second + 0.5, cue.kind);
            // What played before goes on until the second (the tone ends 0.5 s in, before
            // the music resumes).
            const double before = cue.kind == 2 ? kindOnset(cue.second - 0.1, cue.second, 1) : 0;
            const qsizetype mixed = kindFrames(cue.second - 0.1, cue.second + 0.1, -1);
            qInfo("%s: heard %+.1f ms from its second, %lld frames of two sounds at once", cue.what,
                  (heard - cue.second) * 1000, qlonglong(mixed));
            QVERIFY2(
                heard >= cue.second - kSlack && heard < cue.second + 0.02,
                qPrintable(u"%1: %2"_s.arg(QLatin1StringView(cue.what)).arg(heard - cue.second)));
            QVERIFY2(before >= 0, cue.what);
        }
        // The music goes on where the listener stopped hearing it.
        const int cut = counterAt(s + 6.0 + kSlack, true);
        const int resumed = counterAt(s + 7.0 - kSlack, false);
        qInfo("music cut at %d ms, goes on at %d ms", cut, resumed);
        QVERIFY2(cut > 1900 && std::abs(resumed - cut) <= 50,
                 qPrintable(u"%1 -> %2"_s.arg(cut).arg(resumed)));
    }
};

QTEST_GUILESS_MAIN(TestTimetableSound)
#include "tst_timetablesound.moc"
