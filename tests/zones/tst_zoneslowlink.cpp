#include "audiooutput.h"
#include "engine.h"
#include "mediafixtures.h"
#include "outputrouter.h"
#include "playlist.h"
#include "snapcontrol.h"
#include "snaprooms.h"
#include "taskfile.h"
#include "zonegroups.h"
#include "zones.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

QString at(qint64 secs)
{
    return QDateTime::fromSecsSinceEpoch(secs).toString(u"HH:mm:ss"_s);
}

QString room(int r)
{
    return r == 0 ? u"room1"_s : u"room%1#%1"_s.arg(r + 1);
}

} // namespace

// Six real rooms in three zones (教学楼: room1, room2; 宿舍楼: room3, room4; 操场: room5,
// room6), the third zone's rooms in a network namespace of their own that reaches the server
// across a link with delay and jitter (the harness's "snapslow": wirefilter, 40 ms ± 20 ms
// each way). Snapcast's buffer takes up the link: every room still hears its second.
class TestZoneSlowLink final : public QObject
{
    Q_OBJECT

    static constexpr double kSettleSecs = 15;
    QTemporaryDir m_dir;
    SnapRooms m_rooms;
    std::unique_ptr<Engine> m_engine;

    void waitRooms(double until)
    {
        const auto done = [&] {
            for (int r = 0; r < m_rooms.roomCount(); ++r)
                if (m_rooms.recordedUntil(r) < until)
                    return false;
            return true;
        };
        QTRY_VERIFY2_WITH_TIMEOUT(done(), "a room's file stopped growing",
                                  int((until - SnapRooms::wallSecs()) * 1000) + 10000);
    }
    // Bells of a second each, two seconds apart, each for the zones named (none: 全校): the
    // rooms of those zones hear each in its second, all within 10 ms of each other, and the
    // other rooms hear nothing.
    void ringAndCheck(const QList<QStringList>& bells)
    {
        const qint64 s0 = qint64(SnapRooms::wallSecs()) + 4;
        QList<TaskRecord> tasks;
        for (int i = 0; i < bells.size(); ++i)
            tasks.append({u"铃%1"_s.arg(i + 1),
                          at(s0 + 2 * i),
                          at(s0 + 2 * i + 1),
                          u"65535"_s,
                          u"每天"_s,
                          u"顺序播放"_s,
                          {}});
        QVERIFY(WriteTaskFile(m_dir.path(), tasks));
        ZoneSet zones = ZoneSet::read(m_dir.path());
        QString reason;
        for (int i = 0; i < bells.size(); ++i)
            QVERIFY(zones.assign(tasks[i].Name, bells[i], &reason));
        QVERIFY(zones.write(m_dir.path()));
        waitRooms(double(s0 + 2 * bells.size()));
        for (int i = 0; i < bells.size(); ++i) {
            const double s = double(s0 + 2 * i);
            double lo = 1e300;
            double hi = -1e300;
            for (int r = 0; r < m_rooms.roomCount(); ++r) {
                const QString zone = zones.zoneOfRoom(room(r));
                if (!bells[i].isEmpty() && !bells[i].contains(zone)) {
                    QVERIFY2(m_rooms.rms(r, s - 0.5, s + 1.5) < 0.001,
                             qPrintable(room(r) + u" heard a bell of another zone"_s));
                    continue;
                }
                const double t = m_rooms.onset(r, s - 1, s + 0.9);
                QVERIFY2(
                    t >= s && t < s + 0.1,
                    qPrintable(u"bell %1, %2: %3 s from its second"_s.arg(i + 1).arg(room(r)).arg(
                        t < 0 ? -1 : t - s)));
                lo = std::min(lo, t);
                hi = std::max(hi, t);
            }
            qInfo("bell %d (%s): +%.1f … +%.1f ms, spread %.2f ms", i + 1,
                  qPrintable(bells[i].isEmpty() ? u"全校"_s : bells[i].join(u'、')),
                  (lo - s) * 1000, (hi - s) * 1000, (hi - lo) * 1000);
            QVERIFY2(hi - lo < 0.010, qPrintable(QString::number(hi - lo)));
        }
    }
    // The stream the server plays to a room.
    QString streamOf(const QString& client) const
    {
        auto stream = std::make_shared<QString>();
        auto done = std::make_shared<bool>(false);
        m_engine->zoneGroups().control().call(
            u"Server.GetStatus"_s, {},
            [stream, done, client](const QJsonValue& result, const QString&) {
                for (const QJsonValue g :
                     result.toObject()[u"server"_s].toObject()[u"groups"_s].toArray())
                    for (const QJsonValue c : g.toObject()[u"clients"_s].toArray())
                        if (c.toObject()[u"id"_s].toString() == client)
                            *stream = g.toObject()[u"stream_id"_s].toString();
                *done = true;
            });
        if (!QTest::qWaitFor([&] { return *done; }, 5000))
            return {};
        return *stream;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY2(m_rooms.available() && m_rooms.roomCount() == 6 &&
                     qEnvironmentVariable("TAVOLET_SNAP_SLOW_ROOMS") == u"5,6"_s,
                 "needs the harness's snapslow service");
        // The link is really slow: a TCP handshake across it takes at least its two delays
        // (20 ms each at the least; a little is left for the filter's timer).
        const double rtt = qEnvironmentVariable("TAVOLET_SNAP_LINK_RTT_MS").toDouble();
        qInfo("slow link %s ms each way; a handshake across it took %.1f ms",
              qPrintable(qEnvironmentVariable("TAVOLET_SNAP_LINK")), rtt);
        QVERIFY2(rtt >= 35, qPrintable(QString::number(rtt)));

        const QString dir = m_dir.path();
        QVERIFY(MediaFixtures::makeTone(m_dir.filePath(u"bell.wav"_s), 0.8, 880));
        for (int i = 1; i <= 3; ++i)
            QVERIFY(WritePlaylist(dir, u"铃%1"_s.arg(i), {m_dir.filePath(u"bell.wav"_s)}));
        QVERIFY(WriteTaskFile(dir, {}));
        AudioOutputSettings settings;
        settings.kind = AudioOutputSettings::Kind::Broadcast;
        settings.stream = m_rooms.stream();
        settings.control = qEnvironmentVariable("TAVOLET_SNAP_CONTROL");
        QVERIFY(settings.write(dir));
        ZoneSet zones;
        QString reason;
        QVERIFY(zones.setZone(u"教学楼"_s, {u"room1"_s, room(1)}, false, &reason));
        QVERIFY(zones.setZone(u"宿舍楼"_s, {room(2), room(3)}, false, &reason));
        QVERIFY(zones.setZone(u"操场"_s, {room(4), room(5)}, false, &reason));
        QVERIFY(zones.write(dir));

        EngineEnvironment env;
        env.dataDir = dir;
        env.playerOptions.backend = PlayerBackend::SoundServer;
        m_engine = std::make_unique<Engine>(env);
        m_engine->start();
        QTRY_VERIFY_WITH_TIMEOUT(m_engine->output().broadcasting(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                int inZones = 0;
                for (const ZoneGroups::Room& r : m_engine->zoneGroups().rooms())
                    inZones += r.connected && !r.zone.isEmpty() ? 1 : 0;
                return inZones == 6;
            }(),
            10000);
        m_rooms.startSampling();
        // A room that has just started knows the server's clock only from its first answers,
        // which the link's jitter scatters; a campus's rooms have run for long. The bells
        // start once the slow rooms have been playing for a while (a room that reconnects
        // is checked on its own below).
        QTRY_VERIFY2_WITH_TIMEOUT(SnapRooms::wallSecs() - m_rooms.startOf(4) > kSettleSecs &&
                                      SnapRooms::wallSecs() - m_rooms.startOf(5) > kSettleSecs,
                                  "the slow rooms are not playing", 40000);
    }

    void cleanupTestCase()
    {
        m_rooms.stopSampling();
        m_engine.reset();
        m_rooms.endRestarted();
    }

    void aWholeCampusBellIsInStepAcrossTheSlowLink() { ringAndCheck({{}, {}, {}}); }

    // A room behind the slow link that goes away and comes back is in its zone again, and
    // hears the next bells in step with every other room.
    void aRoomThatReconnectsRejoinsItsZoneInStep()
    {
        QVERIFY(m_rooms.stop(u"room6"_s));
        QTRY_COMPARE_WITH_TIMEOUT(m_rooms.connectedRooms(), 5, 10000);
        QVERIFY(m_rooms.restart(u"room6"_s));
        QTRY_COMPARE_WITH_TIMEOUT(m_rooms.connectedRooms(), 6, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(streamOf(room(5)), u"Tavolet-3"_s, 10000);
        ringAndCheck({{u"操场"_s}, {}});
    }
};

QTEST_GUILESS_MAIN(TestZoneSlowLink)
#include "tst_zoneslowlink.moc"
