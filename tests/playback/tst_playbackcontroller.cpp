#include "playbackcontroller.h"
#include "playbackfakes.h"
#include "playbackportadapter.h"
#include "playlist.h"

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
        FakePlaybackForm form;
        QList<qint64> volumes;
        std::deque<int> randoms;
        PlaybackController controller{form,
                                      player,
                                      timers,
                                      dir.path(),
                                      {[this](qint64 v) { volumes << v; },
                                       [this] {
                                           const int r = randoms.front();
                                           randoms.pop_front();
                                           return r;
                                       }}};
        Rig()
        {
            timers.setHandler([this](unsigned id) {
                if (id == PlaybackController::kTaskStepTimer)
                    controller.PlaylistStep(PlaybackController::StepKind::Task);
                else if (id == PlaybackController::kManualStepTimer)
                    controller.PlaylistStep(PlaybackController::StepKind::Manual);
            });
        }
        void playlist(const QString& task, const QStringList& lines, qint64 eachMs)
        {
            QVERIFY(WritePlaylist(dir.path(), task, lines));
            for (const QString& line : lines)
                player.lengthMs.insert(line, eachMs);
        }
        bool taskTimerArmed() const { return timers.isArmed(PlaybackController::kTaskStepTimer); }
    };

private slots:
    void initTestCase() { qputenv("TAVOLET_DATA_DIR", QByteArrayLiteral("/nonexistent")); }

    void firstLineAtFirstStep()
    {
        Rig rig;
        rig.playlist(u"早操"_s, {kX, kY}, kMinute);
        rig.timers.arm(PlaybackController::kManualStepTimer, 3000);
        rig.controller.StartTask(u"早操"_s, kSequential, 50000);
        QCOMPARE(rig.player.closes, 1);
        QCOMPARE(rig.form.lines, QStringList({kX, kY}));
        QVERIFY(rig.form.modes[0] && !rig.form.modes[1] && !rig.form.modes[2]);
        QCOMPARE(rig.timers.period(PlaybackController::kTaskStepTimer), 3000);
        QCOMPARE(rig.timers.period(PlaybackController::kStartCheckTimer), 1000);
        QVERIFY(!rig.timers.isArmed(PlaybackController::kManualStepTimer));

        rig.timers.advanceTo(2999);
        QVERIFY(rig.player.opened.isEmpty());
        rig.timers.advanceTo(3000);
        QCOMPARE(rig.player.opened, QStringList{kX});
        QVERIFY(rig.player.autoStart);
        QCOMPARE(rig.form.currentTask, u"早操"_s);
        const QString pad(16, u' ');
        QCOMPARE(rig.form.tickerTexts, QStringList{pad + u"X"_s + pad});
        QCOMPARE(rig.form.tickerColours, QList<quint32>{0x0080FF});
        QCOMPARE(rig.volumes, QList<qint64>{50000});
        QCOMPARE(rig.form.slider, 50000);
        QCOMPARE(rig.form.label, u"50000"_s);
    }

    void sequentialRunEndsInOrder()
    {
        Rig rig;
        rig.playlist(u"t"_s, {kX, kY, kZ}, kMinute);
        rig.controller.StartTask(u"t"_s, kSequential, 1);
        rig.timers.advanceTo(3000);
        rig.form.selected = 2; // a line picked by hand changes nothing
        rig.timers.advanceTo(10 * kMinute);
        QCOMPARE(rig.player.opened, QStringList({kX, kY, kZ}));
        // Each line starts at the first step after the one before it has ended.
        QCOMPARE(rig.player.openedAtMs, QList<qint64>({3000, 63000, 123000}));
        QVERIFY(!rig.taskTimerArmed());
        QCOMPARE(rig.controller.stepIndex(PlaybackController::StepKind::Task), 0);
        QCOMPARE(rig.form.lines, QStringList({kX, kY, kZ}));
        QCOMPARE(rig.form.selected, 0);
    }

    // A last line shorter than the poll is followed by the first line once more, then nothing.
    void sequentialShortLastLine()
    {
        Rig rig;
        rig.playlist(u"t"_s, {kX, kY}, 1000);
        rig.controller.StartTask(u"t"_s, kSequential, 1);
        rig.timers.advanceTo(kMinute);
        QCOMPARE(rig.player.opened, QStringList({kX, kY, kX}));
        QVERIFY(!rig.taskTimerArmed());
    }

    void loopNeverEnds()
    {
        Rig rig;
        rig.playlist(u"t"_s, {kX, kY}, 5000);
        rig.controller.StartTask(u"t"_s, kLoop, 1);
        rig.timers.advanceTo(10 * kMinute);
        QVERIFY(rig.taskTimerArmed());
        QVERIFY(rig.player.opened.size() > 50);
        for (int i = 0; i < rig.player.opened.size(); ++i)
            QCOMPARE(rig.player.opened.at(i), i % 2 ? kY : kX);
        QCOMPARE(rig.controller.stepIndex(PlaybackController::StepKind::Task), 0);
    }

    void randomMayRepeat()
    {
        Rig rig;
        rig.playlist(u"t"_s, {kX, kY, kZ}, 1000);
        rig.randoms = {4, 7, 3};
        rig.controller.StartTask(u"t"_s, kRandom, 1);
        rig.timers.advanceTo(9000);
        QCOMPARE(rig.player.opened, QStringList({kY, kY, kX}));
        QCOMPARE(rig.form.selected, 0);
        QCOMPARE(rig.form.lines, QStringList({kX, kY, kZ}));
        QVERIFY(rig.taskTimerArmed());
    }

    void modeSwitchMidRunTakesEffectAtNextStep()
    {
        Rig rig;
        rig.playlist(u"t"_s, {kX, kY}, 1000);
        rig.controller.StartTask(u"t"_s, kSequential, 1);
        rig.timers.advanceTo(3000);
        rig.form.modes[0] = false;
        rig.form.modes[1] = true;
        rig.timers.advanceTo(kMinute);
        QVERIFY(rig.taskTimerArmed());
        QCOMPARE(rig.player.opened.size(), 20);
        QCOMPARE(rig.controller.stepIndex(PlaybackController::StepKind::Task), 1);
    }

    void unknownModeKeepsTheRadios()
    {
        Rig rig;
        rig.playlist(u"t"_s, {kX}, 1000);
        rig.form.modes[2] = true;
        rig.controller.StartTask(u"t"_s, u"乱放"_s, 1);
        QVERIFY(!rig.form.modes[0] && !rig.form.modes[1] && rig.form.modes[2]);
        rig.randoms = {0};
        rig.timers.advanceTo(3000);
        QCOMPARE(rig.player.opened, QStringList{kX});
    }

    void noModeCheckedPlaysNothing()
    {
        Rig rig;
        rig.playlist(u"t"_s, {kX}, 1000);
        rig.controller.StartTask(u"t"_s, u""_s, 1);
        rig.timers.advanceTo(3000);
        QCOMPARE(rig.player.opened, QStringList{QString()});
        QCOMPARE(rig.form.tickerTexts, QStringList{QString(32, u' ')});
    }

    void newTaskReplacesThePlayingOne()
    {
        Rig rig;
        rig.playlist(u"a"_s, {kX, kY}, kMinute);
        rig.playlist(u"b"_s, {kZ}, kMinute);
        rig.controller.StartTask(u"a"_s, kSequential, 1);
        rig.timers.advanceTo(10000);
        rig.controller.StartTask(u"b"_s, kLoop, 2);
        QCOMPARE(rig.player.closes, 2);
        QCOMPARE(rig.form.lines, QStringList{kZ});
        QCOMPARE(rig.controller.stepIndex(PlaybackController::StepKind::Task), 0);
        rig.timers.advanceTo(13000);
        QCOMPARE(rig.player.opened, QStringList({kX, kZ}));
        QCOMPARE(rig.player.openedAtMs.last(), 13000);
        QCOMPARE(rig.volumes.last(), 2);
    }

    void emptyOrMissingPlaylistWaits()
    {
        Rig rig;
        rig.form.lines = {u"old line"_s};
        rig.controller.StartTask(u"无此任务"_s, kSequential, 1);
        QVERIFY(rig.form.lines.isEmpty());
        rig.timers.advanceTo(kMinute);
        QVERIFY(rig.player.opened.isEmpty());
        QVERIFY(rig.taskTimerArmed());
    }

    void failingLinesAreSkipped()
    {
        Rig rig;
        rig.playlist(u"t"_s, {kX}, kMinute);
        QVERIFY(WritePlaylist(rig.dir.path(), u"t"_s, {u"/gone.mp3"_s, QString(), kX}));
        rig.controller.StartTask(u"t"_s, kSequential, 1);
        rig.timers.advanceTo(9000);
        QCOMPARE(rig.player.opened, QStringList({u"/gone.mp3"_s, QString(), kX}));
        QCOMPARE(rig.player.openedAtMs, QList<qint64>({3000, 6000, 9000}));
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
        rig.controller.StartTask(u"t"_s, kLoop, volume);
        rig.timers.advanceTo(3000);
        QCOMPARE(rig.volumes, QList<qint64>{applied});
        QCOMPARE(rig.form.slider, applied);
        QCOMPARE(rig.form.label, QString::number(applied));
    }

    void manualPlayAndStops()
    {
        Rig rig;
        rig.playlist(u"t"_s, {kX, kY}, kMinute);
        rig.controller.StartTask(u"t"_s, kSequential, 1);
        rig.controller.manualPlay();
        QVERIFY(!rig.taskTimerArmed());
        QCOMPARE(rig.timers.period(PlaybackController::kManualStepTimer), 3000);
        QCOMPARE(rig.player.closes, 2);
        rig.timers.advanceTo(3000);
        QCOMPARE(rig.player.opened, QStringList{kX});
        QCOMPARE(rig.form.currentTask, u"手动播放"_s);
        QCOMPARE(rig.volumes, QList<qint64>{60000});

        rig.controller.StopPlayback();
        QVERIFY(!rig.timers.isArmed(PlaybackController::kManualStepTimer));
        QCOMPARE(rig.player.currentPosition(), 0.0);
        rig.controller.StartTask(u"t"_s, kSequential, 1);
        rig.controller.stopCurrentPlayback();
        QVERIFY(!rig.taskTimerArmed());
        QCOMPARE(rig.player.closes, 5);
    }

    void manualAddAndDelete()
    {
        Rig rig;
        rig.form.lines = {kX};
        rig.form.toChoose = {kY, kZ};
        rig.controller.addManualFiles();
        QCOMPARE(rig.form.lines, QStringList({kX, kY, kZ}));
        QCOMPARE(rig.form.updateToggles, QList<bool>({false, true}));
        rig.form.toChoose.clear();
        rig.controller.addManualFiles();
        QCOMPARE(rig.form.lines.size(), 3);

        rig.controller.deleteSelectedLine(); // nothing selected
        QCOMPARE(rig.form.lines.size(), 3);
        rig.form.selected = 1;
        rig.controller.deleteSelectedLine();
        QCOMPARE(rig.form.lines, QStringList({kX, kZ}));
        QVERIFY(rig.player.opened.isEmpty());
    }

    // The scheduler reaches the controller and the player through its port.
    void schedulerPortForwards()
    {
        Rig rig;
        rig.playlist(u"t"_s, {kX}, kMinute);
        PlaybackPortAdapter port(rig.controller, rig.player);
        port.StartTask(u"t"_s, kLoop, 7);
        QVERIFY(rig.taskTimerArmed());
        QCOMPARE(port.playState(), 0);
        port.PlaylistStep(PlaylistStepKind::Task);
        QCOMPARE(rig.player.opened, QStringList{kX});
        QCOMPARE(rig.form.currentTask, u"t"_s);
        QVERIFY(port.playState() != 0);
        port.PlaylistStep(PlaylistStepKind::Manual); // still playing: nothing new
        QCOMPARE(rig.player.opened.size(), 1);
        port.closePlayer();
        QCOMPARE(port.playState(), 0);
        port.StopPlayback();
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
