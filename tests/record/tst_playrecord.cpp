#include "playrecord.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

qint64 at(int day, int h, int m, int s = 0)
{
    return QDateTime(QDate(2027, 3, day), QTime(h, m, s)).toMSecsSinceEpoch();
}

// The child of killedWriterLosesNoFinishedEntry: adds entries without end and reports each
// one on stdout once add() has returned, unbuffered, until it is killed.
int runWriter(const char* dir)
{
    PlayRecord record(QString::fromLocal8Bit(dir));
    for (int n = 0;; ++n) {
        record.add(PlayRecord::ItemPlayed, u"背景音乐"_s, u"/srv/music/%1.mp3"_s.arg(n));
        const QByteArray line = QByteArray::number(n) + '\n';
        if (::write(STDOUT_FILENO, line.constData(), static_cast<size_t>(line.size())) <= 0)
            return 1;
    }
}

} // namespace

class TestPlayRecord final : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void entriesNewestFirstByDay();
    void fieldsNeverBreakTheLine();
    void rotationKeepsFiveFiles();
    void killedWriterLosesNoFinishedEntry();
    void cliPrintsTheRecord();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestPlayRecord::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestPlayRecord::entriesNewestFirstByDay()
{
    PlayRecord record(m_dir->path());
    // Monday 2027-03-01 and Tuesday 2027-03-02 of a school.
    record.add(PlayRecord::TaskStart, u"升旗"_s, u"顺序播放 音量 50000"_s, at(1, 8, 0));
    record.add(PlayRecord::ItemPlayed, u"升旗"_s, u"/srv/bell.mp3"_s, at(1, 8, 0));
    record.add(PlayRecord::TaskStop, u"升旗"_s, {}, at(1, 8, 15));
    record.add(PlayRecord::TaskStart, u"升旗"_s, u"顺序播放 音量 50000"_s, at(2, 8, 0));
    record.add(PlayRecord::ItemGivenUp, u"升旗"_s, u"/srv/bell.mp3 (播放器无法打开或播放)"_s,
               at(2, 8, 0));

    QFile file(record.path());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    QVERIFY(text.startsWith(u"2027-03-01 08:00:00\t开始\t升旗\t顺序播放 音量 50000\t"_s));
    QCOMPARE(text.count(u'\n'), 5);

    const QList<PlayRecord::Entry> all = PlayRecord::read(m_dir->path());
    QCOMPARE(all.size(), 5);
    QCOMPARE(all.first().kind, PlayRecord::ItemGivenUp);
    QCOMPARE(all.last().time, u"2027-03-01 08:00:00"_s);
    const QList<PlayRecord::Entry> monday = PlayRecord::read(m_dir->path(), 1000, u"2027-03-01"_s);
    QCOMPARE(monday.size(), 3);
    QCOMPARE(monday.first().kind, PlayRecord::TaskStop);
    QCOMPARE(PlayRecord::read(m_dir->path(), 2).size(), 2);
}

void TestPlayRecord::fieldsNeverBreakTheLine()
{
    PlayRecord record(m_dir->path());
    record.add(PlayRecord::ItemPlayed, u"早\t操"_s, u"a\nb\rc"_s, at(1, 7, 30));
    const QList<PlayRecord::Entry> entries = PlayRecord::read(m_dir->path());
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries.first().task, u"早 操"_s);
    QCOMPARE(entries.first().detail, u"a b c"_s);
    // A line of another shape (a hand edit, a cut-off line) is skipped.
    QFile file(record.path());
    QVERIFY(file.open(QIODevice::Append));
    file.write("不是记录\n2027-03-01 25:00:00\tx\ty\tz\n2027-03-01 07:31\n");
    file.close();
    QCOMPARE(PlayRecord::read(m_dir->path()).size(), 1);
}

void TestPlayRecord::rotationKeepsFiveFiles()
{
    PlayRecord record(m_dir->path());
    const QString detail(8000, u'x');
    // About 7 MB: six rotations.
    for (int i = 0; i < 900; ++i)
        record.add(PlayRecord::ItemPlayed, u"背景音乐"_s, QString::number(i) + u' ' + detail,
                   at(1, 9, 0) + i * 1000);
    QStringList files = QDir(m_dir->path()).entryList(QDir::Files, QDir::Name);
    QCOMPARE(files, (QStringList{u"播放记录.log"_s, u"播放记录.log.1"_s, u"播放记录.log.2"_s,
                                 u"播放记录.log.3"_s, u"播放记录.log.4"_s}));
    for (const QString& name : files)
        QVERIFY(QFileInfo(m_dir->filePath(name)).size() <= PlayRecord::kRotateBytes + 9000);
    const QList<PlayRecord::Entry> entries = PlayRecord::read(m_dir->path(), 100000);
    QVERIFY(entries.first().detail.startsWith(u"899 "_s));
    // Newest first across the files, with no gap where one file ends and the next begins.
    for (qsizetype i = 1; i < entries.size(); ++i)
        QCOMPARE(entries.at(i).detail.section(u' ', 0, 0).toInt(),
                 entries.at(i - 1).detail.section(u' ', 0, 0).toInt() - 1);
    QVERIFY(entries.size() > 500);
}

void TestPlayRecord::killedWriterLosesNoFinishedEntry()
{
    QProcess writer;
    writer.start(QCoreApplication::applicationFilePath(), {u"--writer"_s, m_dir->path()});
    QVERIFY(writer.waitForStarted());
    QByteArray out;
    while (out.count('\n') < 500 && writer.waitForReadyRead(10000))
        out += writer.readAllStandardOutput();
    writer.kill(); // SIGKILL, in the middle of its work
    QVERIFY(writer.waitForFinished(10000));
    out += writer.readAllStandardOutput();
    // The last line may be cut off: only whole ones were reported.
    const QList<QByteArray> reported = out.left(out.lastIndexOf('\n')).split('\n');
    QVERIFY(reported.size() >= 500);

    QFile file(m_dir->filePath(PlayRecord::fileName()));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    QSet<QString> stored;
    for (const QByteArray& line : lines) {
        PlayRecord::Entry entry;
        if (PlayRecord::parseLine(QString::fromUtf8(line), &entry))
            stored.insert(entry.detail);
        else
            QVERIFY2(line.isEmpty(), line.constData()); // only an entry cut by the kill
    }
    for (const QByteArray& n : reported)
        QVERIFY2(stored.contains(u"/srv/music/%1.mp3"_s.arg(QString::fromLatin1(n))),
                 n.constData());
}

void TestPlayRecord::cliPrintsTheRecord()
{
    PlayRecord record(m_dir->path());
    record.add(PlayRecord::TaskStart, u"升旗"_s, u"顺序播放 音量 50000"_s, at(1, 8, 0));
    record.add(PlayRecord::TaskStop, u"升旗"_s, {}, at(1, 8, 15));
    record.add(PlayRecord::TaskStart, u"升旗"_s, u"顺序播放 音量 50000"_s, at(2, 8, 0));
    const auto cli = [this](const QStringList& more, int* code) {
        QProcess p;
        p.start(QStringLiteral(TAVOLET_CLI),
                QStringList{u"log"_s, u"--data"_s, m_dir->path()} + more);
        p.waitForFinished(20000);
        *code = p.exitCode();
        return QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    };
    int code = -1;
    const QStringList monday = cli({u"--day"_s, u"2027-03-01"_s}, &code);
    QCOMPARE(code, 0);
    QCOMPARE(monday.size(), 2);
    QVERIFY(monday.at(0).startsWith(u"2027-03-01 08:15:00\t停止\t升旗\t"_s));
    QVERIFY(monday.at(1).startsWith(u"2027-03-01 08:00:00\t开始\t升旗\t顺序播放 音量 50000\t"_s));
    QCOMPARE(cli({}, &code).size(), 3);
    QVERIFY(cli({u"--day"_s, u"2027-13-01"_s}, &code).isEmpty());
    QCOMPARE(code, 2);
}

int main(int argc, char* argv[])
{
    if (argc == 3 && std::strcmp(argv[1], "--writer") == 0)
        return runWriter(argv[2]);
    QCoreApplication app(argc, argv);
    TestPlayRecord test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_playrecord.moc"
