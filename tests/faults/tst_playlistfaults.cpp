#include "cwmpplayer4.h"
#include "playbackcontroller.h"
#include "playlist.h"
#include "simulatedtime.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kSequential = u"顺序播放"_s;
const QString kLoop = u"循环播放"_s;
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

// The playback controller on the real libmpv player. The 3-second checks run on simulated
// timers that are never advanced here: every next line must follow from the player's own
// report that the line before ended or could not be played.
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
        explicit Rig(const QString& dir, PlayerOptions options = {PlayerBackend::NoOutput, 3.0})
            : player(options), controller(player, timers, dir, {[](qint64) {}, {}})
        {
            QObject::connect(&controller, &PlaybackController::tickerTextChanged,
                             [this](const QString& text) { tickerHistory << text; });
        }
        SimulatedClock clock{0};
        ManualTimerFacility timers{clock};
        CWMPPlayer4 player;
        PlaybackController controller;
        QStringList tickerHistory; // every item's ticker text, in order

        // The lines handed to the player so far, by the names the ticker shows.
        QStringList handed() const
        {
            QStringList out;
            for (const QString& t : tickerHistory)
                out << t.trimmed();
            return out;
        }
        bool toneHeard(int handedCount) const
        {
            return QTest::qWaitFor(
                [&] {
                    return tickerHistory.size() >= handedCount && player.currentPosition() > 0.2 &&
                           controller.tickerText().contains(u"铃声"_s);
                },
                kGiveUpMs);
        }
    };

    static QString shown(const QString& line)
    {
        return PlaybackController::tickerTextFor(line).trimmed();
    }

private slots:
    void initTestCase();
    void nextLinePlays_data();
    void nextLinePlays();
    void everyBadLineInOneList();
    void loopComesBackToTheGoodLine();
    void hungLineNeverStallsTheThread_data();
    void hungLineNeverStallsTheThread();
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
    QTest::addColumn<QString>("reason"); // what the player says of it
    const QString broken = u"打不开"_s;
    QTest::newRow("missing file") << m_dir.filePath(u"不存在.mp3"_s) << u"文件不存在"_s;
    QTest::newRow("empty folder") << m_dir.filePath(u"空文件夹"_s) << u"文件夹"_s;
    QTest::newRow("folder of media") << m_dir.filePath(u"专辑"_s) << u"文件夹"_s;
    QTest::newRow("closed port") << m_closedUrl << broken;
    QTest::newRow("empty line") << QString() << u"空的"_s;
    QTest::newRow("text file") << m_dir.filePath(u"说明.mp3"_s) << QString();
    QTest::newRow("random bytes") << m_dir.filePath(u"噪声.wma"_s) << QString();
    QTest::newRow("empty file") << m_dir.filePath(u"空.wav"_s) << QString();
    QTest::newRow("header only") << m_dir.filePath(u"半截.wav"_s) << QString();
    QTest::newRow("unknown scheme") << u"foo://bar"_s << QString();
}

// A bad line, then a good one: the bad line is given up as soon as the player says so and
// the good line follows by itself.
void PlaylistFaultsTest::nextLinePlays()
{
    QFETCH(QString, line);
    m_badLines << line;
    Rig rig(m_dir.path());
    QVERIFY(WritePlaylist(m_dir.path(), u"坏列表"_s, {line, m_tone}));
    rig.controller.playOccasion(1, u"坏列表"_s, kSequential, 30000);
    QVERIFY(rig.toneHeard(2));
    QCOMPARE(rig.handed(), QStringList({shown(line), shown(m_tone)}));
    QCOMPARE(rig.controller.currentTaskText(), u"坏列表"_s);
    // The player says why, for the play record; the rest differ with the demuxer.
    QFETCH(QString, reason);
    QVERIFY2(!rig.player.failureReason().isEmpty(), qPrintable(line));
    QVERIFY2(rig.player.failureReason().contains(reason), qPrintable(rig.player.failureReason()));
}

// All of them in a row, the good line last: each handed over once, and the good line plays.
void PlaylistFaultsTest::everyBadLineInOneList()
{
    Rig rig(m_dir.path());
    QStringList lines = m_badLines;
    lines << m_tone;
    QVERIFY(WritePlaylist(m_dir.path(), u"全坏"_s, lines));
    rig.controller.playOccasion(1, u"全坏"_s, kSequential, 30000);
    QVERIFY(rig.toneHeard(int(lines.size())));
    QStringList expected;
    for (const QString& l : lines)
        expected << shown(l);
    QCOMPARE(rig.handed(), expected);
}

// In loop mode the list goes round: bad lines never stop it from reaching the good one again.
void PlaylistFaultsTest::loopComesBackToTheGoodLine()
{
    Rig rig(m_dir.path());
    QVERIFY(WritePlaylist(m_dir.path(), u"循环"_s, {m_tone, m_closedUrl, QString()}));
    rig.controller.playOccasion(1, u"循环"_s, kLoop, 30000);
    QVERIFY(rig.toneHeard(7));
    const QStringList round{shown(m_tone), shown(m_closedUrl), QString()};
    QCOMPARE(rig.handed().mid(0, 7), round + round + QStringList{shown(m_tone)});
}

void PlaylistFaultsTest::hungLineNeverStallsTheThread_data()
{
    QTest::addColumn<bool>("hungPath"); // else a server that accepts and never answers
    QTest::newRow("path on a hung mount") << true;
    QTest::newRow("silent server") << false;
}

// A line whose path hangs in stat (a network mount gone away) or whose server never answers
// is given up after the network timeout; the thread goes on meanwhile, and the next line
// plays.
void PlaylistFaultsTest::hungLineNeverStallsTheThread()
{
    QFETCH(bool, hungPath);
    // Shared with the probe thread, which may wake after this test has returned.
    const auto release = std::make_shared<QSemaphore>();
    const QString hung = u"/mnt/学校共享/早操.mp3"_s;
    PlayerOptions options{PlayerBackend::NoOutput, 2.0};
    options.probe = [release, hung](const QString& path) {
        if (path == hung)
            release->acquire(); // blocks as stat does on a hung mount
        return probeLocalPath(path);
    };
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    const QString line =
        hungPath ? hung : u"http://127.0.0.1:%1/live.mp3"_s.arg(silent.serverPort());
    Rig rig(m_dir.path(), options);
    QVERIFY(WritePlaylist(m_dir.path(), u"挂起"_s, {line, m_tone}));

    QElapsedTimer since;
    qint64 longestGapMs = 0;
    QTimer clock;
    clock.setInterval(20);
    QObject::connect(&clock, &QTimer::timeout, &clock,
                     [&] { longestGapMs = qMax(longestGapMs, since.restart()); });
    since.start();
    clock.start();
    rig.controller.playOccasion(1, u"挂起"_s, kSequential, 30000);
    QVERIFY(rig.toneHeard(2));
    clock.stop();
    release->release(4);
    QCOMPARE(rig.handed(), QStringList({shown(line), shown(m_tone)}));
    // The line was given up after the 2 s timeout, and the thread never waited for it.
    QVERIFY2(longestGapMs < 1000, qPrintable(QString::number(longestGapMs)));
}

QTEST_GUILESS_MAIN(PlaylistFaultsTest)
#include "tst_playlistfaults.moc"
