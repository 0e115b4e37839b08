#include "storetestutil.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace StoreTest;

namespace {

struct Run
{
    int exitCode = -1;
    QByteArray out, err;
};

Run dump(const QStringList& args, const QString& envDataDir = {})
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(u"TAVOLET_DATA_DIR"_s);
    if (!envDataDir.isEmpty())
        env.insert(u"TAVOLET_DATA_DIR"_s, envDataDir);
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(TAVOLET_CLI_PATH), QStringList{u"dump"_s} + args);
    if (!process.waitForFinished(30000))
        return {};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), process.readAllStandardError()};
}

} // namespace

class TestDumpCli final : public QObject
{
    Q_OBJECT

private slots:
    void printsWhatTheProgramReads_data();
    void printsWhatTheProgramReads();
    void emptyDirectory();
    void unusableDirectoryIsAnError_data();
    void unusableDirectoryIsAnError();
};

void TestDumpCli::printsWhatTheProgramReads_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("written by Windows") << u"windows"_s;
    QTest::newRow("hand-edited") << u"handedited"_s;
}

void TestDumpCli::printsWhatTheProgramReads()
{
    QFETCH(QString, name);
    QTemporaryDir tmp;
    copyFixture(name, tmp.path());
    const QByteArray expected =
        readBytes(fixture(name + u".json"_s)).replace("@DATADIR@", QFile::encodeName(tmp.path()));
    const Run byOption = dump({u"--data"_s, tmp.path()});
    QCOMPARE(byOption.exitCode, 0);
    QCOMPARE(byOption.out, expected);
    QCOMPARE(byOption.err, QByteArray());
    QCOMPARE(dump({}, tmp.path()).out, expected);
    // Reading changes nothing in the folder.
    QCOMPARE(filesIn(tmp.path()), QDir(fixture(name)).entryList(QDir::Files, QDir::Name));
}

void TestDumpCli::emptyDirectory()
{
    QTemporaryDir tmp;
    const Run run = dump({u"--data="_s + tmp.path()});
    QCOMPARE(run.exitCode, 0);
    const QByteArray expected =
        "{\n  \"dataDir\": \"" + QFile::encodeName(tmp.path()) +
        "\",\n  \"tasks\": [],\n  \"taskTable\": [],\n  \"playlists\": {},\n"
        "  \"holidays\": [],\n  \"holidayTable\": [],\n  \"workdays\": [],\n"
        "  \"options\": {"
        "\"\xe6\x98\xaf\xe5\x90\xa6\xe6\x92\xad\xe6\x94\xbe\xe6\x97\xb6\xe5\x85\xa8\xe5\xb1\x8f\": "
        "false, ";
    QVERIFY2(run.out.startsWith(expected), run.out.constData());
    QVERIFY(
        run.out.endsWith("\"\xe5\x91\xa8\xe6\x97\xa5\": false},\n  \"shutdownTime\": \"\"\n}\n"));
    QVERIFY(QDir(tmp.path()).isEmpty());
}

void TestDumpCli::unusableDirectoryIsAnError_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("missing") << u"missing"_s;
    QTest::newRow("a file") << u"file.ini"_s;
}

void TestDumpCli::unusableDirectoryIsAnError()
{
    QFETCH(QString, path);
    QTemporaryDir tmp;
    QVERIFY(writeBytes(tmp.filePath(u"file.ini"_s), "[A]\r\n"));
    const Run run = dump({u"--data"_s, tmp.filePath(path)});
    QCOMPARE(run.exitCode, 2);
    QVERIFY(run.out.isEmpty());
    QVERIFY(run.err.contains(QFile::encodeName(tmp.filePath(path))));
    QCOMPARE(dump({u"--bogus"_s}).exitCode, 2);
}

QTEST_GUILESS_MAIN(TestDumpCli)
#include "tst_dumpcli.moc"
