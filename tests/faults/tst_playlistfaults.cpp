#include "cwmpplayer4.h"
#include "plainform.h"
#include "playbackcontroller.h"
#include "playlist.h"
#include "simulatedtime.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kSequential = u"顺序播放"_s;
const QString kLoop = u"循环播放"_s;
const QString kNoLine = u"<no line handed over>"_s;
constexpr int kStepMs = PlaybackController::kStepPeriodMs;
// A line that cannot be played must be given up within this; it is only a guard against a
// hang, the player reports such lines within milliseconds.
constexpr int kGiveUpMs = 10000;

bool run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(program, args);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

// The playback controller on the real libmpv player, with its 3-second steps on simulated
// timers: the player works in real time between two steps, the steps come when told.
class PlaylistFaultsTest final : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_tone;
    QString m_closedUrl;
    QStringList m_badLines;

    struct Rig
    {
        explicit Rig(const QString& dir)
            : controller(form, player, timers, dir, {[](qint64) {}, {}})
        {
            timers.setHandler([this](unsigned id) {
                if (id == PlaybackController::kTaskStepTimer)
                    controller.PlaylistStep(PlaybackController::StepKind::Task);
            });
        }
        SimulatedClock clock{0};
        ManualTimerFacility timers{clock};
        CWMPPlayer4 player{{PlayerBackend::NoOutput, 3.0}};
        PlainForm form;
        PlaybackController controller;

        // One step; the line it handed to the player (the one it rotated away), or kNoLine.
        QString step()
        {
            const QStringList before = form.lines;
            const int adds = form.tickerAdds;
            timers.advanceBy(kStepMs);
            if (form.tickerAdds == adds)
                return kNoLine;
            return before.value(0);
        }
        bool givesUp() const
        {
            return QTest::qWaitFor([this] { return player.currentPosition() == 0.0; }, kGiveUpMs);
        }
        bool plays() const
        {
            return QTest::qWaitFor([this] { return player.currentPosition() > 0.2; }, kGiveUpMs);
        }
    };

private slots:
    void initTestCase();
    void nextLinePlays_data();
    void nextLinePlays();
    void everyBadLineInOneList();
    void loopComesBackToTheGoodLine();
};

void PlaylistFaultsTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    qputenv("TAVOLET_DATA_DIR", m_dir.path().toUtf8());
    m_tone = m_dir.filePath(u"铃声.wav"_s);
    QVERIFY(run(u"sox"_s, {u"-n"_s, u"-r"_s, u"48000"_s, u"-c"_s, u"2"_s, m_tone, u"synth"_s,
                           u"1.5"_s, u"sine"_s, u"440"_s, u"vol"_s, u"0.5"_s}));
    QVERIFY(QDir(m_dir.path()).mkdir(u"空文件夹"_s));
    QVERIFY(QDir(m_dir.path()).mkdir(u"专辑"_s));
    QVERIFY(QFile::copy(m_tone, m_dir.filePath(u"专辑/曲目.wav"_s)));
    QVERIFY(writeFile(m_dir.filePath(u"说明.mp3"_s), "This is a text file, not a song.\n"));
    QByteArray noise(200 * 1024, Qt::Uninitialized);
    QRandomGenerator rng(11);
    for (char& c : noise)
        c = static_cast<char>(rng.bounded(256));
    QVERIFY(writeFile(m_dir.filePath(u"噪声.wma"_s), noise));
    QVERIFY(writeFile(m_dir.filePath(u"空.wav"_s), {}));
    QFile tone(m_tone);
    QVERIFY(tone.open(QIODevice::ReadOnly));
    QVERIFY(writeFile(m_dir.filePath(u"半截.wav"_s), tone.read(44 + 4)));
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    m_closedUrl = u"http://127.0.0.1:%1/电台.mp3"_s.arg(probe.serverPort());
    probe.close();
}

void PlaylistFaultsTest::nextLinePlays_data()
{
    QTest::addColumn<QString>("line");
    QTest::newRow("missing file") << m_dir.filePath(u"不存在.mp3"_s);
    QTest::newRow("empty folder") << m_dir.filePath(u"空文件夹"_s);
    QTest::newRow("folder of media") << m_dir.filePath(u"专辑"_s);
    QTest::newRow("closed port") << m_closedUrl;
    QTest::newRow("empty line") << QString();
    QTest::newRow("text file") << m_dir.filePath(u"说明.mp3"_s);
    QTest::newRow("random bytes") << m_dir.filePath(u"噪声.wma"_s);
    QTest::newRow("empty file") << m_dir.filePath(u"空.wav"_s);
    QTest::newRow("header only") << m_dir.filePath(u"半截.wav"_s);
    QTest::newRow("unknown scheme") << u"foo://bar"_s;
}

// A bad line, then a good one: the bad line is given up at once and, at the next step, the
// good line plays.
void PlaylistFaultsTest::nextLinePlays()
{
    QFETCH(QString, line);
    m_badLines << line;
    Rig rig(m_dir.path());
    QVERIFY(WritePlaylist(m_dir.path(), u"坏列表"_s, {line, m_tone}));
    rig.controller.StartTask(u"坏列表"_s, kSequential, 30000);
    QCOMPARE(rig.step(), line);
    QVERIFY(rig.givesUp());
    QCOMPARE(rig.step(), m_tone);
    QVERIFY(rig.plays());
    QVERIFY(rig.form.ticker.last().contains(u"铃声"_s));
    QCOMPARE(rig.form.currentTask, u"坏列表"_s);
}

// All of them in a row, the good line last: one step each, and the good line still plays.
void PlaylistFaultsTest::everyBadLineInOneList()
{
    Rig rig(m_dir.path());
    QStringList lines = m_badLines;
    lines << m_tone;
    QVERIFY(WritePlaylist(m_dir.path(), u"全坏"_s, lines));
    rig.controller.StartTask(u"全坏"_s, kSequential, 30000);
    for (const QString& bad : std::as_const(m_badLines)) {
        QCOMPARE(rig.step(), bad);
        QVERIFY2(rig.givesUp(), qPrintable(bad));
    }
    QCOMPARE(rig.step(), m_tone);
    QVERIFY(rig.plays());
}

// In loop mode the list goes round: bad lines never stop it from reaching the good one again.
void PlaylistFaultsTest::loopComesBackToTheGoodLine()
{
    Rig rig(m_dir.path());
    QVERIFY(WritePlaylist(m_dir.path(), u"循环"_s, {m_tone, m_closedUrl, QString()}));
    rig.controller.StartTask(u"循环"_s, kLoop, 30000);
    for (int round = 0; round < 2; ++round) {
        QCOMPARE(rig.step(), m_tone);
        QVERIFY(rig.plays());
        QVERIFY(rig.givesUp()); // 1.5 s tone ends before the next step
        QCOMPARE(rig.step(), m_closedUrl);
        QVERIFY(rig.givesUp());
        QCOMPARE(rig.step(), QString());
        QVERIFY(rig.givesUp());
    }
}

QTEST_GUILESS_MAIN(PlaylistFaultsTest)
#include "tst_playlistfaults.moc"
