#include "announcement.h"
#include "audiooutput.h"
#include "engine.h"
#include "mediafixtures.h"
#include "monitorrecorder.h"
#include "outputrouter.h"
#include "playlist.h"
#include "playrecord.h"
#include "snapcontrol.h"
#include "snaprooms.h"
#include "taskfile.h"
#include "zonegroups.h"
#include "zones.h"

#include <QDateTime>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

QString at(qint64 secs)
{
    return QDateTime::fromSecsSinceEpoch(secs).toString(u"HH:mm:ss"_s);
}

TaskRecord task(const QString& name, qint64 from, qint64 to, const QString& mode = u"顺序播放"_s)
{
    return TaskRecord{name, at(from), at(to), u"65535"_s, u"每天"_s, mode, {}};
}

double spreadOf(const QList<double>& values)
{
    const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
    return *hi - *lo;
}

} // namespace

// Six rooms in three zones (教学楼: room1, room2; 宿舍楼: room3, room4; 操场: room5, room6),
// a real snapserver with a source for each zone, and the whole program's engine: the groups
// and streams it sets on the server, and what every room hears.
class TestZoneSound final : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    SnapRooms m_rooms;
    std::unique_ptr<Engine> m_engine;

    // The client ids snapclient gives itself: its host id, and its instance after a "#"
    // when that is not 1.
    static QString room(int r) { return r == 0 ? u"room1"_s : u"room%1#%1"_s.arg(r + 1); }
    void waitRooms(double until)
    {
        const auto done = [&] {
            for (int r = 0; r < m_rooms.roomCount(); ++r)
                if (m_rooms.recordedUntil(r) < until)
                    return false;
            return true;
        };
        QTRY_VERIFY_WITH_TIMEOUT(done(), int((until - SnapRooms::wallSecs()) * 1000) + 10000);
    }
    // Each room's stream as the server says (client id → stream id).
    QMap<QString, QString> streams() const
    {
        // The answer may come after this returns: it fills a map of its own.
        auto map = std::make_shared<QMap<QString, QString>>();
        auto done = std::make_shared<bool>(false);
        m_engine->zoneGroups().control().call(
            u"Server.GetStatus"_s, {}, [map, done](const QJsonValue& result, const QString&) {
                for (const QJsonValue g :
                     result.toObject()[u"server"_s].toObject()[u"groups"_s].toArray())
                    for (const QJsonValue c : g.toObject()[u"clients"_s].toArray())
                        map->insert(c.toObject()[u"id"_s].toString(),
                                    g.toObject()[u"stream_id"_s].toString());
                *done = true;
            });
        if (!QTest::qWaitFor([&] { return *done; }, 5000))
            return {};
        return *map;
    }
    bool groupsAre(const QMap<QString, QString>& expected) const
    {
        const QMap<QString, QString> now = streams();
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            if (now.value(it.key()) != it.value())
                return false;
        return true;
    }
    void writeZones(const std::function<void(ZoneSet&)>& edit)
    {
        ZoneSet zones = ZoneSet::read(m_dir.path());
        edit(zones);
        QVERIFY(zones.write(m_dir.path()));
    }
    // Onsets in [from, to) of every room; -1 where a room hears nothing.
    QList<double> onsets(double from, double to)
    {
        QList<double> list;
        for (int r = 0; r < m_rooms.roomCount(); ++r)
            list << m_rooms.onset(r, from, to);
        return list;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY2(m_rooms.available() && m_rooms.roomCount() == 6,
                 "needs the harness's snapzones service");
        const QString dir = m_dir.path();
        QVERIFY(MediaFixtures::makeTone(m_dir.filePath(u"bell.wav"_s), 1.0, 880));
        QVERIFY(MediaFixtures::makeTone(m_dir.filePath(u"dorm.wav"_s), 1.0, 440));
        for (const QString& name : {u"全校铃"_s, u"音量铃"_s, u"操场铃"_s})
            QVERIFY(WritePlaylist(dir, name, {m_dir.filePath(u"bell.wav"_s)}));
        QVERIFY(WritePlaylist(dir, u"宿舍铃"_s, {m_dir.filePath(u"dorm.wav"_s)}));
        QVERIFY(WriteTaskFile(dir, {}));

        AudioOutputSettings settings;
        settings.kind = AudioOutputSettings::Kind::Broadcast;
        settings.stream = m_rooms.stream();
        settings.control = qEnvironmentVariable("TAVOLET_SNAP_CONTROL");
        QVERIFY(settings.write(dir));
        writeZones([](ZoneSet& zones) {
            QString reason;
            zones.setZone(u"教学楼"_s, {u"room1"_s, room(1)}, false, &reason);
            zones.setZone(u"宿舍楼"_s, {room(2), room(3)}, false, &reason);
            zones.setZone(u"操场"_s, {room(4), room(5)}, false, &reason);
        });

        EngineEnvironment env;
        env.dataDir = dir;
        env.playerOptions.backend = PlayerBackend::SoundServer;
        m_engine = std::make_unique<Engine>(env);
        m_engine->start();
        QTRY_VERIFY_WITH_TIMEOUT(m_engine->output().broadcasting(), 10000);
        // The buffer of the configuration the harness's server was started with.
        QCOMPARE(m_engine->output().leadMs(), 1000 - OutputRouter::kLeadTrimMs);
        m_rooms.startSampling();
    }

    void cleanupTestCase()
    {
        m_rooms.stopSampling();
        m_engine.reset();
        m_rooms.endRestarted();
    }

    void everyZoneIsAGroupOnItsStream()
    {
        QTRY_VERIFY_WITH_TIMEOUT(groupsAre({{u"room1"_s, u"Tavolet-1"_s},
                                            {room(1), u"Tavolet-1"_s},
                                            {room(2), u"Tavolet-2"_s},
                                            {room(3), u"Tavolet-2"_s},
                                            {room(4), u"Tavolet-3"_s},
                                            {room(5), u"Tavolet-3"_s}}),
                                 10000);
        for (const ZoneGroups::Room& r : m_engine->zoneGroups().rooms())
            QVERIFY2(r.connected && !r.zone.isEmpty(), qPrintable(r.id));
    }

    void aWholeCampusBellRingsInEveryRoomInItsSecond()
    {
        const qint64 s = qint64(SnapRooms::wallSecs()) + 4;
        QVERIFY(WriteTaskFile(m_dir.path(), {task(u"全校铃"_s, s, s + 2)}));
        waitRooms(s + 1.5);
        const QList<double> heard = onsets(s - 1.5, s + 1);
        for (int r = 0; r < m_rooms.roomCount(); ++r) {
            qInfo("%s: %+.1f ms from its second", qPrintable(room(r)), (heard[r] - s) * 1000);
            QVERIFY2(heard[r] >= s && heard[r] < s + 0.1,
                     qPrintable(QString::number(heard[r] - s)));
        }
        qInfo("spread over six rooms in three zones: %.2f ms", spreadOf(heard) * 1000);
        QVERIFY2(spreadOf(heard) < 0.010, qPrintable(QString::number(spreadOf(heard))));
    }

    void aTaskForOneZoneIsHeardThereOnly()
    {
        const qint64 s = qint64(SnapRooms::wallSecs()) + 4;
        QVERIFY(WriteTaskFile(m_dir.path(), {task(u"宿舍铃"_s, s, s + 2)}));
        writeZones([](ZoneSet& zones) {
            QString reason;
            QVERIFY(zones.assign(u"宿舍铃"_s, {u"宿舍楼"_s}, &reason));
        });
        waitRooms(s + 1.5);
        for (int r = 0; r < m_rooms.roomCount(); ++r) {
            const bool dorm = r == 2 || r == 3;
            const double heard = m_rooms.onset(r, s - 1.5, s + 1.5);
            const double level = m_rooms.rms(r, s - 0.5, s + 1.5);
            qInfo("%s: onset %+.1f ms, RMS %.4f", qPrintable(room(r)), (heard - s) * 1000, level);
            if (dorm) {
                QVERIFY2(heard >= s && heard < s + 0.1, qPrintable(QString::number(heard - s)));
                QVERIFY(std::abs(MonitorRecorder::frequency(m_rooms.played(r, s + 0.2, s + 0.8)) -
                                 440) < 10);
            } else {
                QVERIFY2(level < 0.001, qPrintable(QString::number(level)));
            }
        }
    }

    // Music for the whole campus; an announcement task for 宿舍楼 alone cuts the music there
    // only, and when it ends 宿舍楼 hears the music again where the other zones hear it
    // then, in step with them (the counter file tells the position each room hears). A bell
    // for the whole campus then cuts it everywhere: it goes on where the rooms stopped
    // hearing it.
    void anAnnouncementForOneZoneCutsTheMusicThereOnly()
    {
        const QString dir = m_dir.path();
        QVERIFY(MediaFixtures::makeCounter(m_dir.filePath(u"music.wav"_s), 14.0));
        QVERIFY(WritePlaylist(dir, u"背景音乐"_s, {m_dir.filePath(u"music.wav"_s)}));
        QVERIFY(WritePlaylist(dir, u"宿舍通知"_s, {m_dir.filePath(u"bell.wav"_s)}));
        const qint64 s = qint64(SnapRooms::wallSecs()) + 4;
        QVERIFY(WriteTaskFile(dir, {task(u"背景音乐"_s, s, s + 12, u"循环播放"_s),
                                    task(u"宿舍通知"_s, s + 4, s + 7),
                                    task(u"全校铃"_s, s + 9, s + 10)}));
        writeZones([](ZoneSet& zones) {
            QString reason;
            QVERIFY(zones.assign(u"宿舍通知"_s, {u"宿舍楼"_s}, &reason));
        });
        waitRooms(s + 11.5);
        const auto position = [&](int r, double t) {
            return m_rooms.counterAt(r, t, false);
        };
        QList<int> at2;
        for (int r = 0; r < m_rooms.roomCount(); ++r) {
            const bool dorm = r == 2 || r == 3;
            // Before: the music everywhere, from its second.
            const int before = position(r, s + 2);
            qInfo("%s: music at %d ms of its second +2 s", qPrintable(room(r)), before);
            QVERIFY2(std::abs(before - 2000) < 100, qPrintable(room(r)));
            at2 << before;
            // During: the bell in 宿舍楼, the music going on in the others.
            const QByteArray during = m_rooms.played(r, s + 4.2, s + 4.8);
            if (dorm) {
                const double hz = MonitorRecorder::frequency(during);
                qInfo("%s: %.0f Hz during the announcement", qPrintable(room(r)), hz);
                QVERIFY2(std::abs(hz - 880) < 10, qPrintable(room(r)));
                QCOMPARE(position(r, s + 4.5), -1);
            } else {
                QVERIFY2(std::abs(position(r, s + 5) - 5000) < 100, qPrintable(room(r)));
            }
        }
        // After: 宿舍楼 has the music back where the performance is now, in step with the
        // rooms that heard it all along: every room is 6 s further on than at +2 s (each
        // zone's stream keeps the offset the sound server gives it, the same before and
        // after).
        QList<double> at8;
        for (int r = 0; r < m_rooms.roomCount(); ++r) {
            const int p = position(r, s + 8);
            qInfo("%s: music at %d ms at +8 s", qPrintable(room(r)), p);
            QVERIFY2(std::abs(p - 8000) < 100, qPrintable(room(r) + u' ' + QString::number(p)));
            QVERIFY2(std::abs(p - at2[r] - 6000) <= 10,
                     qPrintable(room(r) + u' ' + QString::number(p - at2[r])));
            at8 << p;
        }
        qInfo("spread of the position across rooms after the rejoin: %.0f ms", spreadOf(at8));
        for (int r = 0; r < m_rooms.roomCount(); ++r) {
            const int cut = m_rooms.counterAt(r, s + 9, true);
            const int back = position(r, s + 10);
            qInfo("%s: cut at %d ms, back at %d ms", qPrintable(room(r)), cut, back);
            QVERIFY2(std::abs(cut - 9000) < 100, qPrintable(room(r)));
            QVERIFY2(std::abs(back - cut) <= 50,
                     qPrintable(room(r) + u' ' + QString::number(back)));
        }
        QVERIFY(WriteTaskFile(dir, {}));
    }

    // Music for the whole campus; a sound file announced to 宿舍楼 (文件广播): the other
    // zones hear the music on throughout, 宿舍楼 the announcement on its own and after it
    // the music again where the other rooms hear it then.
    void aFileAnnouncedToOneZoneLeavesTheOthersTheirMusic()
    {
        const QString dir = m_dir.path();
        QVERIFY(MediaFixtures::makeCounter(m_dir.filePath(u"music.wav"_s), 14.0));
        QVERIFY(MediaFixtures::makeTone(m_dir.filePath(u"notice.wav"_s), 3.0, 880));
        QVERIFY(WritePlaylist(dir, u"背景音乐"_s, {m_dir.filePath(u"music.wav"_s)}));
        const qint64 s = qint64(SnapRooms::wallSecs()) + 4;
        QVERIFY(WriteTaskFile(dir, {task(u"背景音乐"_s, s, s + 12, u"循环播放"_s)}));
        QTRY_VERIFY2_WITH_TIMEOUT(SnapRooms::wallSecs() >= s + 2, "the music's third second",
                                  10000);
        AnnouncementRequest request;
        request.kind = AnnouncementRequest::Kind::File;
        request.file = m_dir.filePath(u"notice.wav"_s);
        request.zones = {u"宿舍楼"_s};
        request.chime = false;
        request.source = AnnouncementWords::FromCommandLine;
        QSignalSpy ended(m_engine.get(), &Engine::announcementEnded);
        QString error;
        const double t = SnapRooms::wallSecs();
        QVERIFY2(m_engine->announce(request, &error), qPrintable(error));
        QVERIFY2(ended.wait(10000), "the announcement's end");
        const double e = SnapRooms::wallSecs();
        // At the rooms a buffer (1 s) later, within 200 ms of the request: the announcement
        // is surely heard from +1.2 s to +4 s after the request.
        const double during = t + 2.0;
        const double after = e + 3.0;
        waitRooms(after + 1.5);
        const auto position = [&](int r, double at) {
            return m_rooms.counterAt(r, at, false);
        };
        for (int r = 0; r < m_rooms.roomCount(); ++r) {
            const bool dorm = r == 2 || r == 3;
            const int expected = int((during - s) * 1000);
            if (dorm) {
                const double hz =
                    MonitorRecorder::frequency(m_rooms.played(r, during, during + 0.5));
                qInfo("%s: %.0f Hz during the announcement", qPrintable(room(r)), hz);
                QVERIFY2(std::abs(hz - 880) < 10, qPrintable(room(r)));
                QCOMPARE(position(r, during), -1);
                // Heard to its end: its last sound is not cut by the music coming back (the
                // 3 s of the tone, counted in 50 ms pieces).
                int pieces = 0;
                for (double from = t; from < t + 6; from += 0.05)
                    pieces +=
                        std::abs(MonitorRecorder::frequency(m_rooms.played(r, from, from + 0.05)) -
                                 880) < 20;
                qInfo("%s: the announcement heard for %.2f s", qPrintable(room(r)), pieces * 0.05);
                QVERIFY2(pieces * 0.05 >= 2.85,
                         qPrintable(room(r) + u" lost the announcement's end"_s));
            } else {
                const int p = position(r, during);
                qInfo("%s: music at %d ms during the announcement (%d expected)",
                      qPrintable(room(r)), p, expected);
                QVERIFY2(std::abs(p - expected) < 100,
                         qPrintable(room(r) + u" lost its music: "_s + QString::number(p)));
            }
            // After it every room hears the music where the performance is then.
            const int p = position(r, after);
            qInfo("%s: music at %d ms after the announcement", qPrintable(room(r)), p);
            QVERIFY2(std::abs(p - int((after - s) * 1000)) < 100,
                     qPrintable(room(r) + u' ' + QString::number(p)));
        }
        QVERIFY(WriteTaskFile(dir, {}));
    }

    // 宿舍楼 and 操场 each hear their own task in the same second, each in its second (two
    // performances: each is in step in its own rooms); 教学楼 hears neither.
    void twoZonesPlayDifferentTasksAtOnce()
    {
        const qint64 s = qint64(SnapRooms::wallSecs()) + 4;
        QVERIFY(WriteTaskFile(m_dir.path(),
                              {task(u"宿舍铃"_s, s, s + 2), task(u"操场铃"_s, s, s + 2)}));
        writeZones([](ZoneSet& zones) {
            QString reason;
            QVERIFY(zones.assign(u"宿舍铃"_s, {u"宿舍楼"_s}, &reason));
            QVERIFY(zones.assign(u"操场铃"_s, {u"操场"_s}, &reason));
        });
        waitRooms(s + 1.5);
        QList<double> heard[2];
        for (int r = 0; r < m_rooms.roomCount(); ++r) {
            const double onset = m_rooms.onset(r, s - 1.5, s + 1.5);
            if (r < 2) {
                QVERIFY2(m_rooms.rms(r, s - 0.5, s + 1.5) < 0.001, qPrintable(room(r)));
                continue;
            }
            const double hz = MonitorRecorder::frequency(m_rooms.played(r, s + 0.2, s + 0.8));
            qInfo("%s: onset %+.1f ms, %.0f Hz", qPrintable(room(r)), (onset - s) * 1000, hz);
            QVERIFY2(onset >= s && onset < s + 0.1, qPrintable(room(r)));
            QVERIFY2(std::abs(hz - (r < 4 ? 440 : 880)) < 10, qPrintable(room(r)));
            heard[r < 4 ? 0 : 1] << onset;
        }
        for (const QList<double>& zone : heard)
            QVERIFY2(spreadOf(zone) < 0.010, qPrintable(QString::number(spreadOf(zone))));
    }

    void aZonesVolumeIsOnItsStream()
    {
        writeZones([](ZoneSet& zones) {
            QString reason;
            QVERIFY(zones.setVolume(u"操场"_s, 50, &reason));
        });
        const qint64 s = qint64(SnapRooms::wallSecs()) + 4;
        QVERIFY(WriteTaskFile(m_dir.path(), {task(u"音量铃"_s, s, s + 2)}));
        waitRooms(s + 1.5);
        const double full = m_rooms.rms(0, s + 0.2, s + 0.8);
        for (int r : {4, 5}) {
            const double half = m_rooms.rms(r, s + 0.2, s + 0.8);
            qInfo("%s at 50 %%: RMS %.4f beside %.4f", qPrintable(room(r)), half, full);
            // Half the volume on the sound server's curve: an eighth of the amplitude.
            QVERIFY2(std::abs(half / full - 0.125) < 0.0125,
                     qPrintable(QString::number(half / full)));
        }
    }

    void aRoomMovedHearsItsNewZone()
    {
        writeZones([](ZoneSet& zones) {
            QString reason;
            QVERIFY(zones.setZone(u"操场"_s, {room(4), room(5), room(1)}, false, &reason));
            QVERIFY(zones.setVolume(u"操场"_s, 100, &reason));
        });
        QTRY_VERIFY_WITH_TIMEOUT(groupsAre({{u"room1"_s, u"Tavolet-1"_s},
                                            {room(1), u"Tavolet-3"_s},
                                            {room(4), u"Tavolet-3"_s}}),
                                 5000);
        const qint64 s = qint64(SnapRooms::wallSecs()) + 4;
        QVERIFY(WriteTaskFile(m_dir.path(), {task(u"操场铃"_s, s, s + 2)}));
        writeZones([](ZoneSet& zones) {
            QString reason;
            QVERIFY(zones.assign(u"操场铃"_s, {u"操场"_s}, &reason));
        });
        waitRooms(s + 1.5);
        QList<double> heard;
        for (int r : {1, 4, 5}) {
            heard << m_rooms.onset(r, s - 1.5, s + 1);
            QVERIFY2(heard.last() >= s && heard.last() < s + 0.1,
                     qPrintable(room(r) + u' ' + QString::number(heard.last() - s)));
        }
        QVERIFY(spreadOf(heard) < 0.010);
        QVERIFY(m_rooms.rms(0, s - 0.5, s + 1.5) < 0.001);
    }

    void aRoomNotConnectedIsRecordedAtTheStart()
    {
        // A room's name on the server is what the record shows (Client.SetName).
        m_engine->zoneGroups().setRoomName(room(5), u"操场 6"_s);
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (const ZoneGroups::Room& r : m_engine->zoneGroups().rooms())
                    if (r.id == room(5))
                        return r.name == u"操场 6"_s;
                return false;
            }(),
            5000);
        QVERIFY(m_rooms.stop(u"room6"_s));
        QTRY_VERIFY_WITH_TIMEOUT(
            m_engine->zoneGroups().missingRooms(u"操场铃"_s) == QStringList{u"操场 6"_s}, 10000);
        const qint64 s = qint64(SnapRooms::wallSecs()) + 4;
        QVERIFY(WriteTaskFile(m_dir.path(), {task(u"操场铃"_s, s, s + 2)}));
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (const PlayRecord::Entry& e : PlayRecord::read(m_dir.path(), 50))
                    if (e.kind == PlayRecord::OutputChanged && e.task == u"操场铃"_s &&
                        e.detail == u"未连接：操场 6"_s)
                        return true;
                return false;
            }(),
            10000);
        // Back: it rejoins its zone's group.
        QVERIFY(m_rooms.restart(u"room6"_s));
        QTRY_VERIFY_WITH_TIMEOUT(m_engine->zoneGroups().missingRooms(u"操场铃"_s).isEmpty(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(groupsAre({{room(5), u"Tavolet-3"_s}}), 5000);
    }

    void aRestartedServerGetsTheGroupsAgain()
    {
        QVERIFY(m_rooms.stop(u"server"_s));
        QTRY_VERIFY_WITH_TIMEOUT(!m_engine->zoneGroups().isConnected(), 10000);
        QVERIFY(m_rooms.restart(u"server"_s));
        QTRY_COMPARE_WITH_TIMEOUT(m_rooms.connectedRooms(), 6, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(groupsAre({{u"room1"_s, u"Tavolet-1"_s},
                                            {room(1), u"Tavolet-3"_s},
                                            {room(2), u"Tavolet-2"_s},
                                            {room(5), u"Tavolet-3"_s}}),
                                 15000);
        QTRY_VERIFY_WITH_TIMEOUT(m_engine->output().broadcasting(), 10000);
        const qint64 s = qint64(SnapRooms::wallSecs()) + 4;
        QVERIFY(WriteTaskFile(m_dir.path(), {task(u"宿舍铃"_s, s, s + 2)}));
        // Its zones were dropped while song.ini did not hold it.
        writeZones([](ZoneSet& zones) {
            QString reason;
            QVERIFY(zones.assign(u"宿舍铃"_s, {u"宿舍楼"_s}, &reason));
        });
        waitRooms(s + 1.5);
        for (int r = 0; r < m_rooms.roomCount(); ++r) {
            const double heard = m_rooms.onset(r, s - 1.5, s + 1.5);
            const bool dorm = r == 2 || r == 3;
            QVERIFY2(dorm == (heard >= s && heard < s + 0.1),
                     qPrintable(room(r) + u' ' + QString::number(heard - s)));
        }
    }
};

QTEST_GUILESS_MAIN(TestZoneSound)
#include "tst_zonesound.moc"
