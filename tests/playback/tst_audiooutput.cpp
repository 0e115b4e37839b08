#include "audiooutput.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

bool writeText(const QString& path, const QByteArray& text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

// The shape of Debian 12's /etc/snapserver.conf: every setting commented out but the source.
const char kDebianConf[] =
    R"(###############################################################################
#     ______                                                                  #
#    / _____)                                                                 #
###############################################################################

# default values are commented
# uncomment and edit to change them

# Settings can be overwritten on command line with:
#  "--<section>.<name>=<value>", e.g. --server.threads=4

# General server settings #####################################################
#
[server]
# Number of additional worker threads to use
#threads = -1

# Stream settings #############################################################
#
[stream]
# bind to this address
#bind_to_address = 0.0.0.0

# which port the server should listen to
#port = 1704

# source URI of the PCM input stream, can be configured multiple times
source = pipe:///tmp/snapfifo?name=default

# Default sample format: <sample rate>:<bits per sample>:<channels>
#sampleformat = 48000:16:2

# Buffer [ms]
# The end-to-end latency, from capturing a sample on the server until the sample is played-out on the client
#buffer = 1000

# Send audio to muted clients
#send_to_muted = false
#
###############################################################################
)";

} // namespace

class TestAudioOutput final : public QObject
{
    Q_OBJECT
private slots:
    void missingFileGivesTheLocalDevice()
    {
        QTemporaryDir dir;
        const AudioOutputSettings s = AudioOutputSettings::read(dir.path());
        QCOMPARE(s.kind, AudioOutputSettings::Kind::Local);
        QCOMPARE(s.device, u"auto"_s);
        QCOMPARE(s.stream, u"127.0.0.1:4953"_s);
        QCOMPARE(s.latencyMs, -1);
    }

    void writtenSettingsReadBack()
    {
        QTemporaryDir dir;
        AudioOutputSettings s;
        s.kind = AudioOutputSettings::Kind::Broadcast;
        s.device = u"alsa/hw:CARD=PCH,DEV=0"_s;
        s.stream = u"[::1]:14953"_s;
        s.latencyMs = 750;
        QVERIFY(s.write(dir.path()));
        QString problem = u"?"_s;
        const AudioOutputSettings back = AudioOutputSettings::read(dir.path(), &problem);
        QCOMPARE(problem, QString());
        QCOMPARE(back.kind, s.kind);
        QCOMPARE(back.device, s.device);
        QCOMPARE(back.stream, s.stream);
        QCOMPARE(back.latencyMs, 750);
        // Only our own file: nothing that a backup copies.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{u"output.conf"_s});
    }

    void damagedLinesReadAsDefaults_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("unknown output") << QByteArray("output=radio\nlatency-ms=abc\n");
        QTest::newRow("negative latency") << QByteArray("latency-ms=-20\nstream=nohost\n");
        QTest::newRow("huge latency") << QByteArray("latency-ms=99999999\nstream=host:0\n");
        QTest::newRow("binary") << QByteArray("\x00\xff\xfe=\x01\n=\n\n", 8);
        QTest::newRow("control characters") << QByteArray("device=a\x01b\nstream=a b:12\n");
    }
    void damagedLinesReadAsDefaults()
    {
        QFETCH(QByteArray, text);
        QTemporaryDir dir;
        QVERIFY(writeText(dir.filePath(u"output.conf"_s), text));
        const AudioOutputSettings s = AudioOutputSettings::read(dir.path());
        // The damage is told, not only passed over.
        QString problem;
        AudioOutputSettings::read(dir.path(), &problem);
        QVERIFY2(problem.startsWith(u"output.conf 第 1 行无法识别"_s), qPrintable(problem));
        QCOMPARE(s.kind, AudioOutputSettings::Kind::Local);
        QCOMPARE(s.device, u"auto"_s);
        QCOMPARE(s.stream, u"127.0.0.1:4953"_s);
        QCOMPARE(s.latencyMs, -1);
    }

    void latencyComesFromTheServersBuffer_data()
    {
        QTest::addColumn<QByteArray>("conf");
        QTest::addColumn<int>("buffer");
        QTest::newRow("Debian's file") << QByteArray(kDebianConf) << -1;
        QTest::newRow("set") << QByteArray(
                                    "[stream]\nsource = "
                                    "tcp://127.0.0.1:4953?name=Tavolet&mode=server\nbuffer = 400\n")
                             << 400;
        QTest::newRow("with a comment")
            << QByteArray("[stream]\nbuffer=2000   # two seconds\n") << 2000;
        QTest::newRow("other section") << QByteArray("[http]\nbuffer = 300\n[stream]\n") << -1;
        QTest::newRow("unreadable") << QByteArray("[stream]\nbuffer = lots\n") << -1;
    }
    void latencyComesFromTheServersBuffer()
    {
        QFETCH(QByteArray, conf);
        QFETCH(int, buffer);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"snapserver.conf"_s);
        QVERIFY(writeText(path, conf));
        QCOMPARE(AudioOutputSettings::snapserverBufferMs(path), buffer);
        AudioOutputSettings s;
        QCOMPARE(s.effectiveLatencyMs(path), buffer < 0 ? 1000 : buffer);
        s.latencyMs = 120;
        QCOMPARE(s.effectiveLatencyMs(path), 120);
    }

    void streamAddresses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::newRow("ipv4") << u"127.0.0.1:4953"_s << u"127.0.0.1"_s << 4953;
        QTest::newRow("name") << u"broadcast-pc.local:4953"_s << u"broadcast-pc.local"_s << 4953;
        QTest::newRow("ipv6") << u"[::1]:4953"_s << u"::1"_s << 4953;
        QTest::newRow("no port") << u"127.0.0.1"_s << QString() << 0;
        QTest::newRow("port 0") << u"127.0.0.1:0"_s << QString() << 0;
        QTest::newRow("port too big") << u"127.0.0.1:70000"_s << QString() << 0;
        QTest::newRow("no host") << u":4953"_s << QString() << 0;
        QTest::newRow("blank in host") << u"a b:4953"_s << QString() << 0;
        QTest::newRow("url") << u"tcp://127.0.0.1:4953"_s << QString() << 0;
    }
    void streamAddresses()
    {
        QFETCH(QString, text);
        QFETCH(QString, host);
        QFETCH(int, port);
        QString h;
        quint16 p = 0;
        QCOMPARE(AudioOutputSettings::splitStream(text, h, p), port != 0);
        if (port != 0) {
            QCOMPARE(h, host);
            QCOMPARE(int(p), port);
        }
    }
};

QTEST_GUILESS_MAIN(TestAudioOutput)
#include "tst_audiooutput.moc"
