#include "announcement.h"
#include "announcements.h"
#include "engine.h"
#include "mediafixtures.h"
#include "outputrouter.h"
#include "systemvolume.h"
#include "taskfile.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

// This computer's mixer (the sound server's null sink) across announcements and the
// emergency broadcast with the output on this computer: what the person set is what it is
// after them, whatever came between.
class TestAnnounceVolume final : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    static QString pactl(const QStringList& args)
    {
        QProcess p;
        p.start(u"pactl"_s, args);
        p.waitForFinished(10000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    // "Volume: front-left: 16384 /  25% / -36.12 dB, ..."
    static int sinkVolume()
    {
        const QString text = pactl({u"get-sink-volume"_s, u"nullsink"_s});
        return QRegularExpression(u"(\\d+) /"_s).match(text).captured(1).toInt();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY2(!qEnvironmentVariableIsEmpty("PULSE_SERVER"), "needs the test sound server");
        QVERIFY(MediaFixtures::makeTone(m_dir.filePath(u"short.wav"_s), 0.5, 660));
        QVERIFY(MediaFixtures::makeTone(m_dir.filePath(u"long.wav"_s), 20.0, 660));
        QVERIFY(WriteTaskFile(m_dir.path(), {}));
    }

    void theMixerIsGivenBack_data()
    {
        QTest::addColumn<bool>("announcement"); // a file announced to every zone
        QTest::addColumn<bool>("emergency");    // then the emergency, stopped
        QTest::newRow("an announcement") << true << false;
        QTest::newRow("the emergency over an announcement") << true << true;
        QTest::newRow("the emergency") << false << true;
    }
    void theMixerIsGivenBack()
    {
        QFETCH(bool, announcement);
        QFETCH(bool, emergency);
        pactl({u"set-sink-volume"_s, u"nullsink"_s, u"16384"_s});
        QCOMPARE(sinkVolume(), 16384);
        EngineEnvironment env;
        env.dataDir = m_dir.path();
        env.followFolder = false;
        env.playerOptions.backend = PlayerBackend::SoundServer;
        Engine engine(env);
        engine.start();
        QVERIFY(!engine.output().broadcasting());
        const int volumeBefore = engine.output().volume();
        QSignalSpy ended(&engine, &Engine::announcementEnded);
        QString error;
        if (announcement) {
            AnnouncementRequest request;
            request.kind = AnnouncementRequest::Kind::File;
            request.file = m_dir.filePath(emergency ? u"long.wav"_s : u"short.wav"_s);
            request.chime = false;
            request.source = AnnouncementWords::FromCommandLine;
            QVERIFY2(engine.announce(request, &error), qPrintable(error));
            QVERIFY2(std::abs(sinkVolume() - Announcements::kAnnouncementVolume) <= 1,
                     "the announcement not at its volume");
        }
        if (emergency) {
            AnnouncementRequest alarm;
            alarm.source = AnnouncementWords::FromWindow;
            QVERIFY2(engine.startEmergency(alarm, &error), qPrintable(error));
            QTRY_VERIFY2_WITH_TIMEOUT(sinkVolume() >= 65535, "the mixer at full", 5000);
            QVERIFY(engine.stopEmergency(AnnouncementWords::FromWindow));
        } else {
            QVERIFY2(ended.wait(10000), "the announcement's end");
        }
        QTRY_COMPARE_WITH_TIMEOUT(sinkVolume(), 16384, 5000);
        // The volume a broadcast lost later would be heard at is the one before too.
        QCOMPARE(engine.output().volume(), volumeBefore);
        engine.stop();
    }
};

QTEST_GUILESS_MAIN(TestAnnounceVolume)
#include "tst_announcevolume.moc"
