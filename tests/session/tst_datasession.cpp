#include "autostartentry.h"
#include "datadir.h"
#include "datasession.h"
#include "holidays.h"
#include "ini/atomicfile.h"
#include "options.h"
#include "playlist.h"
#include "shutdowntime.h"
#include "simulatedtime.h"
#include "taskedit.h"
#include "taskfile.h"
#include "workdays.h"

#include <QDir>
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

// The watcher's poll and settling time on simulated time: each copy of the program has its
// own timers, and time passes for all of them together.
struct SimulatedTimers
{
    SimulatedClock clock;
    ManualTimerFacility timers{clock};
};

DataFolderWatcher::Options watchMode(bool notices, SimulatedTimers& simulated)
{
    DataFolderWatcher::Options options;
    options.fileNotices = notices;
    options.timers = &simulated.timers;
    return options;
}

// Lets simulated time pass in 10 ms steps, file notices delivered between the steps, until
// the condition holds or kFollowMs have passed; returns the simulated ms it took, or -1.
template <typename Condition>
qint64 followWithin(std::initializer_list<SimulatedTimers*> copies, Condition condition)
{
    for (qint64 passed = 0; passed <= kFollowMs; passed += 10) {
        QCoreApplication::processEvents();
        if (condition())
            return passed;
        for (SimulatedTimers* copy : copies)
            copy->timers.advanceBy(10);
    }
    return -1;
}
#define FOLLOWS(copies, condition) QVERIFY((followWithin(copies, [&] { return condition; })) >= 0)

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
    void changeDuringStartIsNotLost_data();
    void changeDuringStartIsNotLost();
    void playlistsFollowTheEdits();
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
    SimulatedTimers simulated;
    DataSession session(dir());
    session.load();
    session.followFolder(watchMode(notices, simulated));
    QCOMPARE(session.watcher()->usesFileNotices(), notices);
    const auto follow = [&](auto condition) {
        return followWithin({&simulated}, condition);
    };

    // tavolet-cli or another copy: a whole new file renamed over the old one.
    TaskTable other;
    QVERIFY(AddTask(dir(), task(u"加课"_s, u"10:00:00"_s), other));
    qint64 took = follow([&] { return session.tasks().taskCount() == 2; });
    QVERIFY(took >= 0);
    QCOMPARE(session.tasks().at(1).Name, u"加课"_s);
    qInfo("a task added by another program followed after %lld ms", took);

    // An editor: the file written in place.
    writeInPlace(DataFilePath(dir(), DataFile::Holidays),
                 "[Holiday]\r\nDate0=2027-01-01\r\nDate1=2027-02-06\r\n"
                 "[The number of date]\r\nquantity=2\r\n");
    took = follow([&] { return session.holidays().contains(u"2027-02-06"_s); });
    QVERIFY(took >= 0);
    qInfo("a holiday written in place followed after %lld ms", took);

    // A file that appears where there was none.
    QVERIFY(QFile::remove(DataFilePath(dir(), DataFile::Options)));
    QVERIFY(follow([&] { return !session.restDayChecked(0); }) >= 0);
    QVERIFY(WriteOption(dir(), u"周一"_s, true));
    took = follow([&] { return session.restDayChecked(1); });
    QVERIFY(took >= 0);
    qInfo("a new option file followed after %lld ms", took);

    // A playlist another program wrote, in place or by rename.
    QTemporaryDir scratch;
    QVERIFY(WritePlaylist(scratch.path(), u"早操"_s, {u"/m/a.mp3"_s}));
    QFile written(PlaylistFilePath(scratch.path(), u"早操"_s));
    QVERIFY(written.open(QIODevice::ReadOnly));
    writeInPlace(PlaylistFilePath(dir(), u"早操"_s), written.readAll());
    QVERIFY(follow([&] { return session.playlist(u"早操"_s) == QStringList{u"/m/a.mp3"_s}; }) >= 0);
    QVERIFY(WritePlaylist(dir(), u"加课"_s, {u"/m/b.mp3"_s, u"/m/c.mp3"_s}));
    QVERIFY(follow([&] { return session.playlist(u"加课"_s).size() == 2; }) >= 0);
}

void TestDataSession::changeDuringStartIsNotLost_data()
{
    QTest::addColumn<int>("moment");
    QTest::addColumn<bool>("notices");
    // Before the first reading, between the reading and following the folder (the gap in
    // which the window builds itself), and once the folder is followed.
    for (bool notices : {true, false}) {
        const char* mode = notices ? "notices" : "polling";
        QTest::addRow("before load, %s", mode) << 0 << notices;
        QTest::addRow("after load, %s", mode) << 1 << notices;
        QTest::addRow("after follow, %s", mode) << 2 << notices;
    }
}

void TestDataSession::changeDuringStartIsNotLost()
{
    QFETCH(int, moment);
    QFETCH(bool, notices);
    SimulatedTimers simulated;
    DataSession session(dir());
    const auto write = [&] {
        QVERIFY(
            WriteTaskFile(dir(), {task(u"早操"_s, u"08:00:00"_s), task(u"加课"_s, u"10:00:00"_s)}));
    };
    for (int step = 0; step < 3; ++step) {
        if (step == moment)
            write();
        if (step == 0)
            session.load();
        else if (step == 1)
            session.followFolder(watchMode(notices, simulated));
    }
    QVERIFY(followWithin({&simulated}, [&] { return session.tasks().taskCount() == 2; }) >= 0);
}

void TestDataSession::playlistsFollowTheEdits()
{
    QVERIFY(WritePlaylist(dir(), u"早操"_s, {u"/m/a.mp3"_s}));
    DataSession session(dir());
    session.load();
    QCOMPARE(session.playlist(u"早操"_s), QStringList{u"/m/a.mp3"_s});
    QCOMPARE(session.playlist(u" 早操 "_s), QStringList{u"/m/a.mp3"_s});
    QVERIFY(session.playlist(u"加课"_s).isEmpty());
    QSignalSpy changed(&session, &DataSession::changed);

    QCOMPARE(session.addTask(task(u"加课"_s, u"10:00:00"_s), {u"/m/b.mp3"_s}),
             DataSession::TaskEdit::Saved);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).value<DataSession::Parts>(),
             DataSession::Tasks | DataSession::Playlists);
    QCOMPARE(session.playlist(u"加课"_s), QStringList{u"/m/b.mp3"_s});

    const TaskRecord shown = session.tasks().at(1);
    TaskRecord renamed = shown;
    renamed.Name = u"午铃"_s;
    QCOMPARE(session.modifyTask(1, shown, renamed, {u"/m/c.mp3"_s, u"/m/d.mp3"_s}),
             DataSession::TaskEdit::Saved);
    QCOMPARE(session.playlist(u"午铃"_s), (QStringList{u"/m/c.mp3"_s, u"/m/d.mp3"_s}));
    QVERIFY(session.playlist(u"加课"_s).isEmpty());

    // A task the file no longer holds where the list showed it is not changed.
    QCOMPARE(session.deleteTask(1, shown), DataSession::TaskEdit::TaskMoved);
    QCOMPARE(session.deleteTask(0, session.tasks().at(0)), DataSession::TaskEdit::Saved);
    QVERIFY(session.playlist(u"早操"_s).isEmpty());
    QVERIFY(!QFile::exists(PlaylistFilePath(dir(), u"早操"_s)));
    QCOMPARE(session.tasks().taskCount(), 1);
    QCOMPARE(changed.size(), 3);
    // What the session holds is what a fresh reading finds.
    QCOMPARE(session.reload(), DataSession::Parts());
}

void TestDataSession::editInOneCopyReachesTheOther_data()
{
    outsideWritesAreFollowed_data();
}

void TestDataSession::editInOneCopyReachesTheOther()
{
    // Two copies of the program on one shared folder, as on two computers.
    QFETCH(bool, notices);
    SimulatedTimers firstTimers;
    SimulatedTimers secondTimers;
    DataSession first(dir());
    DataSession second(dir());
    first.load();
    first.followFolder(watchMode(notices, firstTimers));
    second.load();
    second.followFolder(watchMode(notices, secondTimers));
    const auto copies = {&firstTimers, &secondTimers};
    QVERIFY(first.setOption(u"周六"_s, true));
    FOLLOWS(copies, second.restDayChecked(6));
    QVERIFY(first.writeCalendar({u"2027-01-01"_s, u"2027-05-01"_s}, {u"2027-02-14"_s}));
    FOLLOWS(copies, second.holidays().isWorkday(u"2027-02-14"_s));
    QVERIFY(second.holidays().contains(u"2027-05-01"_s));
    QVERIFY(second.setShutdownTime(u"18:00:00"_s));
    FOLLOWS(copies, first.shutdownTime() == u"18:00:00"_s);
    QVERIFY(AddTask(dir(), task(u"升旗"_s, u"07:50:00"_s), second.tasks()));
    FOLLOWS(copies, first.tasks().taskCount() == 2);
}

void TestDataSession::ownSaveIsNoOutsideChange()
{
    SimulatedTimers simulated;
    DataSession session(dir());
    session.load();
    session.followFolder(watchMode(true, simulated));
    QSignalSpy changed(&session, &DataSession::changed);
    QSignalSpy noticed(session.watcher(), &DataFolderWatcher::filesChanged);
    QVERIFY(session.setOption(u"周二"_s, true));
    QCOMPARE(changed.size(), 1);
    // The watcher sees the file change; reading it back finds what is held already.
    QVERIFY(followWithin({&simulated}, [&] { return noticed.size() >= 1; }) >= 0);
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
