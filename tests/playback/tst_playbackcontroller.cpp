#include "playbackcontroller.h"
#include "playbackfakes.h"
#include "playbackportadapter.h"
#include "playlist.h"
#include "playrecord.h"
#include "recordingplayer.h"
#include "recordingport.h"
#include "scheduler.h"
#include "schedulertimers.h"
#include "taskrecord.h"
#include "wallclockrig.h"

#include <QDateTime>

#include <QTemporaryDir>
#include <QTest>

#include <deque>

using namespace Qt::Literals::StringLiterals;

namespace {
const QString kSequential = u"顺序播放"_s;
const QString kLoop = u"循环播放"_s;
const QString kRandom = u"随机播放"_s;
const QString kX = u"/music/X.mp3"_s;
const QString kY = u"/music/Y.mp3"_s;
const QString kZ = u"/music/Z.mp3"_s;
constexpr qint64 kMinute = 60000;
} // namespace

// The controller on a scripted player, simulated window timers and real playlist files.
class TestPlaybackController final : public QObject
{
    Q_OBJECT

private:
    struct Rig
    {
        QTemporaryDir dir;
        SimulatedClock clock{0};
        ManualTimerFacility timers{clock};
        ScriptedPlayer player{clock};
        QList<qint64> volumes;
        std::deque<int> randoms;
        PlaybackController controller{player,
                                      timers,
                                      dir.path(),
                                      {[this](qint64 v) { volumes << v; },
                                       [this] {
                                           const int r = randoms.front();
                                           randoms.pop_front();
                                           return r;
                                       }}};
        void playlist(const QString& task, const QStringList& lines, qint64 eachMs)
        {
            QVERIFY(WritePlaylist(dir.path(), task, lines));
            for (const QString& line : lines)
                player.lengthMs.insert(line, eachMs);
        }
        // Moves the clock in steps of 10 ms, the player reporting ends as they come due.
        void runUntil(qint64 ms)
        {
            player.settle();
            while (clock.nowMs() < ms) {
                timers.advanceTo(qMin(ms, clock.nowMs() + 10));
                player.settle();
            }
        }
        bool taskTimerArmed() const { return timers.isArmed(PlaybackController::kTaskStepTimer); }
        bool modeIs(PlayModeRadio mode) const { return controller.playMode() == mode; }
        // The ticker as the form shows it: each item played replaces its first segment.
        QStringList tickerTexts;
        QList<quint32> tickerColours;
        Rig()
        {
            QObject::connect(&controller, &PlaybackController::tickerTextChanged,
                             [this](const QString& text, quint32 colour) {
                                 if (!tickerTexts.isEmpty()) {
                                     tickerTexts.removeFirst();
                                     tickerColours.removeFirst();
                                 }
                                 tickerTexts << text;
                                 tickerColours << colour;
                             });
        }
    };

private slots:
    void initTestCase() { qputenv("TAVOLET_DATA_DIR", QByteArrayLiteral("/nonexistent")); }

    void firstLineAtOnce()
    {
        Rig rig;
        rig.playlist(u"早操"_s, {kX, kY}, kMinute);
        rig.tickerTexts = {u"welcome"_s};
        rig.tickerColours = {0};
        rig.controller.playOccasion(1, u"早操"_s, kSequential, 50000);
        QCOMPARE(rig.player.opened, QStringList{kX});
        QCOMPARE(rig.player.openedAtMs, QList<qint64>{0});
        QCOMPARE(rig.controller.playlist(), QStringList({kY, kX}));
        QVERIFY(rig.modeIs(PlayModeRadio::Sequential));
        QVERIFY(rig.player.autoStart);
        QCOMPARE(rig.controller.currentTaskText(), u"早操"_s);
        const QString pad(16, u' ');
        QCOMPARE(rig.tickerTexts, QStringList{pad + u"X"_s + pad});
        QCOMPARE(rig.tickerColours, QList<quint32>{0x0080FF});
        QCOMPARE(rig.volumes, QList<qint64>{50000});
        QCOMPARE(rig.controller.shownVolume(), 50000);
        // The 3-second check is only a guard.
        QCOMPARE(rig.timers.period(PlaybackController::kTaskStepTimer), 3000);
    }

    // Taken up 1000 s after its start, a loop over X (60 s), Y (120 s) and Z (30 s) is 100 s
    // into Y on its fifth time through; a stream or a length not known: from the first line.
    void joinsOnTime_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("third"); // the third line
        QTest::addColumn<qint64>("joinSecs");
        QTest::addColumn<QStringList>("opened"); // until 30 s later
        QTest::addColumn<QList<double>>("from");
        QTest::newRow("loop of files")
            << kLoop << kZ << qint64(1000) << QStringList{kY, kZ} << QList<double>{100.0, 0.0};
        QTest::newRow("at an item's boundary")
            << kLoop << kZ << qint64(1020) << QStringList{kZ, kX} << QList<double>{0.0, 0.0};
        QTest::newRow("a stream among them")
            << kLoop << u"http://radio.example/live"_s << qint64(1000) << QStringList{kX}
            << QList<double>{0.0};
        QTest::newRow("sequential starts afresh")
            << kSequential << kZ << qint64(1000) << QStringList{kX} << QList<double>{0.0};
        QTest::newRow("in its start second")
            << kLoop << kZ << qint64(0) << QStringList{kX} << QList<double>{0.0};
    }
    void joinsOnTime()
    {
        QFETCH(QString, mode);
        QFETCH(QString, third);
        QFETCH(qint64, joinSecs);
        QFETCH(QStringList, opened);
        QFETCH(QList<double>, from);
        Rig rig;
        QVERIFY(WritePlaylist(rig.dir.path(), u"背景"_s, {kX, kY, third}));
        rig.player.lengthMs = {{kX, 60000}, {kY, 120000}, {kZ, 30000}};
        rig.controller.setLengthSource([&rig](const QStringList& lines) {
            QList<std::optional<double>> lengths;
            for (const QString& line : lines) {
                lengths.append(rig.player.lengthMs.contains(line)
                                   ? std::optional<double>(rig.player.lengthMs.value(line) / 1000.0)
                                   : std::nullopt);
            }
            return lengths;
        });
        rig.controller.playOccasion(1, u"背景"_s, mode, 30000, joinSecs);
        rig.runUntil(30000);
        QCOMPARE(rig.player.opened, opened);
        QCOMPARE(rig.player.openedFromSecs, from);
    }

    // The clock steps two minutes forward (less than a jump), so that 09:59:51 to 10:01:50
    // are handled at one instant: music is interrupted at 10:00:00, resumed at 10:00:30,
    // interrupted again at 10:01:00 and resumed at 10:01:30, and the player never got to tell
    // a position in between. A stalled program does the same. The music goes on where the
    // listener last heard it, 9 s in, not from its beginning.
    void positionKeptThroughABurstOfSeconds_data()
    {
        QTest::addColumn<bool>("step"); // a step of the clock, or a stall of the program
        QTest::newRow("two-minute forward step") << true;
        QTest::newRow("program stalled two minutes") << false;
    }
    void positionKeptThroughABurstOfSeconds()
    {
        QFETCH(bool, step);
        QTemporaryDir dir;
        const auto at = [](const char* local) {
            return QDateTime::fromString(QString::fromLatin1(local), u"yyyy-MM-dd HH:mm:ss"_s)
                .toMSecsSinceEpoch();
        };
        SimulatedClock clock(at("2024-05-01 09:59:40"));
        ManualTimerFacility base(clock);
        SchedulerTimers timers(clock, base);
        ScriptedPlayer player(clock);
        player.openingMs = 20;
        player.lengthMs = {{kX, 30 * kMinute}, {kY, kMinute}, {kZ, kMinute}};
        QVERIFY(WritePlaylist(dir.path(), u"音乐"_s, {kX}));
        QVERIFY(WritePlaylist(dir.path(), u"甲"_s, {kY}));
        QVERIFY(WritePlaylist(dir.path(), u"乙"_s, {kZ}));
        PlaybackController controller(player, timers, dir.path(), {[](qint64) {}, {}});
        PlaybackPortAdapter port(controller, player);
        TaskTable tasks;
        tasks.assign(
            {{u"音乐"_s, u"09:00:00"_s, u"21:00:00"_s, u"30000"_s, u"每天"_s, kSequential, {}},
             {u"甲"_s, u"10:00:00"_s, u"10:00:30"_s, u"30000"_s, u"每天"_s, kSequential, {}},
             {u"乙"_s, u"10:01:00"_s, u"10:01:30"_s, u"30000"_s, u"每天"_s, kSequential, {}}});
        HolidayTable holidays;
        WallClockRig::NoOptions form;
        WallClockRig::NoPowerOff power;
        Scheduler scheduler(timers, tasks, holidays, form, port, power);
        scheduler.start();
        base.advanceTo(at("2024-05-01 09:59:50"));
        player.settle();
        QCOMPARE(player.opened, QStringList{kX});
        const double heard = player.currentPosition();
        QVERIFY(heard > 8.9 && heard < 9.1);
        if (step) {
            base.stepWallClock(2 * kMinute);
            player.wallClockStepped(2 * kMinute);
        } else {
            clock.setNowMs(clock.nowMs() + 2 * kMinute);
        }
        base.advanceBy(1500);
        player.settle();
        QCOMPARE(player.opened, (QStringList{kX, kY, kX, kZ, kX}));
        const double stalled = step ? 0.0 : 120.0; // a stalled program's player plays on
        QVERIFY2(std::abs(player.openedFromSecs.at(2) - heard - stalled) < 0.05,
                 qPrintable(QString::number(player.openedFromSecs.at(2))));
        QVERIFY2(std::abs(player.openedFromSecs.at(4) - heard - stalled) < 0.05,
                 qPrintable(QString::number(player.openedFromSecs.at(4))));
    }

    // The same burst in the record: every entry carries the second it belongs to, not the
    // moment it was written, and of the items handed over in the burst only the one still
    // open when it is over is heard and recorded, when the player says it is heard.
    void recordOfABurstTellsWhatWasHeard_data()
    {
        QTest::addColumn<bool>("step");
        QTest::addColumn<QString>("resumedFrom");
        QTest::newRow("two-minute forward step") << true << u"9.0"_s;
        QTest::newRow("program stalled two minutes") << false << u"129.0"_s;
    }
    void recordOfABurstTellsWhatWasHeard()
    {
        QFETCH(bool, step);
        QFETCH(QString, resumedFrom);
        QTemporaryDir dir;
        const auto at = [](const char* local) {
            return QDateTime::fromString(QString::fromLatin1(local), u"yyyy-MM-dd HH:mm:ss"_s)
                .toMSecsSinceEpoch();
        };
        SimulatedClock clock(at("2024-05-01 09:59:40"));
        ManualTimerFacility base(clock);
        SchedulerTimers timers(clock, base);
        ScriptedPlayer player(clock);
        player.openingMs = 20;
        player.reportsHeard = true;
        player.lengthMs = {{kX, 30 * kMinute}, {kY, kMinute}, {kZ, kMinute}};
        QVERIFY(WritePlaylist(dir.path(), u"音乐"_s, {kX}));
        QVERIFY(WritePlaylist(dir.path(), u"甲"_s, {kY}));
        QVERIFY(WritePlaylist(dir.path(), u"乙"_s, {kZ}));
        PlayRecord record(dir.path(), [&timers] { return timers.momentMs(); });
        RecordingPlayer recording(player, record);
        PlaybackController controller(recording, timers, dir.path(), {[](qint64) {}, {}});
        PlaybackPortAdapter adapter(controller, recording);
        RecordingPort port(adapter, record, &recording);
        TaskTable tasks;
        tasks.assign(
            {{u"音乐"_s, u"09:00:00"_s, u"21:00:00"_s, u"30000"_s, u"每天"_s, kSequential, {}},
             {u"甲"_s, u"10:00:00"_s, u"10:00:30"_s, u"30000"_s, u"每天"_s, kSequential, {}},
             {u"乙"_s, u"10:01:00"_s, u"10:01:30"_s, u"30000"_s, u"每天"_s, kSequential, {}}});
        HolidayTable holidays;
        WallClockRig::NoOptions form;
        WallClockRig::NoPowerOff power;
        Scheduler scheduler(timers, tasks, holidays, form, port, power);
        const auto lines = [&dir] {
            QStringList out;
            const QList<PlayRecord::Entry> entries = PlayRecord::read(dir.path());
            for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
                const bool item = it->kind == PlayRecord::ItemPlayed;
                out << it->time.mid(11) + u' ' + it->kind + u' ' + it->task +
                           (item ? u' ' + it->detail : QString());
            }
            return out;
        };
        scheduler.start();
        base.advanceTo(at("2024-05-01 09:59:50"));
        player.settle();
        QCOMPARE(lines(), (QStringList{u"09:59:41 开始 音乐"_s, u"09:59:41 播放 音乐 "_s + kX}));
        if (step) {
            base.stepWallClock(2 * kMinute);
            player.wallClockStepped(2 * kMinute);
        } else {
            clock.setNowMs(clock.nowMs() + 2 * kMinute);
        }
        // The burst, in one instant; the player has told nothing since.
        base.advanceBy(1500);
        const QStringList burst{u"10:00:00 开始 甲"_s,   u"10:00:30 停止 甲"_s,
                                u"10:00:30 继续 音乐"_s, u"10:01:00 开始 乙"_s,
                                u"10:01:30 停止 乙"_s,   u"10:01:30 继续 音乐"_s};
        QCOMPARE(lines().mid(2), burst);
        QCOMPARE(player.opened.size(), 5);
        player.settle();
        QCOMPARE(lines().mid(2),
                 burst + QStringList{u"10:01:30 播放 音乐 %1 (从 %2 秒处)"_s.arg(kX, resumedFrom)});
    }

    // A first line that cannot be played, opened ahead of its start, is given up once in the
    // record, after the task's start.
    void lineGivenUpOnceAfterItsStart()
    {
        Rig rig;
        QVERIFY(WritePlaylist(rig.dir.path(), u"升旗"_s, {u"/srv/没有.mp3"_s, kY}));
        rig.player.lengthMs = {{kY, kMinute}};
        PlayRecord record(rig.dir.path(), [&rig] { return rig.clock.nowMs(); });
        RecordingPlayer recording(rig.player, record);
        PlaybackController controller(recording, rig.timers, rig.dir.path(), {[](qint64) {}, {}});
        PlaybackPortAdapter adapter(controller, recording);
        RecordingPort port(adapter, record, &recording);
        const OccasionPlay play{1, u"升旗"_s, kSequential, 30000, 0};
        port.prepareOccasion(play);
        rig.runUntil(300);
        port.playOccasion(play);
        rig.runUntil(1000);
        QStringList kinds;
        const QList<PlayRecord::Entry> entries = PlayRecord::read(rig.dir.path());
        for (auto it = entries.rbegin(); it != entries.rend(); ++it)
            kinds << it->kind + u' ' + it->detail;
        const QString text = kinds.join(u" | "_s);
        QVERIFY2(kinds.size() == 4 && kinds.at(0).startsWith(PlayRecord::TaskStart) &&
                     kinds.filter(PlayRecord::ItemGivenUp).size() == 1 &&
                     kinds.at(2).startsWith(PlayRecord::ItemGivenUp + u" /srv/没有.mp3"_s) &&
                     kinds.at(3) == PlayRecord::ItemPlayed + u' ' + kY,
                 qPrintable(text));
    }

    // The same with a player that tells when an item is heard: the line that cannot be
    // played is given up once, after the start, and never listed as played.
    void lineGivenUpIsNeverListedAsPlayed()
    {
        Rig rig;
        rig.player.reportsHeard = true;
        rig.player.openingMs = 20;
        QVERIFY(WritePlaylist(rig.dir.path(), u"升旗"_s, {u"/srv/没有.mp3"_s, kY}));
        rig.player.lengthMs = {{kY, kMinute}};
        PlayRecord record(rig.dir.path(), [&rig] { return rig.clock.nowMs(); });
        RecordingPlayer recording(rig.player, record);
        PlaybackController controller(recording, rig.timers, rig.dir.path(), {[](qint64) {}, {}});
        PlaybackPortAdapter adapter(controller, recording);
        RecordingPort port(adapter, record, &recording);
        const OccasionPlay play{1, u"升旗"_s, kSequential, 30000, 0};
        port.prepareOccasion(play);
        rig.runUntil(300);
        port.playOccasion(play);
        rig.runUntil(1000);
        QStringList kinds;
        const QList<PlayRecord::Entry> entries = PlayRecord::read(rig.dir.path());
        for (auto it = entries.rbegin(); it != entries.rend(); ++it)
            kinds << it->kind + u' ' + it->detail.section(u' ', 0, 0);
        QCOMPARE(kinds, (QStringList{PlayRecord::TaskStart + u" 顺序播放"_s,
                                     PlayRecord::ItemGivenUp + u" /srv/没有.mp3"_s,
                                     PlayRecord::ItemPlayed + u' ' + kY}));
    }

    // The record's start and stop lines as the scheduler's calls come: an occasion dropped by
    // a jump of the clock gets its stop, an interrupted one none.
    void recordStopsWhatADropEnds_data()
    {
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("a jump takes the same task up again")
            << QStringList{u"play 1 甲"_s, u"forget 1"_s, u"play 2 甲"_s}
            << QStringList{u"开始 甲"_s, u"停止 甲"_s, u"开始 甲"_s};
        QTest::newRow("a jump leaves nothing under way")
            << QStringList{u"play 1 甲"_s, u"stop 1"_s} << QStringList{u"开始 甲"_s, u"停止 甲"_s};
        QTest::newRow("interrupted, then ends unheard")
            << QStringList{u"play 1 甲"_s, u"interrupt 1"_s, u"play 2 乙"_s, u"forget 1"_s}
            << QStringList{u"开始 甲"_s, u"开始 乙"_s};
    }
    void recordStopsWhatADropEnds()
    {
        QFETCH(QStringList, calls);
        QFETCH(QStringList, lines);
        Rig rig;
        QVERIFY(WritePlaylist(rig.dir.path(), u"甲"_s, {kX}));
        QVERIFY(WritePlaylist(rig.dir.path(), u"乙"_s, {kY}));
        rig.player.lengthMs = {{kX, kMinute}, {kY, kMinute}};
        PlayRecord record(rig.dir.path(), [&rig] { return rig.clock.nowMs(); });
        PlaybackController controller(rig.player, rig.timers, rig.dir.path(), {[](qint64) {}, {}});
        PlaybackPortAdapter adapter(controller, rig.player);
        RecordingPort port(adapter, record);
        for (const QString& call : calls) {
            const QStringList w = call.split(u' ');
            const quint64 id = w.at(1).toULongLong();
            if (w.at(0) == u"play"_s) {
                port.playOccasion({id, w.at(2), kSequential, 30000, 0});
            } else if (w.at(0) == u"forget"_s) {
                port.forgetOccasion(id);
            } else if (w.at(0) == u"interrupt"_s) {
                port.interruptOccasion(id);
            } else {
                port.forgetOccasion(id);
                port.stopPlayback();
            }
        }
        QStringList got;
        const QList<PlayRecord::Entry> entries = PlayRecord::read(rig.dir.path());
        for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
            if (it->kind == PlayRecord::TaskStart || it->kind == PlayRecord::TaskStop)
                got << it->kind + u' ' + it->task;
        }
        QCOMPARE(got, lines);
    }

    void sequentialPlaysEachLineOnce_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<qint64>("eachMs");
        QTest::addColumn<QList<qint64>>("openedAt");
        QTest::newRow("three of a minute")
            << QStringList{kX, kY, kZ} << kMinute << QList<qint64>{0, kMinute, 2 * kMinute};
        // A chime shorter than the guard's period rings once.
        QTest::newRow("one short chime") << QStringList{kX} << qint64(1500) << QList<qint64>{0};
        QTest::newRow("two of a second")
            << QStringList{kX, kY} << qint64(1000) << QList<qint64>{0, 1000};
    }
    void sequentialPlaysEachLineOnce()
    {
        QFETCH(QStringList, lines);
        QFETCH(qint64, eachMs);
        Rig rig;
        rig.playlist(u"t"_s, lines, eachMs);
        rig.controller.playOccasion(1, u"t"_s, kSequential, 1);
        rig.runUntil(10 * kMinute);
        QCOMPARE(rig.player.opened, lines);
        QTEST(rig.player.openedAtMs, "openedAt");
        QCOMPARE(rig.controller.playlist(), lines);
        QCOMPARE(rig.controller.stepIndex(PlaybackController::StepKind::Task), 0);
        QVERIFY(!rig.taskTimerArmed());
        QCOMPARE(rig.controller.currentTaskText(), QString());
    }

    void loopGoesOnWithoutAGap()
    {
        Rig rig;
        rig.playlist(u"t"_s, {kX, kY}, 1000);
        rig.controller.playOccasion(1, u"t"_s, kLoop, 1);
        rig.runUntil(4500);
        QCOMPARE(rig.player.opened, QStringList({kX, kY, kX, kY, kX}));
        QCOMPARE(rig.player.openedAtMs, QList<qint64>({0, 1000, 2000, 3000, 4000}));
    }

    void randomMayRepeat()
    {
        Rig rig;
        rig.playlist(u"t"_s, {kX, kY, kZ}, kMinute);
        rig.randoms = {4, 1, 3};
        rig.controller.playOccasion(1, u"t"_s, kRandom, 1);
        rig.runUntil(2 * kMinute);
        QCOMPARE(rig.player.opened, QStringList({kY, kY, kX}));
        QCOMPARE(rig.controller.selectedLine(), 0);
        QCOMPARE(rig.controller.playlist(), QStringList({kX, kY, kZ}));
    }

    void modeSwitchMidRunTakesEffectAtTheNextLine()
    {
        Rig rig;
        rig.playlist(u"t"_s, {kX, kY}, kMinute);
        rig.controller.playOccasion(1, u"t"_s, kSequential, 1);
        rig.controller.setPlayMode(PlayModeRadio::Loop); // the user clicks "循环播放"
        rig.runUntil(20 * kMinute - 1);
        QCOMPARE(rig.player.opened.size(), 20);
        QCOMPARE(rig.controller.stepIndex(PlaybackController::StepKind::Task), 1);
    }

    void unknownModeKeepsTheRadios()
    {
        Rig rig;
        rig.playlist(u"t"_s, {kX}, kMinute);
        rig.controller.setPlayMode(PlayModeRadio::Loop);
        rig.controller.playOccasion(1, u"t"_s, u"乱序"_s, 1);
        QVERIFY(rig.modeIs(PlayModeRadio::Loop));
        QCOMPARE(rig.player.opened, QStringList{kX});
    }

    void newOccasionReplacesThePlayingOne()
    {
        Rig rig;
        rig.playlist(u"a"_s, {kX}, kMinute);
        rig.playlist(u"b"_s, {kZ}, kMinute);
        rig.controller.playOccasion(1, u"a"_s, kSequential, 1);
        rig.runUntil(10000);
        rig.controller.playOccasion(2, u"b"_s, kLoop, 2);
        QCOMPARE(rig.controller.playlist(), QStringList{kZ});
        QCOMPARE(rig.player.opened, QStringList({kX, kZ}));
        QCOMPARE(rig.player.openedAtMs.last(), 10000);
        QCOMPARE(rig.volumes.last(), 2);
    }

    void emptyOrMissingPlaylistPlaysNothing()
    {
        Rig rig;
        rig.controller.playOccasion(1, u"none"_s, kLoop, 1);
        rig.runUntil(10000);
        QVERIFY(rig.player.opened.isEmpty());
        QVERIFY(rig.controller.playlist().isEmpty());
    }

    void failingLinesAreSkippedAtOnce()
    {
        Rig rig;
        QVERIFY(WritePlaylist(rig.dir.path(), u"t"_s, {u"/gone.mp3"_s, QString(), kX}));
        rig.player.lengthMs.insert(kX, kMinute);
        rig.controller.playOccasion(1, u"t"_s, kSequential, 1);
        rig.runUntil(100);
        QCOMPARE(rig.player.opened, QStringList({u"/gone.mp3"_s, QString(), kX}));
        QCOMPARE(rig.player.openedAtMs, QList<qint64>({0, 0, 0}));
    }

    void brokenLoopIsRetriedByTheGuardOnly()
    {
        Rig rig;
        QVERIFY(WritePlaylist(rig.dir.path(), u"t"_s, {u"/gone.mp3"_s, u"/lost.mp3"_s}));
        rig.controller.playOccasion(1, u"t"_s, kLoop, 1);
        rig.runUntil(9500);
        // Every line once at once, then once more at every check.
        QCOMPARE(rig.player.openedAtMs, QList<qint64>({0, 0, 3000, 3000, 6000, 6000, 9000, 9000}));
    }

    void guardCatchesAPlayerThatSaysNothing()
    {
        Rig rig;
        rig.playlist(u"t"_s, {kX, kY}, 1000);
        rig.player.silent = true;
        rig.controller.playOccasion(1, u"t"_s, kSequential, 1);
        rig.runUntil(10000);
        QCOMPARE(rig.player.opened, QStringList({kX, kY}));
        QCOMPARE(rig.player.openedAtMs, QList<qint64>({0, 3000}));
    }

    void interruptedFileResumesWhereItWasCut()
    {
        Rig rig;
        rig.playlist(u"music"_s, {kX, kY}, kMinute);
        rig.playlist(u"bell"_s, {kZ}, 5000);
        rig.controller.playOccasion(1, u"music"_s, kSequential, 30000);
        rig.runUntil(20000);
        rig.controller.interruptOccasion(1);
        rig.controller.playOccasion(2, u"bell"_s, kSequential, 60000);
        rig.runUntil(25000);
        rig.controller.forgetOccasion(2);
        rig.controller.resumeOccasion(1, u"music"_s, kSequential, 30000);
        QCOMPARE(rig.player.opened, QStringList({kX, kZ, kX}));
        QCOMPARE(rig.player.openedFromSecs.last(), 20.001);
        QCOMPARE(rig.controller.playlist(), QStringList({kY, kX}));
        QCOMPARE(rig.volumes.last(), 30000);
        QCOMPARE(rig.controller.currentTaskText(), u"music"_s);
        // The rest of the pass follows: Y once, then nothing.
        rig.runUntil(10 * kMinute);
        QCOMPARE(rig.player.opened, QStringList({kX, kZ, kX, kY}));
        QCOMPARE(rig.player.openedAtMs.last(), 65000); // the 10 ms step after its end
    }

    void interruptedStreamStartsAfresh()
    {
        const QString radio = u"http://127.0.0.1:1/live"_s;
        Rig rig;
        rig.playlist(u"radio"_s, {radio}, 10 * kMinute);
        rig.controller.playOccasion(1, u"radio"_s, kLoop, 1);
        rig.runUntil(30000);
        rig.controller.interruptOccasion(1);
        rig.controller.StopPlayback();
        rig.controller.resumeOccasion(1, u"radio"_s, kLoop, 1);
        QCOMPARE(rig.player.opened, QStringList({radio, radio}));
        QCOMPARE(rig.player.openedFromSecs.last(), 0.0);
        // Nothing kept: the occasion plays from its first line.
        rig.controller.resumeOccasion(7, u"radio"_s, kLoop, 1);
        QCOMPARE(rig.player.openedFromSecs.last(), 0.0);
    }

    // A start prepared ahead opens its first item paused and lets it go at the start; while
    // something plays nothing is prepared, and a withdrawn preparation closes the player.
    void preparedStartOnlyLetsTheItemGo()
    {
        Rig rig;
        rig.playlist(u"铃"_s, {kX, kY}, kMinute);
        rig.controller.prepareOccasion(1, u"铃"_s, kSequential);
        QCOMPARE(rig.player.opened, QStringList{kX});
        QVERIFY(!rig.player.autoStart);
        QVERIFY(rig.tickerTexts.isEmpty() || !rig.tickerTexts.last().contains(u"X"_s));
        rig.runUntil(300);
        rig.controller.playOccasion(1, u"铃"_s, kSequential, 40000);
        QCOMPARE(rig.player.opened, QStringList{kX});
        QCOMPARE(rig.player.unpaused, QList<qint64>{300});
        QCOMPARE(rig.volumes, QList<qint64>{40000});
        QCOMPARE(rig.controller.playlist(), QStringList({kY, kX}));
        rig.runUntil(300 + kMinute);
        QCOMPARE(rig.player.opened, QStringList({kX, kY}));
        QCOMPARE(rig.player.openedAtMs.last(), 300 + kMinute);

        rig.controller.prepareOccasion(2, u"铃"_s, kSequential); // Y plays: nothing prepared
        QCOMPARE(rig.player.opened.size(), 2);
        rig.controller.StopPlayback();
        rig.controller.prepareOccasion(3, u"铃"_s, kLoop);
        QCOMPARE(rig.player.opened.size(), 3);
        const int closes = rig.player.closes;
        rig.controller.withdrawPrepared();
        QCOMPARE(rig.player.closes, closes + 1);
        // Another occasion than the prepared one opens its own item.
        rig.controller.prepareOccasion(4, u"铃"_s, kLoop);
        rig.playlist(u"别的"_s, {kZ}, kMinute);
        rig.controller.playOccasion(5, u"别的"_s, kLoop, 1);
        QCOMPARE(rig.player.opened.last(), kZ);
    }

    // While something plays, the next occasion's first item (or a resumed one's item at its
    // place) is prepared beside it and let go at the start; what plays is not touched before.
    // A preparation outlives the stop of the occasion before it in the same second, and
    // goes when the second brings no start or another occasion starts.
    void preparedBesideWhatPlays()
    {
        Rig rig;
        rig.player.canPrepare = true;
        rig.playlist(u"音乐"_s, {kX}, 10 * kMinute);
        rig.playlist(u"铃"_s, {kY, kZ}, kMinute);
        rig.controller.playOccasion(1, u"音乐"_s, kLoop, 30000);
        rig.runUntil(2000);
        rig.controller.prepareOccasion(2, u"铃"_s, kSequential);
        QCOMPARE(rig.player.prepared, QStringList{kY + u"@0"_s});
        QCOMPARE(rig.player.opened, QStringList{kX});
        QCOMPARE(rig.controller.currentItem(), kX);
        QCOMPARE(rig.controller.preparedTaskName(), u"铃"_s);
        rig.runUntil(2300);
        // The music gives the speakers up and the bell starts: the bell is only let go.
        rig.controller.interruptOccasion(1);
        rig.controller.playOccasion(2, u"铃"_s, kSequential, 40000);
        QCOMPARE(rig.player.startedPrepared, QStringList{kY});
        QCOMPARE(rig.player.opened, QStringList{kX});
        QCOMPARE(rig.controller.currentItem(), kY);
        QCOMPARE(rig.controller.playlist(), QStringList({kZ, kY}));
        // The music, cut 2.3 s in, is prepared at its place and resumes from there.
        rig.runUntil(2800);
        rig.controller.prepareOccasion(1, u"音乐"_s, kLoop);
        QVERIFY(rig.player.prepared.last().startsWith(kX + u"@2.3"_s));
        rig.runUntil(3100);
        rig.controller.forgetOccasion(2);
        rig.controller.StopPlayback();
        QCOMPARE(rig.player.preparedItem(), kX);
        rig.controller.resumeOccasion(1, u"音乐"_s, kLoop, 30000);
        QCOMPARE(rig.player.startedPrepared, QStringList({kY, kX}));
        QCOMPARE(rig.player.opened, QStringList{kX});
        QVERIFY(std::abs(rig.player.currentPosition() - 2.3) < 0.01);

        // Withdrawn when the second brings no start; dropped when another occasion starts.
        rig.controller.prepareOccasion(2, u"铃"_s, kSequential);
        rig.controller.withdrawPrepared();
        QCOMPARE(rig.player.drops, 1);
        QCOMPARE(rig.controller.currentItem(), kX);
        rig.controller.prepareOccasion(2, u"铃"_s, kSequential);
        rig.playlist(u"别的"_s, {kZ}, kMinute);
        rig.controller.playOccasion(3, u"别的"_s, kLoop, 1);
        QCOMPARE(rig.player.drops, 2);
        QCOMPARE(rig.player.opened.last(), kZ);
    }

    void volumeIsClampedIntoRange_data()
    {
        QTest::addColumn<int>("volume");
        QTest::addColumn<int>("applied");
        QTest::newRow("in range") << 30000 << 30000;
        QTest::newRow("above") << 70000 << 65535;
        QTest::newRow("below") << -5 << 0;
    }
    void volumeIsClampedIntoRange()
    {
        QFETCH(int, volume);
        QFETCH(int, applied);
        Rig rig;
        rig.playlist(u"t"_s, {kX}, kMinute);
        rig.controller.playOccasion(1, u"t"_s, kLoop, volume);
        QCOMPARE(rig.volumes, QList<qint64>{applied});
        QCOMPARE(rig.controller.shownVolume(), applied);
    }

    void manualPlayAndStops()
    {
        Rig rig;
        rig.playlist(u"t"_s, {kX, kY}, kMinute);
        rig.controller.playOccasion(1, u"t"_s, kSequential, 1);
        rig.controller.manualPlay();
        QVERIFY(!rig.taskTimerArmed());
        QCOMPARE(rig.timers.period(PlaybackController::kManualStepTimer), 3000);
        QCOMPARE(rig.player.opened, QStringList({kX, kY}));
        QCOMPARE(rig.controller.currentTaskText(), u"手动播放"_s);
        QCOMPARE(rig.volumes.last(), 60000);

        rig.controller.StopPlayback();
        QVERIFY(!rig.timers.isArmed(PlaybackController::kManualStepTimer));
        QCOMPARE(rig.player.currentPosition(), 0.0);
        rig.runUntil(10000);
        QCOMPARE(rig.player.opened.size(), 2);
    }

    void manualAddAndDelete()
    {
        Rig rig;
        rig.controller.addManualFiles({kX});
        rig.controller.addManualFiles({kY, kZ});
        QCOMPARE(rig.controller.playlist(), QStringList({kX, kY, kZ}));
        rig.controller.addManualFiles({}); // the chooser cancelled
        QCOMPARE(rig.controller.playlist().size(), 3);

        rig.controller.deleteSelectedLine(); // nothing selected
        QCOMPARE(rig.controller.playlist().size(), 3);
        rig.controller.selectLine(1);
        rig.controller.deleteSelectedLine();
        QCOMPARE(rig.controller.playlist(), QStringList({kX, kZ}));
        QVERIFY(rig.player.opened.isEmpty());
    }

    // The scheduler reaches the controller and the player through its port.
    void schedulerPortForwards()
    {
        Rig rig;
        rig.playlist(u"t"_s, {kX}, kMinute);
        PlaybackPortAdapter port(rig.controller, rig.player);
        port.playOccasion({3, u"t"_s, kLoop, 7});
        QVERIFY(rig.taskTimerArmed());
        QCOMPARE(rig.player.opened, QStringList{kX});
        QCOMPARE(rig.controller.currentOccasion(), quint64(3));
        port.closePlayer();
        QCOMPARE(rig.player.playState(), 0);
        QVERIFY(!rig.taskTimerArmed());
    }

    void tickerText_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("name");
        QTest::newRow("linux path") << u"/home/u/音乐/早操.mp3"_s << u"早操"_s;
        QTest::newRow("windows path") << u"D:\\铃声\\上课.wav"_s << u"上课"_s;
        QTest::newRow("separator first") << u"\\x.mp3"_s << u"\\x"_s;
        QTest::newRow("url") << u"http://radio.example/live.mp3"_s << u"live"_s;
        QTest::newRow("no folder") << u"bell.ogg"_s << u"bell"_s;
        QTest::newRow("short") << u"ab"_s << QString();
        QTest::newRow("empty") << QString() << QString();
    }
    void tickerText()
    {
        QFETCH(QString, item);
        QFETCH(QString, name);
        const QString pad(16, u' ');
        QCOMPARE(PlaybackController::tickerTextFor(item), pad + name + pad);
    }
};

QTEST_GUILESS_MAIN(TestPlaybackController)
#include "tst_playbackcontroller.moc"
