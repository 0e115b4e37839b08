#include "storetestutil.h"
#include "taskfile.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace StoreTest;

namespace {

const TaskRecord kMorning{
    u"早操"_s, u"08:00:00"_s, u"08:15:00"_s, u"60000"_s, u"周一周二周三周四周五"_s, u"顺序播放"_s,
    {}};
const TaskRecord kLunch{u"午间音乐"_s,
                        u"2017-05-01 12:00:00"_s,
                        u"2017-05-01 12:30:00"_s,
                        u"40000"_s,
                        u"指定的一天"_s,
                        u"循环播放"_s,
                        {}};
const TaskRecord kLeave{
    u"放学"_s, u"16:30:00"_s, u"16:35:00"_s, u"65535"_s, u"每天"_s, u"随机播放"_s, {}};

TaskRecord named(const QString& name)
{
    return {name, u"08:00:00"_s, u"08:01:00"_s, u"10000"_s, u"每天"_s, u"顺序播放"_s, {}};
}

} // namespace

class TestTaskFile final : public QObject
{
    Q_OBJECT

private slots:
    void readsAFileWrittenByWindows();
    void writesTheBytesWindowsWrites();
    void readsHandEditedFiles();
    void readsEverySectionPresent();
    void keepsLongValuesWhole();
    void tableGrowsBeyondAHundred();
    void missingFileReadsEmpty();
    void writingNoRowsRemovesTheFile();
    void failedWriteKeepsTheOldFile();
};

void TestTaskFile::readsAFileWrittenByWindows()
{
    const QString dir = fixture(u"windows"_s);
    QCOMPARE(ReadTaskFile(dir), (QList<TaskRecord>{kMorning, kLunch, kLeave}));
    TaskTable table;
    LoadTaskTable(dir, table);
    QCOMPARE(table.size(), 100);
    QCOMPARE(table.taskCount(), 3);
    QCOMPARE(table.at(1), kLunch);
    QCOMPARE(table.at(3), TaskRecord());
    QCOMPARE(table.at(99), TaskRecord());
}

void TestTaskFile::writesTheBytesWindowsWrites()
{
    QTemporaryDir tmp;
    QVERIFY(WriteTaskFile(tmp.path(), {kMorning, kLunch, kLeave}));
    QCOMPARE(readBytes(tmp.filePath(u"song.ini"_s)), readBytes(fixture(u"windows/song.ini"_s)));
    QCOMPARE(filesIn(tmp.path()), QStringList{u"song.ini"_s});
}

void TestTaskFile::readsHandEditedFiles()
{
    // Lower-case keys, odd spacing, LF line ends, comments, FileInfo1 missing, a duplicate
    // key and a duplicate section (which reads as its first occurrence).
    const QList<TaskRecord> tasks = ReadTaskFile(fixture(u"handedited"_s));
    const TaskRecord first{
        u"晨读"_s, u"07:30:00"_s, u"07:50:00"_s, u"abc"_s, u"周一周三周五"_s, u"顺序播放"_s, {}};
    const TaskRecord quoted{u"引号 任务"_s, u"09:00:00"_s, {}, u"20000"_s, {}, {}, {}};
    const TaskRecord hostile{u"../outside"_s, {}, {}, {}, {}, {}, {}};
    QCOMPARE(tasks, (QList<TaskRecord>{first, quoted, hostile, first}));

    // The next write keeps every task and numbers them without a gap.
    QTemporaryDir tmp;
    QVERIFY(WriteTaskFile(tmp.path(), tasks));
    QCOMPARE(ReadTaskFile(tmp.path()), tasks);
    const QByteArray written = readBytes(tmp.filePath(u"song.ini"_s));
    QVERIFY(written.contains("[FileInfo3]\r\nName=\xb3\xbf"));
    QVERIFY(!written.contains("[FileInfo4]"));

    // A UTF-8 file with a byte order mark reads the same as a GBK one.
    QVERIFY(writeBytes(tmp.filePath(u"song.ini"_s),
                       "\xef\xbb\xbf[FileInfo0]\nName=\xe6\x97\xa9\xe6\x93\x8d\nTime=08:00:00\n"));
    QCOMPARE(ReadTaskFile(tmp.path()).value(0).Name, u"早操"_s);
}

void TestTaskFile::readsEverySectionPresent()
{
    // A file holding FileInfo0 and FileInfo2 keeps both tasks, in file order, in the list and
    // in the table alike; so does a file whose section names pass 2048 bytes.
    QTemporaryDir tmp;
    QVERIFY(writeBytes(tmp.filePath(u"song.ini"_s),
                       "[FileInfo2]\r\nName=b\r\n[FileInfo0]\r\nName=a\r\n"));
    const QList<TaskRecord> expected{{u"b"_s, {}, {}, {}, {}, {}, {}},
                                     {u"a"_s, {}, {}, {}, {}, {}, {}}};
    QCOMPARE(ReadTaskFile(tmp.path()), expected);
    TaskTable table;
    LoadTaskTable(tmp.path(), table);
    QCOMPARE(table.slotList().first(2), expected);
    // A section whose name holds bytes that form no GBK character is read like the others.
    QVERIFY(writeBytes(tmp.filePath(u"song.ini"_s),
                       "[FileInfo\x80]\r\nName=c\r\n[\x80\xff]\r\nName=d\r\n"));
    QCOMPARE(ReadTaskFile(tmp.path()), (QList<TaskRecord>{{u"c"_s, {}, {}, {}, {}, {}, {}},
                                                          {u"d"_s, {}, {}, {}, {}, {}, {}}}));
    QList<TaskRecord> many;
    for (int i = 0; i < 400; ++i)
        many.append(named(u"任务%1"_s.arg(i)));
    QVERIFY(WriteTaskFile(tmp.path(), many));
    QCOMPARE(ReadTaskFile(tmp.path()), many);
}

void TestTaskFile::keepsLongValuesWhole()
{
    QTemporaryDir tmp;
    const QString path = u"D:\\广播\\"_s + QString(200, u'长') + u".mp3"_s;
    TaskRecord task = named(path);
    task.Device = QString(70, u'周');
    QVERIFY(WriteTaskFile(tmp.path(), {task}));
    QCOMPARE(ReadTaskFile(tmp.path()), QList<TaskRecord>{task});
    TaskTable table;
    LoadTaskTable(tmp.path(), table);
    QCOMPARE(table.at(0), task);
}

void TestTaskFile::tableGrowsBeyondAHundred()
{
    QTemporaryDir tmp;
    QList<TaskRecord> tasks;
    for (int i = 0; i < 101; ++i)
        tasks.append(named(QString::number(i)));
    QVERIFY(WriteTaskFile(tmp.path(), tasks));
    TaskTable table;
    LoadTaskTable(tmp.path(), table);
    QCOMPARE(table.size(), 101);
    QCOMPARE(table.taskCount(), 101);
    QCOMPARE(table.at(100), tasks[100]);
}

void TestTaskFile::missingFileReadsEmpty()
{
    QTemporaryDir tmp;
    QVERIFY(ReadTaskFile(tmp.path()).isEmpty());
    TaskTable table;
    table.assign({kMorning});
    LoadTaskTable(tmp.path(), table);
    QCOMPARE(table.taskCount(), 0);
    QCOMPARE(table.slotList(), QList<TaskRecord>(100));
    QVERIFY(filesIn(tmp.path()).isEmpty()); // reading creates nothing
}

void TestTaskFile::writingNoRowsRemovesTheFile()
{
    QTemporaryDir tmp;
    QVERIFY(WriteTaskFile(tmp.path(), {kMorning}));
    QVERIFY(WriteTaskFile(tmp.path(), {}));
    QVERIFY(filesIn(tmp.path()).isEmpty());
    QVERIFY(WriteTaskFile(tmp.path(), {}));
}

void TestTaskFile::failedWriteKeepsTheOldFile()
{
    QTemporaryDir tmp;
    QVERIFY(WriteTaskFile(tmp.path(), {kMorning}));
    const QByteArray before = readBytes(tmp.filePath(u"song.ini"_s));
    {
        const FileSizeLimit full(before.size());
        QVERIFY(!WriteTaskFile(tmp.path(), {kMorning, kLunch}));
    }
    QCOMPARE(readBytes(tmp.filePath(u"song.ini"_s)), before);
    QCOMPARE(filesIn(tmp.path()), QStringList{u"song.ini"_s});
    QVERIFY(!WriteTaskFile(tmp.filePath(u"missing"_s), {kMorning}));
}

QTEST_APPLESS_MAIN(TestTaskFile)
#include "tst_taskfile.moc"
