#include "audiooutput.h"
#include "engine.h"
#include "performances.h"
#include "playbackfakes.h"
#include "playlist.h"
#include "poweroffrequester.h"
#include "simulatedtime.h"
#include "taskfile.h"
#include "zones.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

// Thursday 2026-12-24, local time.
qint64 at(int h, int m, int s = 0)
{
    return QDateTime(QDate(2026, 12, 24), QTime(h, m, s)).toMSecsSinceEpoch();
}

class NoPowerOff final : public PowerOffRequester
{
public:
    void requestPowerOff(Done done) override { done(false, u"不关机"_s); }
};

TaskRecord task(const QString& name, const QString& from, const QString& to,
                const QString& mode = u"顺序播放"_s)
{
    return TaskRecord{name, from, to, u"50000"_s, u"每天"_s, mode, {}};
}

// Three zones of one room each, the tasks assigned as given, and the broadcast chosen with a
// server that is not there: the feed runs, the window's player plays here.
bool writeZonedCampus(const QString& dir, const QList<std::pair<QString, QStringList>>& assigned)
{
    ZoneSet zones;
    QString reason;
    bool ok = zones.setZone(u"教学楼"_s, {u"classroom-1"_s}, false, &reason) &&
              zones.setZone(u"操场"_s, {u"field-1"_s}, false, &reason) &&
              zones.setZone(u"宿舍楼"_s, {u"dorm-1"_s}, false, &reason);
    for (const auto& [taskName, names] : assigned)
        ok = ok && zones.assign(taskName, names, &reason);
    AudioOutputSettings output;
    output.kind = AudioOutputSettings::Kind::Broadcast;
    output.stream = u"127.0.0.1:9"_s;
    return ok && zones.write(dir) && output.write(dir);
}

// The engine on simulated time with its window's player and the extra players it makes,
// all scripted with the given item lengths.
struct ZonedEngine
{
    ZonedEngine(const QString& dir, qint64 startMs, const QMap<QString, qint64>& itemLengths)
        : clock(startMs), timers(clock), main(clock), lengths(itemLengths)
    {
        main.lengthMs = lengths;
        EngineEnvironment environment;
        environment.dataDir = dir;
        environment.clock = &clock;
        environment.timers = &timers;
        environment.power = &power;
        environment.player = &main;
        environment.performerPlayer = [this](int) {
            more.push_back(std::make_unique<ScriptedPlayer>(clock));
            more.back()->lengthMs = lengths;
            return more.back().get();
        };
        environment.followFolder = false;
        engine = std::make_unique<Engine>(environment);
        engine->start();
    }

    void runUntil(qint64 ms, int stepMs)
    {
        while (clock.nowMs() < ms) {
            timers.advanceBy(stepMs);
            main.settle();
            for (const auto& p : more)
                p->settle();
        }
    }

    SimulatedClock clock;
    ManualTimerFacility timers;
    ScriptedPlayer main;
    QMap<QString, qint64> lengths;
    std::vector<std::unique_ptr<ScriptedPlayer>> more;
    NoPowerOff power;
    std::unique_ptr<Engine> engine;
};

} // namespace

// The engine with the broadcast chosen and three zones: the occasions that hold different
// zones play at once, each on a player of its own, on simulated time.
class TestPerformances final : public QObject
{
    Q_OBJECT

private slots:
    void zonesHeldByDifferentOccasionsPlayAtOnce();
    void occasionsOfTheComingSecondAreOpenedAheadOnTheirOwnPlayers();
};

void TestPerformances::zonesHeldByDifferentOccasionsPlayAtOnce()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(WriteTaskFile(dir.path(),
                          {
                              task(u"背景音乐"_s, u"08:00:00"_s, u"08:42:00"_s, u"循环播放"_s),
                              task(u"操场通知"_s, u"08:10:00"_s, u"08:12:00"_s),
                              task(u"全校铃"_s, u"08:20:00"_s, u"08:20:10"_s),
                              task(u"宿舍音乐"_s, u"08:30:00"_s, u"08:40:00"_s),
                              task(u"课间音乐"_s, u"08:44:00"_s, u"08:58:00"_s),
                              task(u"操场通知"_s, u"08:45:00"_s, u"08:50:00"_s),
                              task(u"宿舍通知"_s, u"08:46:00"_s, u"08:55:00"_s),
                          }));
    QVERIFY(WritePlaylist(dir.path(), u"背景音乐"_s, {u"/media/music.mp3"_s}));
    QVERIFY(WritePlaylist(dir.path(), u"操场通知"_s, {u"/media/通知.mp3"_s}));
    QVERIFY(WritePlaylist(dir.path(), u"全校铃"_s, {u"/media/铃.mp3"_s}));
    QVERIFY(WritePlaylist(dir.path(), u"宿舍音乐"_s, {u"/media/宿舍.mp3"_s}));
    QVERIFY(WritePlaylist(dir.path(), u"课间音乐"_s, {u"/media/music.mp3"_s}));
    QVERIFY(WritePlaylist(dir.path(), u"宿舍通知"_s, {u"/media/宿舍.mp3"_s}));
    QVERIFY(writeZonedCampus(dir.path(), {{u"操场通知"_s, {u"操场"_s}},
                                          {u"宿舍音乐"_s, {u"宿舍楼"_s}},
                                          {u"课间音乐"_s, {u"操场"_s, u"宿舍楼"_s}},
                                          {u"宿舍通知"_s, {u"宿舍楼"_s}}}));
    ZonedEngine rig(dir.path(), at(7, 59, 30),
                    {{u"/media/music.mp3"_s, 3'600'000},
                     {u"/media/通知.mp3"_s, 600'000},
                     {u"/media/铃.mp3"_s, 5'000},
                     {u"/media/宿舍.mp3"_s, 600'000}});
    Engine& engine = *rig.engine;
    ScriptedPlayer& main = rig.main;
    const auto& more = rig.more;
    const auto runUntil = [&](qint64 ms) {
        rig.runUntil(ms, 250);
    };
    // "zone: task item" for every zone, "zone: -" where nothing plays.
    const auto picture = [&] {
        QStringList out;
        for (const Engine::ZonePlaying& z : engine.zonesNowPlaying())
            out << z.zone + u": "_s +
                       (z.now.task.isEmpty() ? u"-"_s : z.now.task + u' ' + z.now.item);
        return out;
    };
    const QString music = u"背景音乐 /media/music.mp3"_s;

    runUntil(at(8, 5));
    QCOMPARE(picture(),
             (QStringList{u"教学楼: "_s + music, u"操场: "_s + music, u"宿舍楼: "_s + music}));
    QVERIFY(engine.performances().zoned());

    // 操场 alone hears its announcement, on a second player; the music plays on elsewhere.
    runUntil(at(8, 11));
    QCOMPARE(picture(), (QStringList{u"教学楼: "_s + music, u"操场: 操场通知 /media/通知.mp3"_s,
                                     u"宿舍楼: "_s + music}));
    QCOMPARE(more.size(), size_t(1));
    QCOMPARE(more[0]->opened, QStringList{u"/media/通知.mp3"_s});
    // 操场 back: it joins the music where it is, which was never opened again.
    runUntil(at(8, 13));
    QCOMPARE(picture(),
             (QStringList{u"教学楼: "_s + music, u"操场: "_s + music, u"宿舍楼: "_s + music}));
    QCOMPARE(main.opened, QStringList{u"/media/music.mp3"_s});

    // The bell for the whole campus cuts the music everywhere; it goes on where it was cut.
    runUntil(at(8, 20, 5));
    QCOMPARE(picture(),
             (QStringList{u"教学楼: 全校铃 /media/铃.mp3"_s, u"操场: 全校铃 /media/铃.mp3"_s,
                          u"宿舍楼: 全校铃 /media/铃.mp3"_s}));
    runUntil(at(8, 21));
    QCOMPARE(picture(),
             (QStringList{u"教学楼: "_s + music, u"操场: "_s + music, u"宿舍楼: "_s + music}));
    QCOMPARE(main.opened.size(), 3);
    QCOMPARE(main.opened.last(), u"/media/music.mp3"_s);
    QVERIFY2(qAbs(main.openedFromSecs.last() - 1200.0) < 1.0,
             qPrintable(QString::number(main.openedFromSecs.last())));

    // Two zones play different tasks at once; the second player is used again.
    runUntil(at(8, 35));
    QCOMPARE(picture(), (QStringList{u"教学楼: "_s + music, u"操场: "_s + music,
                                     u"宿舍楼: 宿舍音乐 /media/宿舍.mp3"_s}));
    QCOMPARE(more.size(), size_t(1));
    QCOMPARE(more[0]->opened.last(), u"/media/宿舍.mp3"_s);
    runUntil(at(8, 41));
    QCOMPARE(picture(),
             (QStringList{u"教学楼: "_s + music, u"操场: "_s + music, u"宿舍楼: "_s + music}));
    QCOMPARE(main.opened.size(), 3);

    // Music for 操场 and 宿舍楼 on the window's player loses 操场, then 宿舍楼 (it is cut
    // there and the window's player takes the next start); when 操场 is free again it goes
    // on on the second player, from where it was cut.
    const QString breakMusic = u"课间音乐 /media/music.mp3"_s;
    runUntil(at(8, 46, 5));
    QCOMPARE(picture(), (QStringList{u"教学楼: -"_s, u"操场: 操场通知 /media/通知.mp3"_s,
                                     u"宿舍楼: 宿舍通知 /media/宿舍.mp3"_s}));
    QCOMPARE(main.opened.last(), u"/media/宿舍.mp3"_s);
    runUntil(at(8, 50, 5));
    QCOMPARE(picture(), (QStringList{u"教学楼: -"_s, u"操场: "_s + breakMusic,
                                     u"宿舍楼: 宿舍通知 /media/宿舍.mp3"_s}));
    QCOMPARE(more.size(), size_t(1));
    QCOMPARE(more[0]->opened.last(), u"/media/music.mp3"_s);
    QVERIFY2(qAbs(more[0]->openedFromSecs.last() - 120.0) < 1.0,
             qPrintable(QString::number(more[0]->openedFromSecs.last())));
    const qsizetype opened = more[0]->opened.size();
    runUntil(at(8, 56));
    QCOMPARE(picture(),
             (QStringList{u"教学楼: -"_s, u"操场: "_s + breakMusic, u"宿舍楼: "_s + breakMusic}));
    QCOMPARE(more[0]->opened.size(), opened);
    engine.stop();
}

// Two announcements for two zones start in the same second while the music plays on the
// window's player: each is opened ahead, held, on a player of its own (made at their first
// round, and kept), and at its second only let go there.
void TestPerformances::occasionsOfTheComingSecondAreOpenedAheadOnTheirOwnPlayers()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(WriteTaskFile(dir.path(),
                          {
                              task(u"背景音乐"_s, u"08:00:00"_s, u"08:30:00"_s, u"循环播放"_s),
                              task(u"操场通知"_s, u"08:05:00"_s, u"08:06:00"_s),
                              task(u"宿舍通知"_s, u"08:05:00"_s, u"08:06:00"_s),
                              task(u"操场通知"_s, u"08:10:00"_s, u"08:12:00"_s),
                              task(u"宿舍通知"_s, u"08:10:00"_s, u"08:12:00"_s),
                          }));
    QVERIFY(WritePlaylist(dir.path(), u"背景音乐"_s, {u"/media/music.mp3"_s}));
    QVERIFY(WritePlaylist(dir.path(), u"操场通知"_s, {u"/media/通知.mp3"_s}));
    QVERIFY(WritePlaylist(dir.path(), u"宿舍通知"_s, {u"/media/宿舍.mp3"_s}));
    QVERIFY(writeZonedCampus(dir.path(),
                             {{u"操场通知"_s, {u"操场"_s}}, {u"宿舍通知"_s, {u"宿舍楼"_s}}}));
    ZonedEngine rig(dir.path(), at(8, 4, 50),
                    {{u"/media/music.mp3"_s, 3'600'000},
                     {u"/media/通知.mp3"_s, 600'000},
                     {u"/media/宿舍.mp3"_s, 600'000}});
    Engine& engine = *rig.engine;
    ScriptedPlayer& main = rig.main;
    auto& more = rig.more;
    const auto runUntil = [&](qint64 ms) {
        rig.runUntil(ms, 50);
    };
    // Each extra player as "item opened at ms before the second, held or playing".
    const auto extras = [&] {
        QStringList out;
        for (const auto& p : more)
            for (qsizetype i = 0; i < p->opened.size(); ++i)
                out << QStringLiteral("%1 %2 %3")
                           .arg(p->opened.at(i))
                           .arg(p->openedAtMs.at(i) - at(8, 10))
                           .arg(p->autoStart ? u"playing"_s : u"held"_s);
        out.sort();
        return out;
    };
    // The first round makes the two players (nothing is made ahead of a start).
    runUntil(at(8, 9, 59) + 900);
    QCOMPARE(main.opened, QStringList{u"/media/music.mp3"_s});
    QCOMPARE(more.size(), size_t(2));
    for (const auto& p : more) {
        QCOMPARE(p->opened.size(), 2);
        p->opened.removeFirst();
        p->openedAtMs.removeFirst();
        p->unpaused.clear();
    }
    QCOMPARE(extras(),
             (QStringList{u"/media/宿舍.mp3 -300 held"_s, u"/media/通知.mp3 -300 held"_s}));
    runUntil(at(8, 10) + 100);
    QCOMPARE(extras(),
             (QStringList{u"/media/宿舍.mp3 -300 playing"_s, u"/media/通知.mp3 -300 playing"_s}));
    // Let go in their second, and only then.
    for (const auto& p : more) {
        QCOMPARE(p->unpaused.size(), 1);
        QVERIFY2(p->unpaused.first() >= at(8, 10) && p->unpaused.first() < at(8, 10) + 50,
                 qPrintable(QString::number(p->unpaused.first() - at(8, 10))));
    }
    QCOMPARE(main.opened, QStringList{u"/media/music.mp3"_s});
    engine.stop();
}

QTEST_GUILESS_MAIN(TestPerformances)
#include "tst_performances.moc"
