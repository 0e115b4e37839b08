#include "cwmpplayer4.h"
#include "mediafixtures.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <mpv/client.h>

#include <cstring>

using namespace Qt::Literals::StringLiterals;

// The libmpv player with no outputs, on media generated here.
class TestCWMPPlayer4 final : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString file(const QString& name) const { return m_dir.filePath(name); }
    // True when the player read 0.0 at some moment within ms (a bounded wait, not a sleep).
    static bool dropsToZeroWithin(const CWMPPlayer4& p, int ms)
    {
        return QTest::qWaitFor([&] { return p.currentPosition() == 0.0; }, ms);
    }

    static bool coreIsIdle(const CWMPPlayer4& p)
    {
        int idle = 0;
        mpv_get_property(p.handle(), "idle-active", MPV_FORMAT_FLAG, &idle);
        return idle != 0;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        qputenv("TAVOLET_DATA_DIR", m_dir.path().toUtf8());
        for (const QString& ext : {u"wav"_s, u"mp3"_s, u"ogg"_s})
            QVERIFY(MediaFixtures::makeTone(file(u"short."_s + ext), 1.0));
        QVERIFY(MediaFixtures::makeTone(file(u"long.wav"_s), 30.0));
        QVERIFY(MediaFixtures::makeVideo(file(u"clip.mp4"_s), 1.0));
    }

    void idleBeforeAnything()
    {
        CWMPPlayer4 player({PlayerBackend::NoOutput});
        QVERIFY(player.isValid());
        QCOMPARE(player.currentPosition(), 0.0);
        QCOMPARE(player.playState(), 0);
        player.close(); // harmless on an empty player
        QCOMPARE(player.currentPosition(), 0.0);
    }

    void playsToTheEnd_data()
    {
        QTest::addColumn<QString>("name");
        for (const char* name : {"short.wav", "short.mp3", "short.ogg", "clip.mp4"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void playsToTheEnd()
    {
        QFETCH(QString, name);
        CWMPPlayer4 player({PlayerBackend::NoOutput});
        player.setAutoStart(true);
        player.setURL(file(name));
        // Opening already counts as being played.
        QVERIFY(player.currentPosition() > 0.0);
        QVERIFY(player.playState() != 0);
        QTRY_VERIFY_WITH_TIMEOUT(player.currentPosition() > 0.3, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(player.currentPosition(), 0.0, 5000);
        QCOMPARE(player.playState(), 0);
    }

    // An item opened at a position starts there, and its end is reported once.
    void opensAtAPositionAndReportsItsEnd()
    {
        CWMPPlayer4 player({PlayerBackend::NoOutput});
        QList<MediaPlayer::ItemEnd> ends;
        player.setItemEndHandler([&](MediaPlayer::ItemEnd how) { ends << how; });
        player.setAutoStart(true);
        player.open(file(u"long.wav"_s), 28.5);
        QTRY_VERIFY_WITH_TIMEOUT(player.currentPosition() > 28.5, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(ends.size(), 1, 5000);
        QCOMPARE(ends.front(), MediaPlayer::ItemEnd::Finished);
        player.open(file(u"none.wav"_s), 0.0);
        QTRY_COMPARE_WITH_TIMEOUT(ends.size(), 2, 5000);
        QCOMPARE(ends.back(), MediaPlayer::ItemEnd::Failed);
        // Replaced or closed items end without a report.
        player.open(file(u"long.wav"_s), 0.0);
        QTRY_VERIFY_WITH_TIMEOUT(player.currentPosition() > 0.1, 5000);
        player.open(file(u"short.wav"_s), 0.0);
        QTRY_VERIFY_WITH_TIMEOUT(player.currentPosition() > 0.1, 5000);
        player.close();
        player.open(file(u"short.wav"_s), 0.0);
        QTRY_COMPARE_WITH_TIMEOUT(ends.size(), 3, 5000);
        QCOMPARE(ends.back(), MediaPlayer::ItemEnd::Finished);
    }

    void pausedKeepsThePosition()
    {
        CWMPPlayer4 player({PlayerBackend::NoOutput});
        player.setURL(file(u"long.wav"_s));
        QTRY_VERIFY_WITH_TIMEOUT(player.currentPosition() > 0.2, 5000);
        player.setPaused(true);
        QTRY_VERIFY_WITH_TIMEOUT(player.isPaused(), 5000);
        const double frozen = player.currentPosition();
        QVERIFY(frozen > 0.0);
        QVERIFY(!dropsToZeroWithin(player, 500));
        QVERIFY(player.currentPosition() < frozen + 0.1);
        QCOMPARE(player.playState(), 2);
        player.setPaused(false);
        QTRY_VERIFY_WITH_TIMEOUT(player.currentPosition() > frozen + 0.1, 5000);
    }

    // The heard report: once an item's position moves, never for an item replaced in the
    // same instant, and for an item opened paused only once it is let go.
    void heardOnceItsSoundGoesOut()
    {
        CWMPPlayer4 player({PlayerBackend::NoOutput});
        QVERIFY(player.tellsHeard());
        int heard = 0;
        player.setItemHeardHandler([&] { ++heard; });
        player.setAutoStart(true);
        player.open(file(u"long.wav"_s), 0.0);
        player.open(file(u"short.wav"_s), 0.0);
        QTRY_COMPARE_WITH_TIMEOUT(heard, 1, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(player.currentPosition(), 0.0, 5000); // short.wav, 1 s
        QCOMPARE(heard, 1);
        player.setAutoStart(false);
        player.open(file(u"long.wav"_s), 3.0);
        QTRY_VERIFY_WITH_TIMEOUT(player.currentPosition() >= 3.0, 5000);
        QVERIFY(!QTest::qWaitFor([&] { return heard > 1; }, 300));
        player.setPaused(false);
        QTRY_COMPARE_WITH_TIMEOUT(heard, 2, 5000);
        QVERIFY(player.currentPosition() > 3.0);
    }

    // An item queued behind the open one follows it, also when the queued one's probe
    // answers before the open one's (a slow lookup of the first path): the open item's load,
    // which replaces the core's playlist, must not take the queued one away.
    void queuedItemFollowsWhicheverProbeAnswersFirst_data()
    {
        QTest::addColumn<QString>("slow");
        QTest::newRow("open item's probe slow") << u"short.wav"_s;
        QTest::newRow("queued item's probe slow") << u"short.ogg"_s;
    }
    void queuedItemFollowsWhicheverProbeAnswersFirst()
    {
        QFETCH(QString, slow);
        PlayerOptions options{PlayerBackend::NoOutput};
        const QString slowPath = file(slow);
        options.probe = [slowPath](const QString& path) {
            if (path == slowPath) // a lookup that takes its time, on the probe's own thread
                QThread::msleep(300);
            return probeLocalPath(path);
        };
        CWMPPlayer4 player(options);
        QList<MediaPlayer::ItemEnd> ends;
        player.setItemEndHandler([&](MediaPlayer::ItemEnd how) { ends << how; });
        player.setAutoStart(true);
        player.open(file(u"short.wav"_s), 0.0);
        player.queueNext(file(u"short.ogg"_s));
        QTRY_COMPARE_WITH_TIMEOUT(ends.size(), 2, 8000);
        QCOMPARE(ends, (QList<MediaPlayer::ItemEnd>{MediaPlayer::ItemEnd::FinishedIntoNext,
                                                    MediaPlayer::ItemEnd::Finished}));
    }

    // The item that followed keeps the output of the one before: the core decides so while it
    // sets the item up, after the end of the one before has been told. Here that setting up
    // is held (a hook of a second client on the same core) until the player has taken the
    // end, as a loaded machine may have it; the output must still be opened only once.
    void followingItemKeepsTheOutputWhenItsSetUpIsLate()
    {
        QVERIFY(MediaFixtures::makeTone(file(u"second.wav"_s), 0.5));
        CWMPPlayer4 player({PlayerBackend::NoOutput});
        mpv_handle* watch = mpv_create_client(player.handle(), "watch");
        QVERIFY(watch);
        const auto destroyWatch = qScopeGuard([watch] { mpv_destroy(watch); });
        QCOMPARE(mpv_request_log_messages(watch, "info"), 0);
        QCOMPARE(mpv_hook_add(watch, 1, "on_preloaded", 0), 0);
        int outputsOpened = 0;
        int preloaded = 0;
        std::uint64_t held = 0;
        const auto watchCore = [&] {
            for (;;) {
                const mpv_event* event = mpv_wait_event(watch, 0);
                if (event->event_id == MPV_EVENT_NONE)
                    return;
                if (event->event_id == MPV_EVENT_LOG_MESSAGE) {
                    const auto* log = static_cast<const mpv_event_log_message*>(event->data);
                    if (std::strcmp(log->prefix, "cplayer") == 0 &&
                        std::strncmp(log->text, "AO: [", 5) == 0)
                        ++outputsOpened;
                } else if (event->event_id == MPV_EVENT_HOOK) {
                    const auto* hook = static_cast<const mpv_event_hook*>(event->data);
                    if (++preloaded == 2)
                        held = hook->id; // the item queued behind
                    else
                        mpv_hook_continue(watch, hook->id);
                }
            }
        };
        QList<MediaPlayer::ItemEnd> ends;
        player.setItemEndHandler([&](MediaPlayer::ItemEnd how) { ends << how; });
        player.setAutoStart(true);
        player.open(file(u"short.wav"_s), 0.0);
        player.queueNext(file(u"second.wav"_s));
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         watchCore();
                         return held != 0 && !ends.isEmpty();
                     },
                     8000),
                 "the first item did not end into the queued one");
        QCOMPARE(ends.first(), MediaPlayer::ItemEnd::FinishedIntoNext);
        // Whatever the player sent on that end has reached the core before this answer.
        char* gapless = mpv_get_property_string(watch, "gapless-audio");
        mpv_free(gapless);
        mpv_hook_continue(watch, held);
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         watchCore();
                         return ends.size() == 2;
                     },
                     8000),
                 "the queued item did not end");
        watchCore();
        QCOMPARE(ends.last(), MediaPlayer::ItemEnd::Finished);
        QCOMPARE(outputsOpened, 1);
    }

    void closeReadsZeroAtOnce()
    {
        CWMPPlayer4 player({PlayerBackend::NoOutput});
        player.setURL(file(u"long.wav"_s));
        QTRY_VERIFY_WITH_TIMEOUT(player.currentPosition() > 0.2, 5000);
        player.close();
        QCOMPARE(player.currentPosition(), 0.0);
        QCOMPARE(player.playState(), 0);
        // Late events of the stopped item do not bring it back.
        QVERIFY(!QTest::qWaitFor([&] { return player.currentPosition() != 0.0; }, 500));
    }

    void closeThenNewItemPlays()
    {
        CWMPPlayer4 player({PlayerBackend::NoOutput});
        player.setURL(file(u"long.wav"_s));
        player.close();
        player.setURL(file(u"long.wav"_s));
        QVERIFY(!dropsToZeroWithin(player, 800));
        QVERIFY(player.currentPosition() > 0.1);
    }

    void replacingKeepsPlaying()
    {
        CWMPPlayer4 player({PlayerBackend::NoOutput});
        player.setURL(file(u"long.wav"_s));
        QTRY_VERIFY_WITH_TIMEOUT(player.currentPosition() > 0.2, 5000);
        // The replaced item ends with a stop of its own; the new one goes on.
        player.setURL(file(u"long.wav"_s));
        QVERIFY(!dropsToZeroWithin(player, 800));
    }

    // A playlist file plays its first entry as one item, and nothing plays on after it.
    void playlistFilePlaysItsFirstEntry()
    {
        QFile list(file(u"list.m3u"_s));
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write(file(u"short.wav"_s).toUtf8() + "\n" + file(u"long.wav"_s).toUtf8() + "\n");
        list.close();
        CWMPPlayer4 player({PlayerBackend::NoOutput});
        player.setURL(list.fileName());
        QTRY_VERIFY_WITH_TIMEOUT(player.currentPosition() > 0.3, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(player.currentPosition(), 0.0, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(coreIsIdle(player), 5000);
    }

    void failuresReadZero_data()
    {
        QTest::addColumn<QString>("url");
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 closedPort = probe.serverPort();
        probe.close();
        QTest::newRow("missing file") << file(u"no-such-file.mp3"_s);
        QTest::newRow("closed port") << u"http://127.0.0.1:%1/stream.mp3"_s.arg(closedPort);
        QTest::newRow("empty line") << QString();
        QTest::newRow("not media") << file(u"../"_s);
    }
    void failuresReadZero()
    {
        QFETCH(QString, url);
        CWMPPlayer4 player({PlayerBackend::NoOutput});
        player.setURL(url);
        QTRY_COMPARE_WITH_TIMEOUT(player.currentPosition(), 0.0, 3000);
        QCOMPARE(player.playState(), 0);
    }

    // A server that accepts and never answers: the item counts as being played until the
    // network timeout, then as failed.
    void silentServerTimesOut()
    {
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        CWMPPlayer4 player({PlayerBackend::NoOutput, 2.0});
        QElapsedTimer clock;
        clock.start();
        player.setURL(u"http://127.0.0.1:%1/live"_s.arg(silent.serverPort()));
        QVERIFY(!dropsToZeroWithin(player, 1500));
        QTRY_COMPARE_WITH_TIMEOUT(player.currentPosition(), 0.0, 15000);
        QVERIFY(clock.elapsed() >= 1500);
    }

    void playsOverHttp()
    {
        QProcess server;
        server.setProcessChannelMode(QProcess::MergedChannels);
        server.start(u"/usr/bin/python3"_s,
                     {u"-u"_s, u"-m"_s, u"http.server"_s, u"--bind"_s, u"127.0.0.1"_s,
                      u"--directory"_s, m_dir.path(), u"0"_s});
        QVERIFY(server.waitForStarted(5000));
        QString banner;
        const QRegularExpression portPattern(u"port (\\d+)"_s);
        QTRY_VERIFY_WITH_TIMEOUT(
            (banner += QString::fromUtf8(server.readAll()), portPattern.match(banner).hasMatch()),
            10000);
        const QString port = portPattern.match(banner).captured(1);

        CWMPPlayer4 player({PlayerBackend::NoOutput});
        player.setURL(u"http://127.0.0.1:"_s + port + u"/short.mp3"_s);
        QTRY_VERIFY_WITH_TIMEOUT(player.currentPosition() > 0.3, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(player.currentPosition(), 0.0, 5000);
        server.kill();
        server.waitForFinished(5000);
    }
};

QTEST_GUILESS_MAIN(TestCWMPPlayer4)
#include "tst_cwmpplayer4.moc"
