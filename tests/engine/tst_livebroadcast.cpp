#include "announcement.h"
#include "announcements.h"
#include "audiooutput.h"
#include "engine.h"
#include "outputrouter.h"
#include "playrecord.h"
#include "snaprooms.h"
#include "tonemicrophone.h"
#include "zones.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

AnnouncementRequest live(const QString& input, bool allowLocal)
{
    AnnouncementRequest r;
    r.kind = AnnouncementRequest::Kind::Live;
    r.input = input;
    r.allowLocal = allowLocal;
    r.source = AnnouncementWords::FromWindow;
    return r;
}

// Whether a process the harness started has ended (gone, or a zombie): a server still ending
// holds its ports, and one started meanwhile fails.
bool ended(const QString& name)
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

} // namespace

// The live voice from the engine to where it is heard, with a real PulseAudio and a real
// snapserver with its rooms: with the broadcast the rooms hear the microphone while one
// speaks and nothing after, and this computer's sink, beside the microphone, stays silent;
// with the output on this computer the voice is refused there unless the person allowed it,
// and then the sink hears it.
class TestLiveBroadcast : public QObject
{
    Q_OBJECT
private slots:
    void roomsHearTheVoiceAndThisComputerDoesNot();
    void onThisComputerOnlyWhenAllowed();
    void theZoneOfThisComputerCountsAsHere();
    // Last: it stops the server (and starts it again).
    void aLostBroadcastEndsTheVoice();

private:
    QTemporaryDir m_dir;
};

void TestLiveBroadcast::roomsHearTheVoiceAndThisComputerDoesNot()
{
    SnapRooms rooms;
    QVERIFY2(rooms.available(), "needs the harness's snapcast service");
    ToneMicrophone mic(m_dir.path());
    QVERIFY(mic.ok());
    const QString data = m_dir.filePath(u"broadcast"_s);
    QVERIFY(QDir().mkpath(data));
    AudioOutputSettings settings;
    settings.kind = AudioOutputSettings::Kind::Broadcast;
    settings.stream = rooms.stream();
    settings.control = qEnvironmentVariable("TAVOLET_SNAP_CONTROL");
    QVERIFY(settings.write(data));
    EngineEnvironment env;
    env.dataDir = data;
    env.followFolder = false;
    Engine engine(env);
    engine.output().setSnapserverConf(rooms.serverConf());
    engine.start();
    QTRY_VERIFY_WITH_TIMEOUT(engine.output().broadcasting(), 10000);
    QVERIFY(!engine.liveHeardHere({}));
    auto here = sinkListener();
    QVERIFY(here);
    rooms.startSampling();
    QTRY_VERIFY_WITH_TIMEOUT(rooms.recordedUntil(0) > SnapRooms::wallSecs() - 0.5, 10000);

    QString error;
    const double start = SnapRooms::wallSecs();
    const quint64 id = engine.announce(live(mic.name(), false), &error);
    QVERIFY2(id, qPrintable(error));
    // Heard in every room after the server's buffer (1000 ms) and a little.
    const double buffer = 1.0;
    QTRY_VERIFY_WITH_TIMEOUT(rooms.recordedUntil(0) > start + buffer + 1.5, 10000);
    for (int r = 0; r < rooms.roomCount(); ++r) {
        const double onset = rooms.onset(r, start, start + buffer + 1.5);
        QVERIFY2(onset > 0 && onset < start + buffer + 0.3,
                 qPrintable(u"room %1: the voice at %2 s"_s.arg(r + 1).arg(onset - start)));
        QVERIFY2(rooms.rms(r, start + buffer + 0.5, start + buffer + 1.4) > 0.15,
                 qPrintable(u"room %1 does not hear the voice on"_s.arg(r + 1)));
    }
    QVERIFY2(here->level() < 0.01f, "this computer's sink plays the voice beside the microphone");

    const double end = SnapRooms::wallSecs();
    QVERIFY(engine.endAnnouncement(AnnouncementWords::FromWindow, id));
    QTRY_VERIFY_WITH_TIMEOUT(rooms.recordedUntil(0) > end + buffer + 1.5, 10000);
    for (int r = 0; r < rooms.roomCount(); ++r) {
        const double quiet = rooms.onset(r, end, end + buffer + 1.5, false);
        QVERIFY2(quiet > 0 && quiet < end + buffer + 0.3,
                 qPrintable(
                     u"room %1: still the voice %2 s after the end"_s.arg(r + 1).arg(quiet - end)));
        QVERIFY2(rooms.rms(r, end + buffer + 0.4, end + buffer + 1.4) < 0.01,
                 qPrintable(u"room %1 hears something after the end"_s.arg(r + 1)));
    }
    QVERIFY(here->level() < 0.01f);
    rooms.stopSampling();
    engine.stop();
}

void TestLiveBroadcast::onThisComputerOnlyWhenAllowed()
{
    ToneMicrophone mic(m_dir.path(), u"deskmic"_s);
    QVERIFY(mic.ok());
    const QString data = m_dir.filePath(u"local"_s);
    QVERIFY(QDir().mkpath(data));
    EngineEnvironment env;
    env.dataDir = data;
    env.followFolder = false;
    Engine engine(env);
    engine.start();
    QVERIFY(engine.liveHeardHere({}));
    auto here = sinkListener();
    QVERIFY(here);
    QString error;
    QVERIFY(!engine.announce(live(mic.name(), false), &error));
    QVERIFY2(error.contains(u"啸叫"_s), qPrintable(error));
    QTest::qWait(300);
    QVERIFY(here->level() < 0.01f);
    const quint64 id = engine.announce(live(mic.name(), true), &error);
    QVERIFY2(id, qPrintable(error));
    QTRY_VERIFY2_WITH_TIMEOUT(here->level() > 0.2f, "the voice on this computer's sink", 5000);
    // "停止当前播放" ends it as any announcement.
    engine.stopCurrent();
    QVERIFY(!engine.announcements().announcing());
    QTRY_VERIFY2_WITH_TIMEOUT(here->level() < 0.01f, "silence after the end", 3000);
    engine.stop();
}

void TestLiveBroadcast::theZoneOfThisComputerCountsAsHere()
{
    // With the broadcast, zones that take in 本机's zone (全校 does) are heard on this
    // computer's device as well (as late as that zone's rooms): allowed only when said so.
    SnapRooms rooms;
    QVERIFY(rooms.available());
    ToneMicrophone mic(m_dir.path(), u"zonemic"_s);
    QVERIFY(mic.ok());
    const QString data = m_dir.filePath(u"zones"_s);
    QVERIFY(QDir().mkpath(data));
    AudioOutputSettings settings;
    settings.kind = AudioOutputSettings::Kind::Broadcast;
    settings.stream = rooms.stream();
    QVERIFY(settings.write(data));
    ZoneSet zones;
    QString reason;
    QVERIFY2(zones.setZone(u"教学楼"_s, {u"room-1"_s}, false, &reason), qPrintable(reason));
    QVERIFY2(zones.setZone(u"办公楼"_s, {u"room-2"_s}, true, &reason), qPrintable(reason));
    QVERIFY(zones.write(data));
    EngineEnvironment env;
    env.dataDir = data;
    env.followFolder = false;
    Engine engine(env);
    engine.output().setSnapserverConf(rooms.serverConf());
    engine.start();
    QTRY_VERIFY_WITH_TIMEOUT(engine.output().broadcasting(), 10000);
    QVERIFY(!engine.liveHeardHere({u"教学楼"_s}));
    QVERIFY(engine.liveHeardHere({u"办公楼"_s}));
    QVERIFY(engine.liveHeardHere({u"教学楼"_s, u"办公楼"_s}));
    QVERIFY(engine.liveHeardHere({}));
    QVERIFY(engine.liveHeardHere({AnnouncementWords::WholeCampus}));
    AnnouncementRequest r = live(mic.name(), false);
    QString error;
    QVERIFY(!engine.announce(r, &error));
    QVERIFY2(error.contains(u"包含本机"_s), qPrintable(error));
    r.zones = QStringList{u"教学楼"_s};
    const quint64 id = engine.announce(r, &error);
    QVERIFY2(id, qPrintable(error));
    QVERIFY(engine.endAnnouncement(AnnouncementWords::FromWindow, id));
    engine.stop();
}

void TestLiveBroadcast::aLostBroadcastEndsTheVoice()
{
    // The server goes away while one speaks: the voice is not left going into nothing nor
    // moved to this computer's device beside the microphone; the announcement ends with the
    // reason, as for a microphone pulled out.
    SnapRooms rooms;
    QVERIFY(rooms.available());
    ToneMicrophone mic(m_dir.path(), u"lostmic"_s);
    QVERIFY(mic.ok());
    const QString data = m_dir.filePath(u"lost"_s);
    QVERIFY(QDir().mkpath(data));
    AudioOutputSettings settings;
    settings.kind = AudioOutputSettings::Kind::Broadcast;
    settings.stream = rooms.stream();
    QVERIFY(settings.write(data));
    EngineEnvironment env;
    env.dataDir = data;
    env.followFolder = false;
    Engine engine(env);
    engine.output().setSnapserverConf(rooms.serverConf());
    engine.start();
    QTRY_VERIFY_WITH_TIMEOUT(engine.output().broadcasting(), 10000);
    auto here = sinkListener();
    QVERIFY(here);
    rooms.startSampling();
    QTRY_VERIFY_WITH_TIMEOUT(rooms.recordedUntil(0) > SnapRooms::wallSecs() - 0.5, 10000);
    QSignalSpy ended(&engine, &Engine::announcementEnded);
    QString error;
    const double start = SnapRooms::wallSecs();
    const quint64 id = engine.announce(live(mic.name(), false), &error);
    QVERIFY2(id, qPrintable(error));
    // The rooms hear it (after the server's buffer of 1000 ms) before the server goes.
    QTRY_VERIFY_WITH_TIMEOUT(rooms.recordedUntil(0) > start + 1.8, 10000);
    QVERIFY2(rooms.rms(0, start + 1.4, start + 1.8) > 0.15, "the room does not hear the voice");
    rooms.stopSampling();
    QVERIFY(engine.announcements().announcing());

    QVERIFY(rooms.stop(u"server"_s));
    const auto back = qScopeGuard([&] {
        if (QTest::qWaitFor([] { return ::ended(u"server"_s); }, 10000))
            rooms.restart(u"server"_s);
    });
    QTRY_VERIFY2_WITH_TIMEOUT(!ended.isEmpty(), "the voice goes on after the broadcast is lost",
                              10000);
    QVERIFY(!engine.output().broadcasting());
    QCOMPARE(ended.at(0).at(0).toULongLong(), id);
    QCOMPARE(ended.at(0).at(1).toString(), u"全校广播已断开"_s);
    QVERIFY(!engine.announcements().announcing());
    // Nothing on this computer's sink meanwhile, nor in the seconds after.
    QElapsedTimer quiet;
    quiet.start();
    float loudest = here->level();
    while (quiet.elapsed() < 2000) {
        QTest::qWait(20);
        loudest = qMax(loudest, here->level());
    }
    QVERIFY2(loudest < 0.01f, qPrintable(u"this computer's sink at %1"_s.arg(loudest)));

    QStringList ends;
    for (const PlayRecord::Entry& e : PlayRecord::read(data, 100))
        if (e.kind == PlayRecord::AnnouncementEnd)
            ends << e.task + u' ' + e.detail;
    QCOMPARE(ends, QStringList{u"实时喊话 全校广播已断开，分区：全校"_s});
    engine.stop();
}

QTEST_GUILESS_MAIN(TestLiveBroadcast)
#include "tst_livebroadcast.moc"
