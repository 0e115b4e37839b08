#include "singleinstance.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <sys/types.h>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int kWaitMs = 10000;

const char* outcomeName(SingleInstance::Outcome outcome)
{
    switch (outcome) {
    case SingleInstance::Outcome::Primary:
        return "primary";
    case SingleInstance::Outcome::Notified:
        return "notified";
    case SingleInstance::Outcome::Unreachable:
        return "unreachable";
    case SingleInstance::Outcome::Unguarded:
        return "unguarded";
    }
    return "?";
}

// The child of the process tests: claims the folder, says how it went, and as the holder
// reports each activation until it is killed. With a helper, the holder first starts a
// program that outlives it, as a shell command or the power-off request may.
int runChild(const QString& dataDir, bool withHelper)
{
    SingleInstance instance(dataDir);
    const SingleInstance::Outcome outcome = instance.claim();
    std::printf("%s\n", outcomeName(outcome));
    std::fflush(stdout);
    if (outcome != SingleInstance::Outcome::Primary)
        return outcome == SingleInstance::Outcome::Notified ? 0 : 1;
    qint64 helper = 0;
    if (withHelper && QProcess::startDetached(u"sleep"_s, {u"300"_s}, {}, &helper)) {
        std::printf("helper %lld\n", static_cast<long long>(helper));
        std::fflush(stdout);
    }
    QObject::connect(&instance, &SingleInstance::activationRequested, [] {
        std::printf("activated\n");
        std::fflush(stdout);
    });
    return QCoreApplication::exec();
}

void startChild(QProcess& child, const QString& dataDir, bool withHelper = false)
{
    child.setProgram(QCoreApplication::applicationFilePath());
    child.setArguments({u"--claim"_s, dataDir});
    if (withHelper)
        child.setArguments(child.arguments() << u"--with-helper"_s);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start();
}

// The next line the child prints, waiting for it at most kWaitMs.
QByteArray nextLine(QProcess& child)
{
    const QDeadlineTimer deadline(kWaitMs);
    while (!child.canReadLine() && !deadline.hasExpired())
        if (!child.waitForReadyRead(static_cast<int>(qMax<qint64>(1, deadline.remainingTime()))) &&
            child.state() == QProcess::NotRunning)
            break;
    return child.readLine().trimmed();
}

QStringList entries(const QString& dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                               QDir::NoDotAndDotDot);
}

} // namespace

class TestSingleInstance final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sameFolderAnySpelling_data();
    void sameFolderAnySpelling();
    void otherFolderRunsItsOwn();
    void lockAndChannelStayOutOfTheDataFolder();
    void killedHolderNeverBlocks();
    void simultaneousStartsSettleOnOneHolder();
    void garbageOnTheChannelActivatesNothing();
    void nobodyHoldingMeansNoAnswer();

private:
    QString folder(const QString& name) const { return m_data.path() + u'/' + name; }

    QTemporaryDir m_runtime;
    QTemporaryDir m_data;
};

void TestSingleInstance::initTestCase()
{
    QVERIFY(m_runtime.isValid() && m_data.isValid());
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
    QVERIFY(QDir(m_data.path()).mkpath(u"school/sub"_s));
    QVERIFY(QDir(m_data.path()).mkpath(u"shop"_s));
    QVERIFY(QFile::link(folder(u"school"_s), folder(u"link-to-school"_s)));
    QVERIFY(QFile::link(m_data.path(), m_runtime.path() + u"/link-to-data"_s));
}

void TestSingleInstance::sameFolderAnySpelling_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    const QString school = folder(u"school"_s);
    QTest::newRow("same path") << school << school;
    QTest::newRow("trailing slash") << school << school + u'/';
    QTest::newRow("dot-dot") << school << school + u"/sub/.."_s;
    QTest::newRow("symbolic link") << school << folder(u"link-to-school"_s);
    QTest::newRow("link in a parent") << m_runtime.path() + u"/link-to-data/school"_s << school;
    QTest::newRow("not created yet, through a link")
        << folder(u"school/new"_s) << folder(u"link-to-school/new"_s);
}

void TestSingleInstance::sameFolderAnySpelling()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    SingleInstance running(first);
    SingleInstance later(second);
    QCOMPARE(later.key(), running.key());
    QVERIFY(running.tryBecomePrimary());
    QVERIFY(!later.tryBecomePrimary());
    QVERIFY2(later.errorString().isEmpty(), qPrintable(later.errorString()));
    QSignalSpy activations(&running, &SingleInstance::activationRequested);
    QVERIFY(later.notifyPrimary());
    QCOMPARE(activations.count(), 1);
    QCOMPARE(later.claim(), SingleInstance::Outcome::Notified);
    QCOMPARE(activations.count(), 2);
    QVERIFY(!later.isPrimary());
}

void TestSingleInstance::otherFolderRunsItsOwn()
{
    SingleInstance school(folder(u"school"_s));
    SingleInstance shop(folder(u"shop"_s));
    QVERIFY(school.key() != shop.key());
    QCOMPARE(school.claim(), SingleInstance::Outcome::Primary);
    QCOMPARE(shop.claim(), SingleInstance::Outcome::Primary);
}

void TestSingleInstance::lockAndChannelStayOutOfTheDataFolder()
{
    const QString school = folder(u"school"_s);
    const QStringList before = entries(school);
    {
        SingleInstance running(school);
        QVERIFY(running.tryBecomePrimary());
        QVERIFY(QRegularExpression(u"^[0-9a-f]{16}$"_s).match(running.key()).hasMatch());
        for (const QString& path : {running.lockPath(), running.socketPath()}) {
            QCOMPARE(QFileInfo(path).absolutePath(), m_runtime.path());
            QVERIFY2(QFileInfo::exists(path), qPrintable(path));
            // Only the user: no permission for the group or others.
            constexpr auto others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                    QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
            QCOMPARE(QFile::permissions(path) & others, QFile::Permissions());
        }
        QCOMPARE(entries(school), before);
    }
    // Ended in order: the channel is gone, and the next start holds the folder.
    SingleInstance next(school);
    QVERIFY(!QFileInfo::exists(next.socketPath()));
    QCOMPARE(next.claim(), SingleInstance::Outcome::Primary);
}

void TestSingleInstance::killedHolderNeverBlocks()
{
    const QString school = folder(u"school"_s);
    QProcess holder;
    startChild(holder, school, true);
    QCOMPARE(nextLine(holder), "primary");
    const QByteArray helperLine = nextLine(holder);
    QVERIFY2(helperLine.startsWith("helper "), helperLine.constData());
    const pid_t helper = helperLine.mid(7).toInt();
    const auto stopHelper = qScopeGuard([helper] { ::kill(helper, SIGKILL); });

    SingleInstance later(school);
    QVERIFY(!later.tryBecomePrimary());
    QVERIFY(later.notifyPrimary());
    QCOMPARE(nextLine(holder), "activated");

    holder.kill(); // SIGKILL: nothing of the holder's own clean-up runs
    QVERIFY(holder.waitForFinished(kWaitMs));
    QCOMPARE(holder.exitStatus(), QProcess::CrashExit);
    QVERIFY(QFileInfo::exists(later.socketPath())); // left behind, dead
    QCOMPARE(::kill(helper, 0), 0);                 // still running

    QCOMPARE(later.claim(), SingleInstance::Outcome::Primary);
    QSignalSpy activations(&later, &SingleInstance::activationRequested);
    SingleInstance third(school);
    QCOMPARE(third.claim(), SingleInstance::Outcome::Notified);
    QCOMPARE(activations.count(), 1);
}

void TestSingleInstance::simultaneousStartsSettleOnOneHolder()
{
    const QString shop = folder(u"shop"_s);
    constexpr int kStarts = 6;
    std::vector<std::unique_ptr<QProcess>> starts;
    for (int i = 0; i < kStarts; ++i) {
        starts.push_back(std::make_unique<QProcess>());
        startChild(*starts.back(), shop);
    }
    QProcess* holder = nullptr;
    for (auto& start : starts) {
        const QByteArray outcome = nextLine(*start);
        if (outcome == "primary") {
            QVERIFY2(!holder, "two starts hold the folder");
            holder = start.get();
        } else {
            QCOMPARE(outcome, "notified");
            QVERIFY(start->waitForFinished(kWaitMs));
            QCOMPARE(start->exitCode(), 0);
        }
    }
    QVERIFY(holder);
    for (int i = 1; i < kStarts; ++i)
        QCOMPARE(nextLine(*holder), "activated");
    holder->kill();
    QVERIFY(holder->waitForFinished(kWaitMs));
}

void TestSingleInstance::garbageOnTheChannelActivatesNothing()
{
    SingleInstance running(folder(u"school"_s));
    QVERIFY(running.tryBecomePrimary());
    QSignalSpy activations(&running, &SingleInstance::activationRequested);
    for (const QByteArray& request :
         {QByteArray("hello\n"), QByteArray("activate"), QByteArray(100000, 'a'),
          QByteArray(QByteArray("activate\nactivate\n") + QByteArray(1000, '\n'))}) {
        QLocalSocket peer;
        peer.connectToServer(running.socketPath());
        QVERIFY(peer.waitForConnected(kWaitMs));
        peer.write(request);
        if (request == "activate") {
            // An unfinished line is no request: the peer goes away before ending it.
            QVERIFY(peer.waitForBytesWritten(kWaitMs));
            peer.disconnectFromServer();
            continue;
        }
        // The holder hangs up on anything else.
        QTRY_VERIFY_WITH_TIMEOUT(peer.state() == QLocalSocket::UnconnectedState, kWaitMs);
    }
    // One line "activate\n" at the start of a longer request counts once; the rest is dropped.
    QCOMPARE(activations.count(), 1);
    SingleInstance later(folder(u"school"_s));
    QVERIFY(later.notifyPrimary());
    QCOMPARE(activations.count(), 2);
}

void TestSingleInstance::nobodyHoldingMeansNoAnswer()
{
    SingleInstance alone(folder(u"nobody"_s));
    QVERIFY(!alone.notifyPrimary());
    QVERIFY(!alone.isPrimary());
}

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc >= 3 && qstrcmp(argv[1], "--claim") == 0)
        return runChild(QString::fromLocal8Bit(argv[2]), argc == 4);
    TestSingleInstance test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_singleinstance.moc"
