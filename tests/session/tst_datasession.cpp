#include "autostartentry.h"
#include "datadir.h"
#include "datasession.h"
#include "holidays.h"
#include "ini/atomicfile.h"
#include "options.h"
#include "shutdowntime.h"
#include "taskedit.h"
#include "taskfile.h"
#include "workdays.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Another program's change must be followed within this bound.
constexpr int kFollowMs = 2000;

TaskRecord task(const QString& name, const QString& start)
{
    return {name, start, u"08:05:00"_s, u"50000"_s, u"每天"_s, u"顺序播放"_s, {}};
}

// As a text editor saves: the file truncated and written in place, no rename.
void writeInPlace(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

DataFolderWatcher::Options watchMode(bool notices)
{
    DataFolderWatcher::Options options;
    options.fileNotices = notices;
    return options;
}

} // namespace

// The loaded data of a data folder, shared by the window, the scheduler and the headless
// program, and how it follows what other programs (a copy on another computer sharing the
// folder, tavolet-cli, an editor) write to the files.
class TestDataSession final : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void loadReadsEveryFile();
    void reloadTellsOnlyWhatChanged();
    void failedEditChangesNothing();
    void outsideWritesAreFollowed_data();
    void outsideWritesAreFollowed();
    void editInOneCopyReachesTheOther_data();
    void editInOneCopyReachesTheOther();
    void ownSaveIsNoOutsideChange();
    void autostartExecLine_data();
    void autostartExecLine();
    void autostartEntryWrittenAndRemoved();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString dir() const { return m_dir->path(); }
};

void TestDataSession::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(WriteTaskFile(dir(), {task(u"早操"_s, u"08:00:00"_s)}));
    HolidayTable holidays;
    QVERIFY(WriteCalendarFile(dir(), {u"2027-01-01"_s}, {}, holidays));
    QVERIFY(WriteOption(dir(), u"周日"_s, true));
    QVERIFY(WriteShutdownTime(dir(), u"22:30:00"_s));
}

void TestDataSession::loadReadsEveryFile()
{
    DataSession session(dir());
    QSignalSpy changed(&session, &DataSession::changed);
    session.load();
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).value<DataSession::Parts>(), DataSession::Parts(DataSession::All));
    QCOMPARE(session.tasks().taskCount(), 1);
    QCOMPARE(session.tasks().at(0).Name, u"早操"_s);
    QVERIFY(session.holidays().contains(u"2027-01-01"_s));
    QVERIFY(session.restDayChecked(0));
    QVERIFY(!session.restDayChecked(1));
    QVERIFY(!session.shutdownEnabled());
    QCOMPARE(session.shutdownTime(), u"22:30:00"_s);
}

void TestDataSession::reloadTellsOnlyWhatChanged()
{
    DataSession session(dir());
    session.load();
    const quint64 tasks = session.tasks().generation();
    const quint64 holidays = session.holidays().generation();
    QSignalSpy changed(&session, &DataSession::changed);

    QCOMPARE(session.reload(), DataSession::Parts());
    QCOMPARE(changed.size(), 0);

    QVERIFY(WriteOption(dir(), u"是否执行关机时间"_s, true));
    QCOMPARE(session.reload(), DataSession::Parts(DataSession::Options));
    QVERIFY(session.shutdownEnabled());
    // Tables that read the same stay the same tables: the scheduler keeps its index.
    QCOMPARE(session.tasks().generation(), tasks);
    QCOMPARE(session.holidays().generation(), holidays);

    // The same tasks written again by another program are no change.
    QVERIFY(WriteTaskFile(dir(), {task(u"早操"_s, u"08:00:00"_s)}));
    QCOMPARE(session.reload(), DataSession::Parts());

    QVERIFY(WriteTaskFile(dir(), {task(u"早操"_s, u"08:00:00"_s), task(u"午铃"_s, u"12:00:00"_s)}));
    QVERIFY(WriteShutdownTime(dir(), u"17:00:00"_s));
    QCOMPARE(session.reload(), DataSession::Tasks | DataSession::ShutdownTime);
    QCOMPARE(session.tasks().taskCount(), 2);
    QCOMPARE(changed.size(), 2);
}

void TestDataSession::failedEditChangesNothing()
{
    DataSession session(dir());
    session.load();
    QSignalSpy changed(&session, &DataSession::changed);
    // A folder in the place of the file: the save cannot replace it.
    QVERIFY(QFile::remove(DataFilePath(dir(), DataFile::ShutdownTime)));
    QVERIFY(QDir(dir()).mkdir(DataFile::ShutdownTime.toString()));
    QVERIFY(!session.setShutdownTime(u"07:00:00"_s));
    QCOMPARE(session.shutdownTime(), u"22:30:00"_s);
    QCOMPARE(changed.size(), 0);
}

void TestDataSession::outsideWritesAreFollowed_data()
{
    QTest::addColumn<bool>("notices");
    QTest::newRow("file notices") << true;
    // What a network share without notices gives: only the polling sees the changes.
    QTest::newRow("polling only") << false;
}

void TestDataSession::outsideWritesAreFollowed()
{
    QFETCH(bool, notices);
    DataSession session(dir());
    session.load();
    session.followFolder(watchMode(notices));
    QCOMPARE(session.watcher()->usesFileNotices(), notices);
    QElapsedTimer took;

    // tavolet-cli or another copy: a whole new file renamed over the old one.
    took.start();
    TaskTable other;
    QVERIFY(AddTask(dir(), task(u"加课"_s, u"10:00:00"_s), other));
    QTRY_VERIFY_WITH_TIMEOUT(session.tasks().taskCount() == 2, kFollowMs);
    QCOMPARE(session.tasks().at(1).Name, u"加课"_s);
    qInfo("a task added by another program followed after %lld ms", took.elapsed());

    // An editor: the file written in place.
    took.start();
    writeInPlace(DataFilePath(dir(), DataFile::Holidays),
                 "[Holiday]\r\nDate0=2027-01-01\r\nDate1=2027-02-06\r\n"
                 "[The number of date]\r\nquantity=2\r\n");
    QTRY_VERIFY_WITH_TIMEOUT(session.holidays().contains(u"2027-02-06"_s), kFollowMs);
    qInfo("a holiday written in place followed after %lld ms", took.elapsed());

    // A file that appears where there was none.
    QVERIFY(QFile::remove(DataFilePath(dir(), DataFile::Options)));
    QTRY_VERIFY_WITH_TIMEOUT(!session.restDayChecked(0), kFollowMs);
    took.start();
    QVERIFY(WriteOption(dir(), u"周一"_s, true));
    QTRY_VERIFY_WITH_TIMEOUT(session.restDayChecked(1), kFollowMs);
    qInfo("a new option file followed after %lld ms", took.elapsed());
}

void TestDataSession::editInOneCopyReachesTheOther_data()
{
    outsideWritesAreFollowed_data();
}

void TestDataSession::editInOneCopyReachesTheOther()
{
    // Two copies of the program on one shared folder, as on two computers.
    QFETCH(bool, notices);
    DataSession first(dir());
    DataSession second(dir());
    for (DataSession* session : {&first, &second}) {
        session->load();
        session->followFolder(watchMode(notices));
    }
    QVERIFY(first.setOption(u"周六"_s, true));
    QTRY_VERIFY_WITH_TIMEOUT(second.restDayChecked(6), kFollowMs);
    QVERIFY(first.writeCalendar({u"2027-01-01"_s, u"2027-05-01"_s}, {u"2027-02-14"_s}));
    QTRY_VERIFY_WITH_TIMEOUT(second.holidays().isWorkday(u"2027-02-14"_s), kFollowMs);
    QVERIFY(second.holidays().contains(u"2027-05-01"_s));
    QVERIFY(second.setShutdownTime(u"18:00:00"_s));
    QTRY_COMPARE_WITH_TIMEOUT(first.shutdownTime(), u"18:00:00"_s, kFollowMs);
    QVERIFY(AddTask(dir(), task(u"升旗"_s, u"07:50:00"_s), second.tasks()));
    QTRY_COMPARE_WITH_TIMEOUT(first.tasks().taskCount(), 2, kFollowMs);
}

void TestDataSession::ownSaveIsNoOutsideChange()
{
    DataSession session(dir());
    session.load();
    session.followFolder(watchMode(true));
    QSignalSpy changed(&session, &DataSession::changed);
    QSignalSpy noticed(session.watcher(), &DataFolderWatcher::filesChanged);
    QVERIFY(session.setOption(u"周二"_s, true));
    QCOMPARE(changed.size(), 1);
    // The watcher sees the file change; reading it back finds what is held already.
    QTRY_VERIFY_WITH_TIMEOUT(noticed.size() >= 1, kFollowMs);
    QCOMPARE(changed.size(), 1);
}

void TestDataSession::autostartExecLine_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("written");
    QTest::newRow("plain") << u"/usr/bin/tavolet"_s << u"/usr/bin/tavolet"_s;
    QTest::newRow("blank") << u"/opt/my player/tavolet"_s << u"\"/opt/my player/tavolet\""_s;
    QTest::newRow("chinese") << u"/home/校园/tavolet"_s << u"/home/校园/tavolet"_s;
    QTest::newRow("percent") << u"/opt/100%/tavolet"_s << u"/opt/100%%/tavolet"_s;
    QTest::newRow("quote") << u"/opt/a\"b/tavolet"_s << u"\"/opt/a\\\\\"b/tavolet\""_s;
    QTest::newRow("dollar") << u"/opt/$HOME/t"_s << u"\"/opt/\\\\$HOME/t\""_s;
    QTest::newRow("backslash") << u"/opt/a\\b"_s << u"\"/opt/a\\\\\\\\b\""_s;
}

void TestDataSession::autostartExecLine()
{
    QFETCH(QString, argument);
    QFETCH(QString, written);
    QCOMPARE(AutostartEntry::execArgument(argument), written);
}

void TestDataSession::autostartEntryWrittenAndRemoved()
{
    AutostartEntry entry(dir() + u"/config"_s);
    QCOMPARE(entry.path(), dir() + u"/config/autostart/tavolet.desktop"_s);
    QVERIFY(!entry.isEnabled());
    QVERIFY(entry.enable(u"/opt/my player/tavolet"_s, u"/srv/广播 data"_s));
    QVERIFY(entry.isEnabled());
    QFile file(entry.path());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    file.close();
    QVERIFY2(text.contains(u"\nExec=env \"TAVOLET_DATA_DIR=/srv/广播 data\" "
                           "\"/opt/my player/tavolet\" --minimized\n"_s),
             qPrintable(text));
    QProcess validate;
    validate.start(u"desktop-file-validate"_s, {entry.path()});
    if (!validate.waitForFinished(20000))
        QSKIP("desktop-file-validate is not installed");
    QVERIFY2(validate.exitCode() == 0, validate.readAllStandardOutput().constData());

    // A desktop's settings switch an entry off by Hidden=true.
    QVERIFY(writeFileAtomically(entry.path(), text.toUtf8() + "Hidden=true\n"));
    QVERIFY(!entry.isEnabled());
    QVERIFY(entry.disable());
    QVERIFY(!QFile::exists(entry.path()));
    QVERIFY(entry.disable());
    // A path no desktop entry can carry writes nothing.
    QVERIFY(!entry.enable(u"/opt/a\nb"_s));
    QVERIFY(!QFile::exists(entry.path()));
}

QTEST_GUILESS_MAIN(TestDataSession)
#include "tst_datasession.moc"
