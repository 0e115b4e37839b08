#include "hostilefiles.h"

#include "holidays.h"
#include "options.h"
#include "playlist.h"
#include "shutdowntime.h"
#include "taskedit.h"
#include "taskfile.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Only a guard against a hang: how fast the readers are is what the hostile-file benchmark
// reports.
constexpr qint64 kHangMs = 60000;

} // namespace

class HostileStoreTest final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void readersSurvive_data();
    void readersSurvive();
    void editAfterReading_data() { readersSurvive_data(); }
    void editAfterReading();
    void cliDumps_data() { readersSurvive_data(); }
    void cliDumps();

private:
    QTemporaryDir m_root;
};

void HostileStoreTest::initTestCase()
{
    QVERIFY(m_root.isValid());
    for (const QString& kind : HostileFiles::kinds()) {
        QVERIFY(QDir(m_root.path()).mkdir(kind));
        QVERIFY(HostileFiles::makeDirectory(m_root.filePath(kind), kind));
    }
}

void HostileStoreTest::readersSurvive_data()
{
    QTest::addColumn<QString>("kind");
    for (const QString& kind : HostileFiles::kinds())
        QTest::newRow(qPrintable(kind)) << kind;
}

// Every reader of every data file returns, and what is whole in the file is read whole.
void HostileStoreTest::readersSurvive()
{
    QFETCH(QString, kind);
    const QString dir = m_root.filePath(kind);
    QElapsedTimer timer;
    timer.start();
    const QList<TaskRecord> tasks = ReadTaskFile(dir);
    TaskTable table;
    LoadTaskTable(dir, table);
    const QStringList playlist = ReadPlaylist(dir, HostileFiles::kFirstTask.toString());
    HolidayTable holidays;
    const QStringList dates = LoadHolidays(dir, holidays);
    const QMap<QString, bool> options = ReadOptions(dir);
    const QString shutdown = ReadShutdownTime(dir);
    QVERIFY2(timer.elapsed() < kHangMs, qPrintable(QString::number(timer.elapsed())));

    QCOMPARE(table.taskCount(), tasks.size());
    QVERIFY(table.size() >= TaskTable::MinimumSlots);
    QCOMPARE(options.size(), OptionKeys().size());
    QVERIFY(tasks.size() >= HostileFiles::wholeTasks(kind));
    if (kind == u"binary")
        return; // nothing in it is meant; surviving is all
    // Bytes that are no GBK text still leave the ASCII fields readable.
    QCOMPARE(tasks.value(0).Time, u"08:00:00"_s);
    if (kind == u"utf8")
        return;
    QCOMPARE(tasks[0].Name, kind == u"sections" ? u"task0"_s : u"早操"_s);
    if (kind == u"sections") {
        QCOMPARE(tasks.size(), 100000);
        QCOMPARE(tasks.last().Name, u"task99999"_s);
        QCOMPARE(table.at(99999).Name, u"task99999"_s);
    }
    if (kind == u"huge" || kind == u"truncated") {
        QCOMPARE(tasks[1].Name, u"午休铃"_s);
        QCOMPARE(tasks[2].Time, u"2025-05-01 10:00:00"_s);
    }
    if (kind == u"huge" || kind == u"sections") {
        QCOMPARE(playlist.size(), 2);
        QCOMPARE(dates, QStringList({u"2025-01-01"_s, u"2025-10-01"_s}));
        QVERIFY(options.value(u"周日"_s));
        QCOMPARE(shutdown, u"22:30:00"_s);
    }
}

// The edit cycle on a hostile task file keeps what could be read and adds the new task.
void HostileStoreTest::editAfterReading()
{
    QFETCH(QString, kind);
    QTemporaryDir copy;
    QVERIFY(HostileFiles::makeDirectory(copy.path(), kind));
    const QList<TaskRecord> before = ReadTaskFile(copy.path());
    TaskRecord added{u"新任务"_s, u"09:00:00"_s, u"09:01:00"_s, u"100"_s, u"每天"_s, u"顺序播放"_s,
                     {}};
    TaskTable table;
    QElapsedTimer timer;
    timer.start();
    QList<TaskListRow> rows;
    QVERIFY(AddTask(copy.path(), added, table, &rows));
    QVERIFY(timer.elapsed() < kHangMs);
    const QList<TaskRecord> after = ReadTaskFile(copy.path());
    QCOMPARE(after.size(), before.size() + 1);
    QCOMPARE(after.last(), added);
    QCOMPARE(rows.size(), after.size());
    if (kind != u"utf8" && kind != u"binary") // those read as replacement characters
        QCOMPARE(after.first(before.size()), before);
}

// tavolet-cli dump prints every hostile directory as valid JSON.
void HostileStoreTest::cliDumps()
{
    QFETCH(QString, kind);
    QProcess cli;
    cli.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    cli.start(QStringLiteral(TAVOLET_CLI), {u"dump"_s, u"--data"_s, m_root.filePath(kind)});
    QVERIFY(cli.waitForFinished(static_cast<int>(kHangMs)));
    QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
    QCOMPARE(cli.exitCode(), 0);
    QJsonParseError error{};
    const QJsonDocument json = QJsonDocument::fromJson(cli.readAllStandardOutput(), &error);
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
    QVERIFY(json.object().value(u"tasks"_s).toArray().size() >= HostileFiles::wholeTasks(kind));
}

QTEST_APPLESS_MAIN(HostileStoreTest)
#include "tst_hostilestore.moc"
