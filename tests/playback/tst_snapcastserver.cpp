#include "audiooutput.h"
#include "outputrouter.h"
#include "snaprooms.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kBroadcast = u"声音输出：全校广播 (Snapcast)"_s;
const QString kConnecting = u"声音输出：全校广播 (Snapcast)，正在连接…"_s;
const QString kUnavailable = u"全校广播不可用，已改为本机播放"_s;

bool writeText(const QString& path, const QByteArray& text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

// A port on loopback that accepts connections (the kernel's backlog does) and never reads.
class DeafPort
{
public:
    DeafPort()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (::bind(m_fd, reinterpret_cast<sockaddr*>(&addr), len) == 0 && ::listen(m_fd, 4) == 0 &&
            ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
            m_port = ntohs(addr.sin_port);
    }
    ~DeafPort() { ::close(m_fd); }
    quint16 port() const { return m_port; }

private:
    int m_fd = -1;
    quint16 m_port = 0;
};

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

void writeBroadcastChoice(const QString& dir, const QString& stream)
{
    AudioOutputSettings settings;
    settings.kind = AudioOutputSettings::Kind::Broadcast;
    settings.stream = stream;
    QVERIFY(settings.write(dir));
}

} // namespace

// The broadcast against servers that do not behave: one that accepts and never reads, a
// server started with a configuration file of its own, a damaged choice in "output.conf".
// The harness's snapserver and rooms are real; so is the second server started here.
class TestSnapcastServer final : public QObject
{
    Q_OBJECT

    SnapRooms m_rooms;

private slots:
    void initTestCase() { QVERIFY2(m_rooms.available(), "needs the harness's snapcast service"); }

    void aServerThatDoesNotReadIsNoBroadcast_data()
    {
        QTest::addColumn<bool>("frozenServer");
        QTest::newRow("snapserver stopped with SIGSTOP") << true;
        QTest::newRow("a port that accepts and never reads") << false;
    }
    void aServerThatDoesNotReadIsNoBroadcast()
    {
        QFETCH(bool, frozenServer);
        QTemporaryDir dir;
        DeafPort deaf;
        QVERIFY(deaf.port() != 0);
        const QString stream = frozenServer ? m_rooms.stream() : u"127.0.0.1:%1"_s.arg(deaf.port());
        writeBroadcastChoice(dir.path(), stream);
        if (frozenServer)
            QVERIFY(m_rooms.signal(u"server"_s, SIGSTOP));
        const auto thaw = qScopeGuard([&] {
            if (frozenServer)
                m_rooms.signal(u"server"_s, SIGCONT);
        });

        OutputRouter router(dir.path(), [](int) {});
        QSignalSpy status(&router, &OutputRouter::statusChanged);
        router.load();
        // Until the first attempt has its answer, the broadcast is not said to be missing.
        QCOMPARE(router.statusText(), kConnecting);
        QTRY_COMPARE_WITH_TIMEOUT(router.statusText(), kUnavailable, 4000);
        // And it never counts as working: a few retries later still the same.
        QTest::qWait(2500);
        QVERIFY(!router.broadcasting());
        for (const QList<QVariant>& change : status)
            QVERIFY2(change.at(0).toString() != kBroadcast, "taken for a working broadcast");
        QCOMPARE(router.route().pcmPath, QByteArray());
    }

    void aServerThatFreezesMidBroadcastIsLeft()
    {
        QTemporaryDir dir;
        writeBroadcastChoice(dir.path(), m_rooms.stream());
        OutputRouter router(dir.path(), [](int) {});
        QSignalSpy lost(&router, &OutputRouter::broadcastLost);
        router.load();
        QTRY_VERIFY_WITH_TIMEOUT(router.broadcasting(), 5000);
        QCOMPARE(router.statusText(), kBroadcast);

        QVERIFY(m_rooms.signal(u"server"_s, SIGSTOP));
        const auto thaw = qScopeGuard([&] { m_rooms.signal(u"server"_s, SIGCONT); });
        QElapsedTimer since;
        since.start();
        // The kernel takes up to 128 KiB (0.7 s) without the server; a second of no draining
        // after that.
        QTRY_VERIFY_WITH_TIMEOUT(!router.broadcasting(), 4000);
        qInfo("frozen server noticed after %lld ms", since.elapsed());
        QCOMPARE(router.statusText(), kUnavailable);
        QCOMPARE(lost.count(), 1);

        QVERIFY(m_rooms.signal(u"server"_s, SIGCONT));
        QTRY_VERIFY_WITH_TIMEOUT(router.broadcasting(), 10000);
        QCOMPARE(router.statusText(), kBroadcast);
    }

    void theBufferIsThatOfTheRunningServersConfiguration_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("-c with a relative path") << u"-c"_s;
        QTest::newRow("--config=absolute path") << u"--config="_s;
    }
    void theBufferIsThatOfTheRunningServersConfiguration()
    {
        QFETCH(QString, how);
        QTemporaryDir dir;
        QTemporaryDir serverDir;
        const quint16 source = freePort();
        const quint16 control = freePort();
        const quint16 streamPort = freePort();
        QVERIFY(QDir(serverDir.path()).mkpath(u"conf/data"_s));
        const QString conf = serverDir.filePath(u"conf/school.conf"_s);
        QVERIFY(writeText(conf, u"[server]\ndatadir = %1\n[http]\nenabled = false\n"
                                "[tcp]\nbind_to_address = 127.0.0.1\nport = %2\n"
                                "[stream]\nbind_to_address = 127.0.0.1\nport = %3\n"
                                "source = tcp://127.0.0.1:%4?name=Tavolet&mode=server\n"
                                "buffer = 400\n"_s.arg(serverDir.filePath(u"conf/data"_s))
                                    .arg(control)
                                    .arg(streamPort)
                                    .arg(source)
                                    .toUtf8()));
        QProcess server;
        server.setWorkingDirectory(serverDir.path());
        server.setProcessChannelMode(QProcess::MergedChannels);
        server.setStandardOutputFile(QProcess::nullDevice());
        server.start(u"snapserver"_s, how == u"-c" ? QStringList{u"-c"_s, u"conf/school.conf"_s}
                                                   : QStringList{u"--config="_s + conf});
        QVERIFY(server.waitForStarted(5000));
        const auto end = qScopeGuard([&] {
            server.terminate();
            server.waitForFinished(5000);
        });

        writeBroadcastChoice(dir.path(), u"127.0.0.1:%1"_s.arg(source));
        OutputRouter router(dir.path(), [](int) {});
        router.load();
        QTRY_VERIFY_WITH_TIMEOUT(router.broadcasting(), 10000);
        // Not the harness's server (buffer 1000), nor /etc/snapserver.conf: this one's file.
        QCOMPARE(router.serverConfig().path, QFileInfo(conf).canonicalFilePath());
        QCOMPARE(router.serverConfig().bufferMs, 400);
        QCOMPARE(router.leadMs(), 400 - OutputRouter::kLeadTrimMs);
        QVERIFY2(router.latencyText().contains(u"400 毫秒"_s) &&
                     router.latencyText().contains(router.serverConfig().path),
                 qPrintable(router.latencyText()));

        // The harness's server is found by its port in the same way.
        writeBroadcastChoice(dir.path(), m_rooms.stream());
        router.load();
        QCOMPARE(router.serverConfig().path, QFileInfo(m_rooms.serverConf()).canonicalFilePath());
        QCOMPARE(router.serverConfig().bufferMs, 1000);
    }

    void aDamagedChoiceIsShownAndLogged()
    {
        QTemporaryDir dir;
        QVERIFY(
            writeText(dir.filePath(u"output.conf"_s), "output=snapcast\nstream=127.0.0.1:99999\n"));
        OutputRouter router(dir.path(), [](int) {});
        QTest::ignoreMessage(QtWarningMsg,
                             "tavolet: output.conf 第 2 行无法识别（stream=127.0.0.1:99999）");
        router.load();
        QCOMPARE(router.settingsProblem(),
                 u"output.conf 第 2 行无法识别（stream=127.0.0.1:99999）"_s);
        QVERIFY2(router.statusText().contains(router.settingsProblem()),
                 qPrintable(router.statusText()));
    }
};

QTEST_GUILESS_MAIN(TestSnapcastServer)
#include "tst_snapcastserver.moc"
