#include "engine.h"
#include "playbackcontroller.h"
#include "playbackfakes.h"
#include "playlist.h"
#include "poweroffrequester.h"
#include "simulatedtime.h"
#include "taskfile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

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

bool writeText(const QString& path, const QString& text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text.toUtf8()) == text.toUtf8().size();
}

// "zone: task item" for every zone, "zone: -" where nothing plays.
QStringList picture(const Engine& engine)
{
    QStringList out;
    for (const Engine::ZonePlaying& z : engine.zonesNowPlaying())
        out << z.zone + u": "_s +
                   (z.now.task.isEmpty() ? u"-"_s
                                         : z.now.task + u' ' + z.now.item.section(u'/', -1));
    return out;
}

} // namespace

// What every zone hears, as 概览 shows it: the task that holds the speakers in the zones it
// covers, nothing in the others, the form's own playlist everywhere, and no list without
// zones.
class TestZonesNowPlaying final : public QObject
{
    Q_OBJECT
private slots:
    void eachZoneHearsWhatItsTasksCover_data()
    {
        QTest::addColumn<bool>("zones");
        QTest::addColumn<qint64>("when");
        QTest::addColumn<QStringList>("heard");
        const QStringList none{u"教学楼: -"_s, u"操场: -"_s, u"宿舍楼: -"_s};
        QTest::newRow("before the first task") << true << at(7, 59) << none;
        QTest::newRow("a task of 操场 and 宿舍楼")
            << true << at(8, 0, 5)
            << QStringList{u"教学楼: -"_s, u"操场: 早操 早操.mp3"_s, u"宿舍楼: 早操 早操.mp3"_s};
        QTest::newRow("a task of the whole campus")
            << true << at(8, 20, 5)
            << QStringList{u"教学楼: 升旗 国歌.mp3"_s, u"操场: 升旗 国歌.mp3"_s,
                           u"宿舍楼: 升旗 国歌.mp3"_s};
        QTest::newRow("a task whose zones are all gone") << true << at(8, 40, 5) << none;
        QTest::newRow("no zones defined") << false << at(8, 0, 5) << QStringList();
    }
    void eachZoneHearsWhatItsTasksCover()
    {
        QFETCH(bool, zones);
        QFETCH(qint64, when);
        QFETCH(QStringList, heard);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(WriteTaskFile(
            dir.path(),
            {{u"早操"_s, u"08:00:00"_s, u"08:10:00"_s, u"50000"_s, u"每天"_s, u"顺序播放"_s, {}},
             {u"升旗"_s, u"08:20:00"_s, u"08:30:00"_s, u"50000"_s, u"每天"_s, u"顺序播放"_s, {}},
             {u"旧广播"_s,
              u"08:40:00"_s,
              u"08:50:00"_s,
              u"50000"_s,
              u"每天"_s,
              u"顺序播放"_s,
              {}}}));
        QVERIFY(WritePlaylist(dir.path(), u"早操"_s, {u"/media/早操.mp3"_s}));
        QVERIFY(WritePlaylist(dir.path(), u"升旗"_s, {u"/media/国歌.mp3"_s}));
        QVERIFY(WritePlaylist(dir.path(), u"旧广播"_s, {u"/media/通知.mp3"_s}));
        if (zones) {
            QVERIFY(writeText(dir.filePath(u"zones.conf"_s),
                              u"[教学楼]\nroom=classroom-1\n\n[操场]\nroom=field-1\n\n"
                              u"[宿舍楼]\nroom=dorm-1\n"_s));
            QVERIFY(writeText(dir.filePath(u"zone-tasks.conf"_s),
                              u"早操\t操场\t宿舍楼\n旧广播\t体育馆\n"_s));
        }
        SimulatedClock clock(at(7, 58));
        ManualTimerFacility timers(clock);
        ScriptedPlayer player(clock);
        player.lengthMs = {{u"/media/早操.mp3"_s, 600000},
                           {u"/media/国歌.mp3"_s, 600000},
                           {u"/media/通知.mp3"_s, 600000}};
        NoPowerOff power;
        EngineEnvironment environment;
        environment.dataDir = dir.path();
        environment.clock = &clock;
        environment.timers = &timers;
        environment.power = &power;
        environment.player = &player;
        environment.followFolder = false;
        Engine engine(environment);
        engine.start();
        while (clock.nowMs() < when) {
            timers.advanceBy(250);
            player.settle();
        }
        QCOMPARE(picture(engine), heard);
        for (const Engine::ZonePlaying& z : engine.zonesNowPlaying())
            if (!z.now.task.isEmpty())
                QVERIFY2(z.now.positionSecs > 4.0, "how long the item has played");

        // The form's own playlist is heard in every zone.
        engine.stopCurrent();
        engine.playback().LoadTaskPlaylist(u"升旗"_s, u"顺序播放"_s);
        engine.playback().manualPlay();
        timers.advanceBy(250);
        QStringList everywhere;
        for (const QString& line : heard)
            everywhere << line.section(u':', 0, 0) + u": 手动播放 国歌.mp3"_s;
        QCOMPARE(picture(engine), everywhere);
    }
};

QTEST_MAIN(TestZonesNowPlaying)
#include "tst_zonesnowplaying.moc"
