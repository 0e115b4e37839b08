#include "announcement.h"
#include "announcements.h"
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
#include "tonemicrophone.h"
#include "zonegroups.h"
#include "zones.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <memory>

#include <csignal>

#include <sys/stat.h>

using namespace Qt::Literals::StringLiterals;

// Announcements and the emergency broadcast heard in the rooms: a real snapserver with a
// source for each of three zones (教学楼: room1, room2; 宿舍楼: room3, room4; 操场: room5,
// room6), six real rooms, the whole program's engine; and a person's Snapcast app (a control
// connection of its own) that mutes rooms and turns them down.
class TestRoomAnnouncements final : public QObject
{
    Q_OBJECT

    struct Volume
    {
        bool muted = false;
        int percent = 100;
        friend bool operator==(const Volume&, const Volume&) = default;
    };

    QTemporaryDir m_dir;
    SnapRooms m_rooms;
    std::unique_ptr<Engine> m_engine;
    std::unique_ptr<SnapControl> m_app;

    static QString room(int r) { return r == 0 ? u"room1"_s : u"room%1#%1"_s.arg(r + 1); }

    // A request of the person's app, and its answer (null when none came within 5 s).
    QJsonValue ask(const QString& method, const QJsonObject& params = {})
    {
        auto result = std::make_shared<QJsonValue>();
        auto done = std::make_shared<bool>(false);
        m_app->call(method, params, [result, done](const QJsonValue& r, const QString&) {
            *result = r;
            *done = true;
        });
        if (!QTest::qWaitFor([&] { return *done; }, 5000))
            qWarning("no answer to %s", qPrintable(method));
        return *result;
    }
    bool setVolume(int r, Volume v)
    {
        return !ask(u"Client.SetVolume"_s,
                    {{u"id"_s, room(r)},
                     {u"volume"_s, QJsonObject{{u"muted"_s, v.muted}, {u"percent"_s, v.percent}}}})
                    .isNull();
    }
    // Every room's volume as the server holds it.
    QMap<QString, Volume> volumes()
    {
        QMap<QString, Volume> map;
        const QJsonObject server = ask(u"Server.GetStatus"_s).toObject()[u"server"_s].toObject();
        for (const QJsonValue g : server[u"groups"_s].toArray())
            for (const QJsonValue c : g.toObject()[u"clients"_s].toArray()) {
                const QJsonObject v = c.toObject()[u"config"_s].toObject()[u"volume"_s].toObject();
                map.insert(c.toObject()[u"id"_s].toString(),
                           Volume{v[u"muted"_s].toBool(), v[u"percent"_s].toInt()});
            }
        return map;
    }
    bool volumesAre(const QMap<int, Volume>& expected)
    {
        const QMap<QString, Volume> now = volumes();
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            if (!now.contains(room(it.key())) || now.value(room(it.key())) != it.value())
                return false;
        return true;
    }
    // The id of the group the room is in, and whether it is muted as a whole.
    QPair<QString, bool> groupOf(int r)
    {
        const QJsonObject server = ask(u"Server.GetStatus"_s).toObject()[u"server"_s].toObject();
        for (const QJsonValue g : server[u"groups"_s].toArray())
            for (const QJsonValue c : g.toObject()[u"clients"_s].toArray())
                if (c.toObject()[u"id"_s].toString() == room(r))
                    return {g.toObject()[u"id"_s].toString(), g.toObject()[u"muted"_s].toBool()};
        return {};
    }
    bool muteGroup(int r, bool mute)
    {
        return !ask(u"Group.SetMute"_s, {{u"id"_s, groupOf(r).first}, {u"mute"_s, mute}}).isNull();
    }
    // Whether a process the harness started has ended (gone, or a zombie its parent has not
    // reaped yet): a server still ending holds its ports, and one started meanwhile fails.
    static bool ended(const QString& name)
    {
        QFile pidFile(qEnvironmentVariable("TAVOLET_SNAP_DIR") + u'/' + name + u".pid"_s);
        if (!pidFile.open(QIODevice::ReadOnly))
            return false;
        QFile stat(u"/proc/%1/stat"_s.arg(QString::fromLatin1(pidFile.readAll().trimmed())));
        if (!stat.open(QIODevice::ReadOnly))
            return true;
        const QByteArray line = stat.readAll();
        const qsizetype paren = line.lastIndexOf(')');
        return paren >= 0 && line.mid(paren + 2, 1) == "Z";
    }
    // Every room on its zone's stream.
    bool groupsSet()
    {
        const QJsonObject server = ask(u"Server.GetStatus"_s).toObject()[u"server"_s].toObject();
        int right = 0;
        for (const QJsonValue g : server[u"groups"_s].toArray())
            for (const QJsonValue c : g.toObject()[u"clients"_s].toArray()) {
                const int r = c.toObject()[u"id"_s].toString().mid(4, 1).toInt() - 1;
                right +=
                    g.toObject()[u"stream_id"_s].toString() == ZoneSet::streamOf(r / 2) ? 1 : 0;
            }
        return right == m_rooms.roomCount();
    }
    void waitRooms(double until)
    {
        const auto done = [&] {
            for (int r = 0; r < m_rooms.roomCount(); ++r)
                if (m_rooms.recordedUntil(r) < until)
                    return false;
            return true;
        };
        QTRY_VERIFY2_WITH_TIMEOUT(done(), "the rooms' files to reach the moment",
                                  int((until - SnapRooms::wallSecs()) * 1000) + 10000);
    }
    // A file announced to every zone, to its end; the wall time of the request.
    double announceFile()
    {
        QSignalSpy ended(m_engine.get(), &Engine::announcementEnded);
        AnnouncementRequest request;
        request.kind = AnnouncementRequest::Kind::File;
        request.file = m_dir.filePath(u"tone.wav"_s);
        request.chime = false;
        request.source = AnnouncementWords::FromCommandLine;
        QString error;
        const double t = SnapRooms::wallSecs();
        if (!m_engine->announce(request, &error))
            qWarning("announce: %s", qPrintable(error));
        if (!ended.wait(10000))
            qWarning("the announcement did not end");
        return t;
    }
    // Each room's level while the sound of a request at `t` (heard a buffer later) lasts.
    QList<double> levels(double t, double from, double to)
    {
        waitRooms(t + to + 0.5);
        QList<double> list;
        for (int r = 0; r < m_rooms.roomCount(); ++r)
            list << m_rooms.rms(r, t + from, t + to);
        return list;
    }
    // The whole program's engine on the data folder, started, playing to the rooms.
    void makeEngine()
    {
        EngineEnvironment env;
        env.dataDir = m_dir.path();
        env.playerOptions.backend = PlayerBackend::SoundServer;
        m_engine = std::make_unique<Engine>(env);
        m_engine->start();
        QTRY_VERIFY_WITH_TIMEOUT(m_engine->output().broadcasting(), 10000);
    }
    QString stateFile() const { return m_dir.filePath(u"emergency-rooms.json"_s); }
    bool recordHas(const QString& start)
    {
        for (const PlayRecord::Entry& e : PlayRecord::read(m_dir.path(), 100))
            if (e.kind == PlayRecord::OutputChanged && e.task == u"紧急广播"_s &&
                e.detail.startsWith(start))
                return true;
        return false;
    }
    int recordCount(const QString& start)
    {
        int n = 0;
        for (const PlayRecord::Entry& e : PlayRecord::read(m_dir.path(), 200))
            n += e.kind == PlayRecord::OutputChanged && e.task == u"紧急广播"_s &&
                 e.detail.startsWith(start);
        return n;
    }
    QString recordText()
    {
        QStringList lines;
        for (const PlayRecord::Entry& e : PlayRecord::read(m_dir.path(), 30))
            lines << PlayRecord::lineOf(e);
        return lines.join(u'\n');
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY2(m_rooms.available() && m_rooms.roomCount() == 6,
                 "needs the harness's snapzones service");
        const QString dir = m_dir.path();
        QVERIFY(MediaFixtures::makeTone(m_dir.filePath(u"tone.wav"_s), 1.0, 660));
        QVERIFY(WriteTaskFile(dir, {}));
        AudioOutputSettings settings;
        settings.kind = AudioOutputSettings::Kind::Broadcast;
        settings.stream = m_rooms.stream();
        settings.control = qEnvironmentVariable("TAVOLET_SNAP_CONTROL");
        QVERIFY(settings.write(dir));
        ZoneSet zones;
        QString reason;
        QVERIFY(zones.setZone(u"教学楼"_s, {room(0), room(1)}, false, &reason));
        QVERIFY(zones.setZone(u"宿舍楼"_s, {room(2), room(3)}, false, &reason));
        QVERIFY(zones.setZone(u"操场"_s, {room(4), room(5)}, false, &reason));
        QVERIFY(zones.write(dir));

        makeEngine();
        QVERIFY(!QTest::currentTestFailed());

        QStringList control = qEnvironmentVariable("TAVOLET_SNAP_CONTROL").split(u':');
        m_app = std::make_unique<SnapControl>();
        m_app->connectTo(control[0], quint16(control[1].toUInt()));
        QTRY_VERIFY_WITH_TIMEOUT(m_app->isConnected(), 5000);
        QTRY_VERIFY2_WITH_TIMEOUT(groupsSet(), "the zones' groups set on the server", 10000);
        m_rooms.startSampling();
    }

    void cleanupTestCase()
    {
        m_rooms.stopSampling();
        m_app.reset();
        m_engine.reset();
        m_rooms.endRestarted();
    }

    void cleanup()
    {
        if (m_engine->emergencyActive())
            m_engine->stopEmergency({});
        QTRY_COMPARE_WITH_TIMEOUT(m_engine->zoneGroups().roomsHeldAtFull(), 0, 10000);
        for (int r = 0; r < m_rooms.roomCount(); ++r)
            QVERIFY(setVolume(r, {}));
        QVERIFY(muteGroup(4, false));
    }

    void textIsHeardInTheRoomsOfItsZones()
    {
        AnnouncementRequest request;
        request.text = u"请各班班主任到会议室开会，请宿舍楼的同学们注意，今天下午三点整停水。"_s;
        request.zones = {u"宿舍楼"_s};
        request.chime = false;
        request.source = AnnouncementWords::FromCommandLine;
        QSignalSpy ended(m_engine.get(), &Engine::announcementEnded);
        QString error;
        const double t = SnapRooms::wallSecs();
        QVERIFY2(m_engine->announce(request, &error), qPrintable(error));
        QVERIFY2(ended.wait(30000), "the speech's end");
        const double end = SnapRooms::wallSecs();
        QVERIFY2(end - t > 2.5, qPrintable(u"%1 s of speech"_s.arg(end - t)));
        waitRooms(end + 1.5);
        // At the rooms: within 200 ms of the request plus the server's buffer.
        const double bound =
            0.2 + m_engine->output().leadMs() / 1000.0 + OutputRouter::kLeadTrimMs / 1000.0;
        for (int r = 0; r < m_rooms.roomCount(); ++r) {
            const bool dorm = r == 2 || r == 3;
            const double onset = m_rooms.onset(r, t - 0.5, end + 1.5);
            if (!dorm) {
                QVERIFY2(onset < 0 && m_rooms.rms(r, t, end + 1.5) < 0.001,
                         qPrintable(room(r) + u" heard the dormitories' announcement"_s));
                continue;
            }
            qInfo("%s: speech heard %.0f ms after the request", qPrintable(room(r)),
                  (onset - t) * 1000);
            QVERIFY2(onset > t && onset <= t + bound,
                     qPrintable(u"%1: %2 ms"_s.arg(room(r)).arg((onset - t) * 1000)));
            // Several seconds of speech, not a click.
            QVERIFY2(m_rooms.rms(r, onset + 0.5, onset + 2.5) > 0.01,
                     qPrintable(u"%1: no speech after its onset"_s.arg(room(r))));
        }
    }

    // Live paging (实时喊话) to 宿舍楼 from a microphone fed a 1 kHz tone, over music for the
    // whole campus, or over a task of 宿舍楼's own beside it: 宿舍楼's rooms hear the voice
    // while one speaks and their music after 结束喊话 (the whole campus's where it is then,
    // their own task's from where it was cut), the other rooms their music throughout; this
    // computer (not in the zones) hears nothing.
    void liveVoiceToOneZoneLeavesTheOthersTheirMusic_data()
    {
        QTest::addColumn<bool>("ownTask");
        QTest::newRow("music of the whole campus") << false;
        QTest::newRow("a task of the zone's own") << true;
    }
    void liveVoiceToOneZoneLeavesTheOthersTheirMusic()
    {
        QFETCH(bool, ownTask);
        const QString dir = m_dir.path();
        ToneMicrophone mic(dir, u"roommic"_s);
        QVERIFY(mic.ok());
        auto here = sinkListener();
        QVERIFY(here);
        QVERIFY(MediaFixtures::makeCounter(m_dir.filePath(u"music.wav"_s), 16.0));
        QVERIFY(WritePlaylist(dir, u"背景音乐"_s, {m_dir.filePath(u"music.wav"_s)}));
        QVERIFY(WritePlaylist(dir, u"宿舍音乐"_s, {m_dir.filePath(u"music.wav"_s)}));
        // The zones' files are read again within a second of their change.
        const qint64 s = qint64(SnapRooms::wallSecs()) + (ownTask ? 4 : 3);
        const auto task = [](const QString& name, qint64 from, qint64 to) {
            const auto at = [](qint64 secs) {
                return QDateTime::fromSecsSinceEpoch(secs).toString(u"HH:mm:ss"_s);
            };
            return TaskRecord{name, at(from), at(to), u"65535"_s, u"每天"_s, u"循环播放"_s, {}};
        };
        QList<TaskRecord> tasks{task(u"背景音乐"_s, s, s + 14)};
        if (ownTask)
            tasks << task(u"宿舍音乐"_s, s + 1, s + 14);
        QVERIFY(WriteTaskFile(dir, tasks));
        if (ownTask) {
            ZoneSet zones = ZoneSet::read(dir);
            QString reason;
            QVERIFY2(zones.assign(u"宿舍音乐"_s, {u"宿舍楼"_s}, &reason), qPrintable(reason));
            QVERIFY(zones.write(dir));
        }
        QTRY_VERIFY2_WITH_TIMEOUT(SnapRooms::wallSecs() >= s + 3, "the music's fourth second",
                                  10000);
        AnnouncementRequest request;
        request.kind = AnnouncementRequest::Kind::Live;
        request.input = mic.name();
        request.zones = {u"宿舍楼"_s};
        request.source = AnnouncementWords::FromWindow;
        QString error;
        QVERIFY2(!m_engine->liveHeardHere(request.zones), "宿舍楼 counted as this computer");
        const double t = SnapRooms::wallSecs();
        const quint64 id = m_engine->announce(request, &error);
        QVERIFY2(id, qPrintable(error));
        QTRY_VERIFY2_WITH_TIMEOUT(SnapRooms::wallSecs() >= t + 3, "three seconds of speaking",
                                  10000);
        QVERIFY2(here->level() < 0.01f, "this computer's sink plays the voice");
        const double e = SnapRooms::wallSecs();
        QVERIFY(m_engine->endAnnouncement(AnnouncementWords::FromWindow, id));
        // At the rooms a buffer (1 s) later: surely the voice from +1.5 s to +3 s after the
        // press, surely the music again from 2.5 s after 结束喊话.
        const double during = t + 1.8;
        const double after = e + 2.5;
        waitRooms(after + 1.5);
        const auto position = [&](int r, double when) {
            return m_rooms.counterAt(r, when, false);
        };
        for (int r = 0; r < m_rooms.roomCount(); ++r) {
            const bool dorm = r == 2 || r == 3;
            const int expected = int((during - s) * 1000);
            if (dorm) {
                const double hz =
                    MonitorRecorder::frequency(m_rooms.played(r, during, during + 0.5));
                qInfo("%s: %.0f Hz while one speaks", qPrintable(room(r)), hz);
                QVERIFY2(std::abs(hz - 1000) < 10, qPrintable(room(r) + u" lacks the voice"_s));
                QCOMPARE(position(r, during), -1);
            } else {
                const int p = position(r, during);
                qInfo("%s: music at %d ms while one speaks (%d expected)", qPrintable(room(r)), p,
                      expected);
                QVERIFY2(std::abs(p - expected) < 100,
                         qPrintable(room(r) + u" lost its music: "_s + QString::number(p)));
            }
            if (dorm && ownTask) {
                // The zone's own task goes on from where the voice cut it: the first of it
                // heard after the voice is what was heard last before it.
                const int cut = m_rooms.counterAt(r, during, true);
                int back = -1;
                for (double from = e + 0.5; back < 0 && from < after; from += 0.5)
                    back = position(r, from);
                qInfo("%s: its own music cut at %d ms, back at %d ms", qPrintable(room(r)), cut,
                      back);
                QVERIFY2(
                    cut > 0 && back >= 0 && std::abs(back - cut) <= 100,
                    qPrintable(u"%1: cut at %2, back at %3"_s.arg(room(r)).arg(cut).arg(back)));
                continue;
            }
            // After it every room hears the music where the performance is then (the counter
            // read exactly: no voice mixed in).
            const int p = position(r, after);
            qInfo("%s: music at %d ms after 结束喊话", qPrintable(room(r)), p);
            QVERIFY2(std::abs(p - int((after - s) * 1000)) < 100,
                     qPrintable(room(r) + u' ' + QString::number(p)));
        }
        QVERIFY(here->level() < 0.01f);
        QVERIFY(WriteTaskFile(dir, {}));
    }

    // A muted room and one turned down hear the emergency at full and are as they were
    // after it; a room muted during the emergency is raised again at once, and keeps what
    // that person chose after it.
    void theEmergencyRaisesEveryRoomAndGivesItsSettingBack()
    {
        QVERIFY(setVolume(0, {true, 100}));
        QVERIFY(setVolume(2, {false, 30}));
        QVERIFY(muteGroup(4, true)); // 操场 muted as a whole
        const double before = announceFile();
        const QList<double> was = levels(before, 1.2, 1.8);
        QVERIFY2(was[0] < 0.001, "the muted room was heard before the emergency");
        QVERIFY2(was[2] < 0.5 * was[1], "the room at 30 % was not turned down before");

        AnnouncementRequest alarm;
        alarm.source = AnnouncementWords::FromWindow;
        QString error;
        const double t = SnapRooms::wallSecs();
        QVERIFY2(m_engine->startEmergency(alarm, &error), qPrintable(error));
        QTRY_VERIFY2_WITH_TIMEOUT(volumesAre({{0, {}}, {2, {}}}) && !groupOf(4).second,
                                  "the muted and the turned-down room raised, the group unmuted",
                                  5000);
        // The server sends no sound to a muted room: unmuted, it fills its buffer afresh and
        // is heard up to a buffer later than the others.
        const double buffer =
            m_engine->output().leadMs() / 1000.0 + OutputRouter::kLeadTrimMs / 1000.0;
        waitRooms(t + 3 * buffer + 1);
        double last = t;
        for (int r = 0; r < m_rooms.roomCount(); ++r) {
            const double onset = m_rooms.onset(r, t, t + 3 * buffer);
            qInfo("%s: the alarm heard %.0f ms after the request", qPrintable(room(r)),
                  (onset - t) * 1000);
            QVERIFY2(onset > t, qPrintable(room(r) + u" did not hear the emergency"_s));
            last = std::max(last, onset);
        }
        const QList<double> during = levels(t, last - t + 0.1, last - t + 1.1);
        for (int r = 0; r < m_rooms.roomCount(); ++r)
            qInfo("%s: level %.4f before, %.4f during the emergency", qPrintable(room(r)), was[r],
                  during[r]);
        for (int r = 0; r < m_rooms.roomCount(); ++r) {
            QVERIFY2(during[r] > 0.05 && std::abs(during[r] / during[1] - 1) < 0.05,
                     qPrintable(u"%1: %2 beside %3"_s.arg(room(r)).arg(during[r]).arg(during[1])));
        }
        // Someone mutes a room during the emergency: it is raised again.
        QVERIFY(setVolume(3, {true, 100}));
        QTRY_VERIFY2_WITH_TIMEOUT(volumesAre({{3, {}}}), "the room muted meanwhile raised again",
                                  5000);

        QVERIFY(m_engine->stopEmergency(AnnouncementWords::FromWindow));
        QTRY_VERIFY2_WITH_TIMEOUT(
            volumesAre({{0, {true, 100}}, {1, {}}, {2, {false, 30}}, {3, {true, 100}}}),
            "every room given its own setting back", 5000);
        QVERIFY2(groupOf(4).second, "the group was not muted again");
        const double after = announceFile();
        const QList<double> now = levels(after, 1.2, 1.8);
        QVERIFY2(now[0] < 0.001 && now[3] < 0.001 && now[4] < 0.001 && now[5] < 0.001,
                 "a muted room was heard after the emergency");
        QVERIFY2(std::abs(now[2] / now[1] - was[2] / was[1]) < 0.02,
                 qPrintable(u"the room at 30 %: %1 of full after, %2 before"_s.arg(now[2] / now[1])
                                .arg(was[2] / was[1])));
        QVERIFY2(recordHas(u"房间音量调到 100%，原为："_s) && recordHas(u"房间音量已还原："_s),
                 qPrintable(recordText()));
    }

    // The server restarts during the emergency; a muted room that was not connected when it
    // began comes back meanwhile: both hear it at full and are as they were after it.
    void aServerRestartedDuringTheEmergencyGivesTheRoomsBack()
    {
        QVERIFY(setVolume(4, {false, 30}));
        QVERIFY(setVolume(5, {true, 100}));
        QVERIFY(m_rooms.stop(u"room6"_s));
        QTRY_COMPARE_WITH_TIMEOUT(m_rooms.connectedRooms(), 5, 10000);

        AnnouncementRequest alarm;
        alarm.source = AnnouncementWords::FromWindow;
        QString error;
        QVERIFY2(m_engine->startEmergency(alarm, &error), qPrintable(error));
        QTRY_VERIFY2_WITH_TIMEOUT(volumesAre({{4, {}}, {5, {}}}), "the rooms raised", 5000);
        QVERIFY(m_rooms.stop(u"server"_s));
        QTRY_VERIFY_WITH_TIMEOUT(!m_engine->zoneGroups().isConnected(), 10000);
        QTRY_VERIFY2_WITH_TIMEOUT(ended(u"server"_s), "the stopped server's end", 10000);
        QVERIFY(m_rooms.restart(u"server"_s));
        QVERIFY(m_rooms.restart(u"room6"_s));
        QTRY_COMPARE_WITH_TIMEOUT(m_rooms.connectedRooms(), 6, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(m_app->isConnected(), 10000);
        QTRY_VERIFY2_WITH_TIMEOUT(volumesAre({{4, {}}, {5, {}}}),
                                  "the rooms at full after the server's restart", 10000);
        // The alarm is heard in the room that came back, as loud as elsewhere.
        QTRY_VERIFY_WITH_TIMEOUT(m_engine->output().broadcasting(), 10000);
        // Beside the other room of its zone, whose stream took the same way back.
        const double t = SnapRooms::wallSecs();
        const QList<double> during = levels(t, 2.0, 3.0);
        QVERIFY2(during[4] > 0.05 && during[5] > 0.05 && std::abs(during[5] / during[4] - 1) < 0.05,
                 qPrintable(u"%1 beside %2"_s.arg(during[5]).arg(during[4])));

        QVERIFY(m_engine->stopEmergency(AnnouncementWords::FromWindow));
        QTRY_VERIFY2_WITH_TIMEOUT(volumesAre({{4, {false, 30}}, {5, {true, 100}}}),
                                  "the rooms given their own setting back", 5000);
        QCOMPARE(m_engine->zoneGroups().roomsHeldAtFull(), 0);
    }

    // The program quits as usual during the emergency (the window's 退出 and the program
    // without a window at SIGTERM both stop the engine): the rooms have their own settings
    // back before it has gone, no file is left for a next start, and the record says so.
    void aProgramQuitDuringTheEmergencyGivesTheRoomsBack()
    {
        QVERIFY(setVolume(0, {true, 100}));
        QVERIFY(setVolume(2, {false, 30}));
        QVERIFY(muteGroup(4, true));
        AnnouncementRequest alarm;
        alarm.source = AnnouncementWords::FromWindow;
        QString error;
        QVERIFY2(m_engine->startEmergency(alarm, &error), qPrintable(error));
        QTRY_VERIFY2_WITH_TIMEOUT(volumesAre({{0, {}}, {2, {}}}) && !groupOf(4).second,
                                  "the rooms raised", 5000);
        const int restoredBefore = recordCount(u"房间音量已还原："_s);
        QElapsedTimer quit;
        quit.start();
        m_engine->stop();
        qInfo("the quit took %lld ms with the rooms given back", quit.elapsed());
        // Nothing after stop() runs the engine's events any more: what is not done is lost.
        m_engine.reset();
        QVERIFY2(volumesAre({{0, {true, 100}}, {1, {}}, {2, {false, 30}}}) && groupOf(4).second,
                 "a room was not given its own setting back by the quit");
        QVERIFY2(!QFile::exists(stateFile()), "the rooms' file left for a next start");
        QCOMPARE(recordCount(u"房间音量已还原："_s), restoredBefore + 1);
        makeEngine();
    }

    // A server that takes the control connection but answers nothing (stopped) does not
    // hold the quit beyond its bound; the rooms' file stays, and the next start gives them
    // back once the server answers again.
    void aServerThatDoesNotAnswerDoesNotHoldTheQuit()
    {
        QVERIFY(setVolume(2, {false, 30}));
        AnnouncementRequest alarm;
        alarm.source = AnnouncementWords::FromWindow;
        QString error;
        QVERIFY2(m_engine->startEmergency(alarm, &error), qPrintable(error));
        QTRY_VERIFY2_WITH_TIMEOUT(volumesAre({{2, {}}}), "the room raised", 5000);
        QFile pidFile(qEnvironmentVariable("TAVOLET_SNAP_DIR") + u"/server.pid"_s);
        QVERIFY(pidFile.open(QIODevice::ReadOnly));
        const pid_t server = pid_t(pidFile.readAll().trimmed().toInt());
        QVERIFY(server > 0 && ::kill(server, SIGSTOP) == 0);
        auto resume = qScopeGuard([server] { ::kill(server, SIGCONT); });
        QElapsedTimer quit;
        quit.start();
        m_engine->stop();
        const qint64 ms = quit.elapsed();
        resume.dismiss();
        ::kill(server, SIGCONT);
        qInfo("the quit took %lld ms with the server stopped", ms);
        QVERIFY2(ms < ZoneGroups::kQuitGiveBackMs + 3000, qPrintable(u"%1 ms"_s.arg(ms)));
        m_engine.reset();
        QVERIFY2(QFile::exists(stateFile()), "the rooms' file went without the rooms given back");
        makeEngine();
        QTRY_VERIFY2_WITH_TIMEOUT(volumesAre({{2, {false, 30}}}),
                                  "the room given its own setting back at the next start", 10000);
        QTRY_VERIFY2_WITH_TIMEOUT(!QFile::exists(stateFile()), "the file removed after", 5000);
    }

    // The program is killed during the emergency (the engine goes without its end being
    // given to the rooms): the next one on the folder gives the muted room and the room at
    // 30 % their own settings back as soon as the server answers, and says so in the record.
    void aProgramKilledDuringTheEmergencyHasTheRoomsGivenBackAtTheNextStart()
    {
        QVERIFY(setVolume(0, {true, 100}));
        QVERIFY(setVolume(2, {false, 30}));
        AnnouncementRequest alarm;
        alarm.source = AnnouncementWords::FromWindow;
        QString error;
        QVERIFY2(m_engine->startEmergency(alarm, &error), qPrintable(error));
        QTRY_VERIFY2_WITH_TIMEOUT(volumesAre({{0, {}}, {2, {}}}), "the rooms raised", 5000);
        QVERIFY2(QFile::exists(stateFile()), "no file kept the rooms' own settings");
        m_engine.reset();
        QVERIFY2(QFile::exists(stateFile()), "the file went with the killed program");
        QVERIFY2(volumesAre({{0, {}}, {2, {}}}), "a room was given back by the killed program");

        makeEngine();
        QVERIFY(!QTest::currentTestFailed());
        QVERIFY(!m_engine->emergencyActive());
        QTRY_VERIFY2_WITH_TIMEOUT(volumesAre({{0, {true, 100}}, {1, {}}, {2, {false, 30}}}),
                                  "the rooms given their own setting back at the next start",
                                  10000);
        QTRY_VERIFY2_WITH_TIMEOUT(!QFile::exists(stateFile()), "the file removed after", 5000);
        QCOMPARE(m_engine->zoneGroups().roomsHeldAtFull(), 0);
        QVERIFY2(recordHas(u"房间音量已还原（程序上次在紧急广播中退出）："_s),
                 qPrintable(recordText()));
    }

    // A file that is damaged, too large or not a file at all is logged and ignored: no room
    // is touched, nothing is held, nothing hangs.
    void aHostileRoomsFileIsIgnored_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("kind"); // "file", "fifo", "link"
        const QByteArray valid = "{\"rooms\":{\"room2#2\":{\"muted\":true,\"percent\":100}}}";
        QTest::newRow("bytes") << QByteArray("\x00\xff{{{\x1b[2J", 9) << u"file"_s;
        QTest::newRow("cut short") << valid.left(30) << u"file"_s;
        QTest::newRow("huge") << QByteArray(300 * 1024, ' ') + valid << u"file"_s;
        QTest::newRow("rooms a list") << QByteArray("{\"rooms\":[\"room2#2\"]}") << u"file"_s;
        QTest::newRow("percent too high")
            << QByteArray("{\"rooms\":{\"room2#2\":{\"muted\":false,\"percent\":1e9}}}")
            << u"file"_s;
        QTest::newRow("percent a fraction")
            << QByteArray("{\"rooms\":{\"room2#2\":{\"muted\":false,\"percent\":30.5}}}")
            << u"file"_s;
        QTest::newRow("muted a text")
            << QByteArray("{\"rooms\":{\"room2#2\":{\"muted\":\"true\",\"percent\":100}}}")
            << u"file"_s;
        QByteArray many = "{\"rooms\":{\"room2#2\":{\"muted\":true,\"percent\":100}";
        for (int i = 0; i < 3000; ++i)
            many += ",\"r" + QByteArray::number(i) + "\":{\"muted\":true,\"percent\":0}";
        QTest::newRow("too many rooms") << many + "}}" << u"file"_s;
        QTest::newRow("a pipe") << QByteArray() << u"fifo"_s;
        QTest::newRow("a link") << valid << u"link"_s;
    }
    void aHostileRoomsFileIsIgnored()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, kind);
        QVERIFY(setVolume(1, {false, 40}));
        QTemporaryDir dir;
        const QString path = dir.filePath(u"emergency-rooms.json"_s);
        if (kind == u"fifo"_s) {
            QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
        } else {
            QFile file(kind == u"link"_s ? dir.filePath(u"elsewhere"_s) : path);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
            file.close();
            if (kind == u"link"_s)
                QVERIFY(QFile::link(file.fileName(), path));
        }
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(u"emergency-rooms\\.json: .*; ignored$"_s));
        ZoneGroups groups;
        groups.setStateFile(path);
        QCOMPARE(groups.roomsHeldAtFull(), 0);
        // Joined to the server with the program's zones: it gives no room any setting.
        QSignalSpy synced(&groups, &ZoneGroups::synced);
        groups.setZones(m_engine->zoneGroups().zones());
        const QStringList control = qEnvironmentVariable("TAVOLET_SNAP_CONTROL").split(u':');
        groups.setServer(control[0], quint16(control[1].toUInt()));
        QVERIFY2(synced.wait(10000), "the groups' pass with the server");
        QCOMPARE(groups.roomsHeldAtFull(), 0);
        QVERIFY2(volumesAre({{1, {false, 40}}}), "a room was given a setting from the file");
        QVERIFY2(QFileInfo(path).isSymLink() || QFileInfo::exists(path),
                 "the ignored file was removed");
    }
};

QTEST_GUILESS_MAIN(TestRoomAnnouncements)
#include "tst_roomannouncements.moc"
