#include "cwmpplayer4.h"
#include "mediafixtures.h"
#include "monitorrecorder.h"
#include "systemvolume.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// Sound and volume against a real sound server with a null sink, started for this test.
class TestPlaybackSound final : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    static QString pactl(const QStringList& args)
    {
        QProcess p;
        p.start(u"pactl"_s, args);
        p.waitForFinished(10000);
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    // The raw volume of the sink's first channel, as the server itself reports it.
    static int sinkVolume()
    {
        const QString text = pactl({u"get-sink-volume"_s, u"nullsink"_s});
        // "Volume: front-left: 32768 /  50% / -18.06 dB, ..."
        return QRegularExpression(u"(\\d+) /"_s).match(text).captured(1).toInt();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        qputenv("TAVOLET_DATA_DIR", m_dir.path().toUtf8());
        QVERIFY2(!qEnvironmentVariableIsEmpty("PULSE_SERVER"), "needs the test sound server");
        QVERIFY(MediaFixtures::makeTone(m_dir.filePath(u"tone.mp3"_s), 1.5, 1000));
    }

    void toneReachesTheServer()
    {
        QVERIFY(SetSystemVolume(65535) == 0);
        MonitorRecorder recorder;
        QVERIFY(recorder.start());
        // The recorder is attached before anything plays, so the tone cannot slip past it.
        QTRY_VERIFY_WITH_TIMEOUT(!pactl({u"list"_s, u"short"_s, u"source-outputs"_s}).isEmpty(),
                                 5000);
        CWMPPlayer4 player({PlayerBackend::SoundServer});
        player.setURL(m_dir.filePath(u"tone.mp3"_s));
        QTRY_VERIFY_WITH_TIMEOUT(player.currentPosition() > 0.2, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(player.currentPosition(), 0.0, 10000);
        // The whole tone reaches the recording (the sink may run ahead or behind).
        QTRY_VERIFY_WITH_TIMEOUT(MonitorRecorder::loudFrames(recorder.collect()) > 48000, 5000);
        const QByteArray raw = recorder.stop();
        QVERIFY2(MonitorRecorder::rms(raw) > 0.05, "no sound at the monitor");
        const double hertz = MonitorRecorder::frequency(raw);
        QVERIFY2(qAbs(hertz - 1000.0) < 20.0, qPrintable(QString::number(hertz)));
    }

    void volumeIsTheServersVolume_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<int>("raw"); // the server's scale runs 0..65536
        QTest::newRow("zero") << qint64(0) << 0;
        QTest::newRow("half") << qint64(32768) << 32769;
        QTest::newRow("task default") << qint64(60000) << 60001;
        QTest::newRow("full") << qint64(65535) << 65536;
        QTest::newRow("above range clamps") << qint64(70000) << 65536;
        QTest::newRow("below range clamps") << qint64(-5) << 0;
    }
    void volumeIsTheServersVolume()
    {
        QFETCH(qint64, value);
        QFETCH(int, raw);
        QCOMPARE(SetSystemVolume(value), 0);
        QCOMPARE(sinkVolume(), raw);
        QCOMPARE(GetSystemVolume(), qBound(qint64(0), value, qint64(65535)));
    }

    void readsWhatTheServerWasGiven()
    {
        pactl({u"set-sink-volume"_s, u"nullsink"_s, u"16384"_s});
        QCOMPARE(GetSystemVolume(), qint64(16384));
        pactl({u"set-sink-volume"_s, u"nullsink"_s, u"100%"_s});
        QCOMPARE(GetSystemVolume(), qint64(65535));
    }

    // The emergency's raise: the volume it had, and full from then on.
    void exchangeGivesTheVolumeItHad()
    {
        pactl({u"set-sink-volume"_s, u"nullsink"_s, u"16384"_s});
        QCOMPARE(ExchangeSystemVolume(65535), qint64(16384));
        QCOMPARE(sinkVolume(), 65536);
        QCOMPARE(ExchangeSystemVolume(16384), qint64(65535));
        QCOMPARE(sinkVolume(), 16384);
    }
};

QTEST_GUILESS_MAIN(TestPlaybackSound)
#include "tst_playbacksound.moc"
