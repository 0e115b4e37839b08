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

#include <QDateTime>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

QString at(qint64 secs)
{
    return QDateTime::fromSecsSinceEpoch(secs).toString(u"HH:mm:ss"_s);
}

TaskRecord task(const QString& name, qint64 from, qint64 to)
{
    return TaskRecord{name, at(from), at(to), u"65535"_s, u"每天"_s, u"顺序播放"_s, {}};
}

// The client ids snapclient gives itself: its host id, and its instance after a "#" when
// that is not 1.
QString room(int r)
{
    return r == 0 ? u"room1"_s : u"room%1#%1"_s.arg(r + 1);
}

} // namespace

// "本机" as a member of a zone: six real rooms in three zones (教学楼: room1, room2; 宿舍楼:
// room3, room4 and 本机; 操场: room5, room6) behind a real snapserver, the whole program's
// engine, and this computer's device a real PulseAudio null sink whose monitor is recorded
// with the wall time of every frame.
class TestZoneLocal final : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    SnapRooms m_rooms;
    TimedMonitor m_here;
    std::unique_ptr<Engine> m_engine;

    void waitHeard(double until)
    {
        const auto done = [&] {
            for (int r = 0; r < m_rooms.roomCount(); ++r)
                if (m_rooms.recordedUntil(r) < until)
                    return false;
            return m_here.recordedUntil() >= until;
        };
        QTRY_VERIFY2_WITH_TIMEOUT(done(), "the rooms' files or the null sink's monitor stopped",
                                  int((until - SnapRooms::wallSecs()) * 1000) + 10000);
    }
    void writeZones(const std::function<void(ZoneSet&)>& edit)
    {
        ZoneSet zones = ZoneSet::read(m_dir.path());
        edit(zones);
        QVERIFY(zones.write(m_dir.path()));
    }
    // A task of its own for the zones given (none: 全校), starting in a few seconds.
    qint64 schedule(const QString& name, const QStringList& zones)
    {
        const qint64 s = qint64(SnapRooms::wallSecs()) + 4;
        if (!WriteTaskFile(m_dir.path(), {task(name, s, s + 2)}))
            return -1;
        // After song.ini names the task: the zone file keeps only the tasks it holds.
        ZoneSet set = ZoneSet::read(m_dir.path());
        QString reason;
        if (!set.assign(name, zones, &reason) || !set.write(m_dir.path()))
            return -1;
        return s;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY2(m_rooms.available() && m_rooms.roomCount() == 6,
                 "needs the harness's snapzones service");
        QVERIFY2(!qEnvironmentVariableIsEmpty("PULSE_SERVER"), "needs the harness's pulse service");
        const QString dir = m_dir.path();
        QVERIFY(MediaFixtures::makeTone(m_dir.filePath(u"tone.wav"_s), 1.0, 660));
        for (const QString& name : {u"宿舍铃"_s, u"全校铃"_s, u"操场铃"_s, u"本机铃"_s})
            QVERIFY(WritePlaylist(dir, name, {m_dir.filePath(u"tone.wav"_s)}));
        QVERIFY(WriteTaskFile(dir, {}));

        AudioOutputSettings settings;
        settings.kind = AudioOutputSettings::Kind::Broadcast;
        settings.stream = m_rooms.stream();
        settings.control = qEnvironmentVariable("TAVOLET_SNAP_CONTROL");
        QVERIFY(settings.write(dir));
        writeZones([](ZoneSet& zones) {
            QString reason;
            QVERIFY(zones.setZone(u"教学楼"_s, {u"room1"_s, room(1)}, false, &reason));
            QVERIFY(zones.setZone(u"宿舍楼"_s, {room(2), room(3)}, true, &reason));
            QVERIFY(zones.setZone(u"操场"_s, {room(4), room(5)}, false, &reason));
        });

        QVERIFY2(m_here.start(), "parec could not record the null sink's monitor");
        EngineEnvironment env;
        env.dataDir = dir;
        env.playerOptions.backend = PlayerBackend::SoundServer;
        m_engine = std::make_unique<Engine>(env);
        m_engine->start();
        QTRY_VERIFY_WITH_TIMEOUT(m_engine->output().broadcasting(), 10000);
        const LocalZoneOutput* here = m_engine->output().localZoneOutput();
        QTRY_VERIFY2_WITH_TIMEOUT(here->isActive() && here->isOpen(),
                                  "本机 is in a zone, but this computer's device was not opened",
                                  10000);
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                int inZones = 0;
                for (const ZoneGroups::Room& r : m_engine->zoneGroups().rooms())
                    inZones += r.connected && !r.zone.isEmpty() ? 1 : 0;
                return inZones == 6;
            }(),
            10000);
        m_rooms.startSampling();
    }

    void cleanupTestCase()
    {
        m_rooms.stopSampling();
        m_engine.reset();
        m_here.stop();
        m_rooms.endRestarted();
    }

    void heardHereInStepWithTheRooms_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("zones");
        QTest::addColumn<QList<int>>("rooms");
        QTest::addColumn<bool>("here");
        QTest::newRow("the zone with 本机")
            << u"宿舍铃"_s << QStringList{u"宿舍楼"_s} << QList<int>{2, 3} << true;
        QTest::newRow("every zone")
            << u"全校铃"_s << QStringList{} << QList<int>{0, 1, 2, 3, 4, 5} << true;
        QTest::newRow("another zone")
            << u"操场铃"_s << QStringList{u"操场"_s} << QList<int>{4, 5} << false;
    }
    void heardHereInStepWithTheRooms()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, zones);
        QFETCH(QList<int>, rooms);
        QFETCH(bool, here);
        const qint64 s = schedule(name, zones);
        QVERIFY(s > 0);
        waitHeard(s + 1.5);
        for (int r = 0; r < m_rooms.roomCount(); ++r) {
            const double onset = m_rooms.onset(r, s - 1.5, s + 1.5);
            if (rooms.contains(r))
                QVERIFY2(onset >= s && onset < s + 0.1,
                         qPrintable(room(r) + u" heard it at %1 s"_s.arg(onset - s)));
            else
                QVERIFY2(m_rooms.rms(r, s - 0.5, s + 1.5) < 0.001, qPrintable(room(r)));
        }
        if (!here) {
            const double level = m_here.rms(s - 1.5, s + 1.5);
            qInfo("this computer: RMS %.5f while another zone plays", level);
            QVERIFY2(level < 0.001, qPrintable(QString::number(level)));
            return;
        }
        const double local = m_here.onset(s - 1.5, s + 1.5);
        qInfo("this computer: %+.1f ms from its second", (local - s) * 1000);
        QVERIFY2(local >= s - 0.005 && local < s + 0.1, qPrintable(QString::number(local - s)));
        for (int r : rooms) {
            const double d = local - m_rooms.onset(r, s - 1.5, s + 1.5);
            qInfo("  %s: this computer %+.1f ms from it", qPrintable(room(r)), d * 1000);
            QVERIFY2(std::abs(d) < 0.010, qPrintable(room(r) + u' ' + QString::number(d)));
        }
        // The whole tone, once: nothing of it comes again a buffer later.
        QVERIFY(m_here.rms(s + 0.2, s + 0.8) > 0.1);
        QVERIFY2(m_here.rms(local + 1.05, s + 2.5) < 0.001, "heard again after its end");
    }

    // Without the broadcast every item plays on this computer as it always has: once, in its
    // second, and not once more from the zone's stream.
    void withoutTheBroadcastItIsHeardHereOnce()
    {
        QVERIFY(m_rooms.stop(u"server"_s));
        QTRY_VERIFY_WITH_TIMEOUT(!m_engine->output().broadcasting(), 5000);
        QVERIFY(!m_engine->output().localZoneOutput()->isActive());
        const qint64 s = schedule(u"本机铃"_s, {u"宿舍楼"_s});
        QVERIFY(s > 0);
        QTRY_VERIFY_WITH_TIMEOUT(m_here.recordedUntil() > s + 3, 10000);
        const double local = m_here.onset(s - 1.5, s + 3);
        qInfo("local fallback: %+.1f ms from its second", (local - s) * 1000);
        QVERIFY2(local >= s - 0.02 && local < s + 0.1, qPrintable(QString::number(local - s)));
        QVERIFY2(m_here.rms(local + 1.05, s + 3) < 0.001, "heard twice");

        QVERIFY(m_rooms.restart(u"server"_s));
        QTRY_VERIFY_WITH_TIMEOUT(m_engine->output().broadcasting(), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(m_engine->output().localZoneOutput()->isActive(), 5000);
    }
};

QTEST_GUILESS_MAIN(TestZoneLocal)
#include "tst_zonelocal.moc"
