#include "engine.h"
#include "fakeprompts.h"
#include "headlessprogram.h"
#include "playbackfakes.h"
#include "playlist.h"
#include "playrecord.h"
#include "poweroffrequester.h"
#include "simulatedtime.h"
#include "taskfile.h"
#include "tavoletview.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Monday 2027-03-01, local time.
qint64 at(int h, int m, int s = 0)
{
    return QDateTime(QDate(2027, 3, 1), QTime(h, m, s)).toMSecsSinceEpoch();
}

TaskRecord task(const QString& name, const QString& start, const QString& end, const QString& days,
                const QString& mode)
{
    return {name, start, end, u"50000"_s, days, mode, {}};
}

// A power-off that is never asked for: the morning has no shutdown.
class NoPowerOff final : public PowerOffRequester
{
public:
    void requestPowerOff(Done done) override { done(false, u"不关机"_s); }
};

// A school's Monday morning: a timetable as schools write it, with a bell that interrupts
// background music, back-to-back tasks, a weekday-only task and a line that cannot be played.
void writeMorning(const QString& dir, ScriptedPlayer& player)
{
    QVERIFY(WriteTaskFile(
        dir, {task(u"起床音乐"_s, u"06:30:00"_s, u"06:45:00"_s, u"每天"_s, u"顺序播放"_s),
              task(u"早读铃"_s, u"07:20:00"_s, u"07:20:30"_s, u"周一,周二,周三,周四,周五"_s,
                   u"顺序播放"_s),
              task(u"升旗仪式"_s, u"07:50:00"_s, u"08:10:00"_s, u"周一"_s, u"顺序播放"_s),
              task(u"课间音乐"_s, u"09:35:00"_s, u"10:05:00"_s, u"每天"_s, u"循环播放"_s),
              task(u"眼保健操"_s, u"09:50:00"_s, u"09:55:00"_s, u"每天"_s, u"顺序播放"_s),
              task(u"周末广播"_s, u"10:00:00"_s, u"10:30:00"_s, u"周六,周日"_s, u"顺序播放"_s),
              task(u"午间新闻"_s, u"11:50:00"_s, u"12:00:00"_s, u"每天"_s, u"随机播放"_s)}));
    const std::pair<QString, QStringList> lists[] = {
        {u"起床音乐"_s, {u"/media/晨曲.mp3"_s, u"/media/晨曲2.mp3"_s}},
        {u"早读铃"_s, {u"/media/铃.wav"_s}},
        {u"升旗仪式"_s, {u"/media/国歌.mp3"_s, u"/media/缺失.mp3"_s, u"/media/讲话.mp3"_s}},
        {u"课间音乐"_s, {u"/media/轻音乐1.mp3"_s, u"/media/轻音乐2.mp3"_s}},
        {u"眼保健操"_s, {u"/media/眼保健操.mp3"_s}},
        {u"周末广播"_s, {u"/media/铃.wav"_s}},
        {u"午间新闻"_s, {u"http://127.0.0.1:1/news"_s, u"/media/铃.wav"_s}}};
    for (const auto& [name, lines] : lists)
        QVERIFY(WritePlaylist(dir, name, lines));
    player.lengthMs = {{u"/media/晨曲.mp3"_s, 200000},    {u"/media/晨曲2.mp3"_s, 400000},
                       {u"/media/铃.wav"_s, 8000},        {u"/media/国歌.mp3"_s, 46000},
                       {u"/media/讲话.mp3"_s, 300000},    {u"/media/轻音乐1.mp3"_s, 250000},
                       {u"/media/轻音乐2.mp3"_s, 190000}, {u"/media/眼保健操.mp3"_s, 290000}};
}

// The record of one face's morning: every line, but which face started and ended.
QStringList recordOf(const QString& dir)
{
    QStringList lines;
    for (const PlayRecord::Entry& e : PlayRecord::read(dir, 100000)) {
        const bool face = e.kind == PlayRecord::ProgramStart || e.kind == PlayRecord::ProgramEnd;
        lines.prepend(e.time + u' ' + e.kind + u' ' + e.task + u' ' + (face ? u""_s : e.detail));
    }
    return lines;
}

// An engine on the simulated clock and the scripted player, not following the folder.
EngineEnvironment simulated(const QString& dir, SimulatedClock& clock, ManualTimerFacility& timers,
                            PowerOffRequester& power, MediaPlayer& player)
{
    EngineEnvironment environment;
    environment.dataDir = dir;
    environment.clock = &clock;
    environment.timers = &timers;
    environment.power = &power;
    environment.player = &player;
    environment.followFolder = false;
    return environment;
}

// Runs the morning on the simulated clock, the player reporting every end as it comes due.
void runMorning(SimulatedClock& clock, ManualTimerFacility& timers, ScriptedPlayer& player)
{
    while (clock.nowMs() < at(12, 5)) {
        timers.advanceBy(250);
        player.settle();
    }
}

} // namespace

// The window and the program without a window are faces on one engine: on the same folder
// and the same simulated clock they play the same and record the same.
class TestFaces final : public QObject
{
    Q_OBJECT

private slots:
    void windowAndHeadlessRecordTheSameMorning()
    {
        QStringList records[2];
        for (int face = 0; face < 2; ++face) {
            QTemporaryDir dir;
            QVERIFY(dir.isValid());
            SimulatedClock clock(at(6, 0));
            ManualTimerFacility timers(clock);
            ScriptedPlayer player(clock);
            NoPowerOff power;
            writeMorning(dir.path(), player);
            if (QTest::currentTestFailed())
                return;
            FakePrompts prompts;
            if (face == 0) {
                ViewEnvironment environment;
                environment.dataDir = dir.path();
                environment.clock = &clock;
                environment.timers = &timers;
                environment.power = &power;
                environment.prompts = &prompts;
                environment.player = &player;
                environment.face = u"窗口"_s;
                CTavoletView view(environment);
                view.OnInitialUpdate();
                runMorning(clock, timers, player);
                view.engine().stop();
            } else {
                HeadlessProgram program(simulated(dir.path(), clock, timers, power, player));
                program.start();
                runMorning(clock, timers, player);
            }
            records[face] = recordOf(dir.path());
        }
        QCOMPARE(records[1], records[0]);
        // The morning as it was heard, both faces alike.
        const QStringList kinds = [&] {
            QStringList out;
            for (const QString& line : records[0])
                out << line.section(u' ', 1, 3).trimmed();
            return out;
        }();
        QVERIFY2(kinds.contains(u"07:50:00 开始 升旗仪式"_s), qPrintable(kinds.join(u'\n')));
        QVERIFY(kinds.contains(u"09:50:00 开始 眼保健操"_s));
        QVERIFY(kinds.contains(u"09:55:00 继续 课间音乐"_s));
        QVERIFY(!kinds.join(u'\n').contains(u"周末广播"_s));
        QVERIFY(records[0].first().contains(PlayRecord::ProgramStart));
        QVERIFY(records[0].last().contains(PlayRecord::ProgramEnd));
    }

    // The program stalls three seconds across the eye exercises' start at 09:50:00, which
    // interrupts the music: 09:49:59 to 09:50:01 are handled at once, and the entries of the
    // burst carry their own second, not the moment they were written; the exercises' item is
    // recorded once the player says it is heard, the music's only once, when it was heard.
    void burstOfSecondsIsRecordedInItsSeconds()
    {
        QTemporaryDir dir;
        SimulatedClock clock(at(9, 49, 50));
        ManualTimerFacility timers(clock);
        ScriptedPlayer player(clock);
        player.reportsHeard = true;
        player.openingMs = 20;
        NoPowerOff power;
        writeMorning(dir.path(), player);
        Engine engine(simulated(dir.path(), clock, timers, power, player));
        engine.start();
        timers.advanceTo(at(9, 49, 58) + 500);
        player.settle();
        clock.setNowMs(at(9, 50, 1) + 500); // the stall: no timer ran since 09:49:58.5
        timers.advanceBy(600);
        player.settle();
        QStringList lines;
        for (const QString& line : recordOf(dir.path()))
            if (line.startsWith(u"2027-03-01 09:5"_s))
                lines << line.mid(11).trimmed();
        QCOMPARE(lines, (QStringList{u"09:50:00 开始 眼保健操 顺序播放 音量 50000"_s,
                                     u"09:50:00 播放 眼保健操 /media/眼保健操.mp3"_s}));
        QVERIFY2(recordOf(dir.path()).filter(u"轻音乐"_s).size() == 1,
                 qPrintable(recordOf(dir.path()).join(u'\n')));
    }

    // The clock is set 20 minutes forward during the eye exercises (a jump: everything is
    // taken up afresh at 10:11, when nothing is under way): the exercises get their stop
    // line, in the second the jump was handled, and nothing else of the jumped-over time.
    void jumpRecordsTheStopOfWhatItDrops()
    {
        QTemporaryDir dir;
        SimulatedClock clock(at(9, 51));
        ManualTimerFacility timers(clock);
        ScriptedPlayer player(clock);
        player.reportsHeard = true;
        NoPowerOff power;
        writeMorning(dir.path(), player);
        Engine engine(simulated(dir.path(), clock, timers, power, player));
        engine.start();
        timers.advanceBy(1500);
        player.settle();
        timers.stepWallClock(20 * 60000);
        timers.advanceBy(1500);
        player.settle();
        QStringList lines;
        for (const QString& line : recordOf(dir.path()))
            lines << line.mid(11).section(u' ', 0, 2);
        QCOMPARE(lines.filter(u"眼保健操"_s),
                 (QStringList{u"09:51:01 开始 眼保健操"_s, u"09:51:01 播放 眼保健操"_s,
                              u"10:11:02 停止 眼保健操"_s}));
        QVERIFY2(lines.filter(u"课间音乐"_s).isEmpty(), qPrintable(lines.join(u'\n')));
    }

    // A task added from any face shows as the next bell at once, not at the next second.
    void nextBellFollowsAnEditAtOnce()
    {
        QTemporaryDir dir;
        SimulatedClock clock(at(7, 0));
        ManualTimerFacility timers(clock);
        ScriptedPlayer player(clock);
        NoPowerOff power;
        Engine engine(simulated(dir.path(), clock, timers, power, player));
        engine.start();
        timers.advanceBy(1500);
        QCOMPARE(engine.nextActionText(), u"今天没有更多播放任务"_s);
        QSignalSpy shown(&engine, &Engine::nextActionChanged);
        engine.session().addTask(
            task(u"升旗"_s, u"08:00:00"_s, u"08:15:00"_s, u"每天"_s, u"顺序播放"_s),
            {u"/media/国歌.mp3"_s});
        QCOMPARE(shown.size(), 1);
        QVERIFY2(engine.nextActionText().startsWith(u"下一个：08:00:00 升旗"_s),
                 qPrintable(engine.nextActionText()));
    }
};

QTEST_MAIN(TestFaces)
#include "tst_faces.moc"
