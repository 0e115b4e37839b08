#include "storetestutil.h"
#include "taskedit.h"
#include "taskfile.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace StoreTest;

namespace {

TaskRecord task(const QString& name, const QString& time = u"08:00:00"_s)
{
    return {name, time, time, u"60000"_s, u"每天"_s, u"顺序播放"_s, {}};
}

QList<TaskRecord> recordsOf(const QList<TaskListRow>& rows)
{
    QList<TaskRecord> records;
    for (const TaskListRow& row : rows)
        records.append(row.record);
    return records;
}

} // namespace

class TestTaskEdit final : public QObject
{
    Q_OBJECT

private slots:
    void addModifyDeleteKeepFileListAndTableEqual();
    void modifyReachesThePositionNotTheName();
    void deletingInTheMiddleRenumbers();
    void deletingTheLastTaskRemovesTheFile();
    void addsTheHundredAndFirstTask();
    void refusedEditChangesNothing_data();
    void refusedEditChangesNothing();
};

void TestTaskEdit::addModifyDeleteKeepFileListAndTableEqual()
{
    QTemporaryDir tmp;
    TaskTable table;
    QList<TaskListRow> rows;
    QVERIFY(AddTask(tmp.path(), task(u"早操"_s), table, &rows));
    TaskRecord withNotes = task(u"  午间 "_s, u"2017-05-01 12:00:00"_s);
    withNotes.Device = u"指定的一天"_s;
    withNotes.Notes = u"not stored"_s;
    QVERIFY(AddTask(tmp.path(), withNotes, table, &rows));

    // The rows and the table are what the file now holds: the name as the file gives it
    // back, Notes empty.
    TaskRecord stored = withNotes;
    stored.Name = u"午间"_s;
    stored.Notes.clear();
    const QList<TaskRecord> expected{task(u"早操"_s), stored};
    QCOMPARE(ReadTaskFile(tmp.path()), expected);
    QCOMPARE(recordsOf(rows), expected);
    QCOMPARE(rows.value(1).filePosition, 1);
    QCOMPARE(table.slotList().first(2), expected);
    QCOMPARE(table.size(), 100);

    QVERIFY(ModifyTask(tmp.path(), 0, task(u"升旗"_s, u"07:00:00"_s), table, &rows));
    QCOMPARE(ReadTaskFile(tmp.path()), (QList<TaskRecord>{task(u"升旗"_s, u"07:00:00"_s), stored}));
    QCOMPARE(table.at(0).Name, u"升旗"_s);
    QVERIFY(DeleteTask(tmp.path(), 0, table, &rows));
    QCOMPARE(ReadTaskFile(tmp.path()), QList<TaskRecord>{stored});
    QCOMPARE(recordsOf(rows), QList<TaskRecord>{stored});
    QCOMPARE(table.at(1), TaskRecord());
}

void TestTaskEdit::modifyReachesThePositionNotTheName()
{
    QTemporaryDir tmp;
    QVERIFY(WriteTaskFile(tmp.path(), {task(u"同名"_s), task(u"同名"_s), task(u"同名"_s)}));
    TaskTable table;
    QVERIFY(ModifyTask(tmp.path(), 1, task(u"同名"_s, u"09:00:00"_s), table));
    const QList<TaskRecord> tasks = ReadTaskFile(tmp.path());
    QCOMPARE(tasks.value(0).Time, u"08:00:00"_s);
    QCOMPARE(tasks.value(1).Time, u"09:00:00"_s);
    QCOMPARE(tasks.value(2).Time, u"08:00:00"_s);
}

void TestTaskEdit::deletingInTheMiddleRenumbers()
{
    QTemporaryDir tmp;
    QVERIFY(WriteTaskFile(tmp.path(), {task(u"a"_s), task(u"b"_s), task(u"c"_s)}));
    TaskTable table;
    LoadTaskTable(tmp.path(), table);
    QList<TaskListRow> rows;
    QVERIFY(DeleteTask(tmp.path(), 1, table, &rows));
    const QByteArray file = readBytes(tmp.filePath(u"song.ini"_s));
    QVERIFY(file.startsWith("[FileInfo0]\r\nName=a\r\n"));
    QVERIFY(file.contains("[FileInfo1]\r\nName=c\r\n"));
    QVERIFY(!file.contains("[FileInfo2]"));
    QCOMPARE(table.at(1).Name, u"c"_s);
    QCOMPARE(table.at(2), TaskRecord());
    QCOMPARE(rows, (QList<TaskListRow>{{task(u"a"_s), 0}, {task(u"c"_s), 1}}));
}

void TestTaskEdit::deletingTheLastTaskRemovesTheFile()
{
    QTemporaryDir tmp;
    TaskTable table;
    QVERIFY(AddTask(tmp.path(), task(u"only"_s), table));
    QList<TaskListRow> rows{{task(u"stale"_s), 0}};
    QVERIFY(DeleteTask(tmp.path(), 0, table, &rows));
    QVERIFY(filesIn(tmp.path()).isEmpty());
    QVERIFY(rows.isEmpty());
    QCOMPARE(table.slotList(), QList<TaskRecord>(100));
}

void TestTaskEdit::addsTheHundredAndFirstTask()
{
    QTemporaryDir tmp;
    QList<TaskRecord> hundred;
    for (int i = 0; i < 100; ++i)
        hundred.append(task(QString::number(i)));
    QVERIFY(WriteTaskFile(tmp.path(), hundred));
    TaskTable table;
    QVERIFY(AddTask(tmp.path(), task(u"第101个"_s), table));
    QCOMPARE(table.taskCount(), 101);
    QCOMPARE(table.at(100).Name, u"第101个"_s);
}

void TestTaskEdit::refusedEditChangesNothing_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("diskFull");
    QTest::newRow("add, disk full") << u"add"_s << 0 << true;
    QTest::newRow("modify, disk full") << u"modify"_s << 0 << true;
    QTest::newRow("delete, disk full") << u"delete"_s << 1 << true;
    QTest::newRow("modify, no such position") << u"modify"_s << 2 << false;
    QTest::newRow("delete, negative position") << u"delete"_s << -1 << false;
}

void TestTaskEdit::refusedEditChangesNothing()
{
    QFETCH(QString, command);
    QFETCH(int, position);
    QFETCH(bool, diskFull);
    QTemporaryDir tmp;
    QVERIFY(WriteTaskFile(tmp.path(), {task(u"a"_s), task(u"一个很长的名字"_s)}));
    const QByteArray before = readBytes(tmp.filePath(u"song.ini"_s));
    TaskTable table;
    LoadTaskTable(tmp.path(), table);
    const TaskTable tableBefore = table;
    const QList<TaskListRow> rowsBefore{{task(u"shown"_s), 0}};
    QList<TaskListRow> rows = rowsBefore;
    bool ok = true;
    {
        const FileSizeLimit limit(diskFull ? 16 : RLIM_INFINITY);
        if (command == u"add")
            ok = AddTask(tmp.path(), task(u"新"_s), table, &rows);
        else if (command == u"modify")
            ok = ModifyTask(tmp.path(), position, task(u"新"_s), table, &rows);
        else
            ok = DeleteTask(tmp.path(), position, table, &rows);
    }
    QVERIFY(!ok);
    QCOMPARE(readBytes(tmp.filePath(u"song.ini"_s)), before);
    QCOMPARE(filesIn(tmp.path()), QStringList{u"song.ini"_s});
    QCOMPARE(table.slotList(), tableBefore.slotList());
    QCOMPARE(rows, rowsBefore);
}

QTEST_APPLESS_MAIN(TestTaskEdit)
#include "tst_taskedit.moc"
