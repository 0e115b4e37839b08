// Backup and task import onto a full disk (a small tmpfs, filled, in the test's own mount
// namespace): the message names the file, its folder and the cause, as every other save does,
// and nothing already there is damaged.
#include "backupcommands.h"
#include "datasession.h"
#include "dirstate.h"
#include "playlist.h"
#include "readonlydir.h"
#include "scriptedprompts.h"
#include "taskfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;

class FullDiskTest final : public QObject
{
    Q_OBJECT

private slots:
    void copyReportsTheFolderAndTheCause_data();
    void copyReportsTheFolderAndTheCause();
};

namespace {

TaskRecord task(const QString& name)
{
    return {name, u"08:00:00"_s, u"08:15:00"_s, u"60000"_s, u"每天"_s, u"顺序播放"_s, {}};
}

void writeTasks(const QString& dir, const QString& name)
{
    QVERIFY(WriteTaskFile(dir, {task(name)}));
    QVERIFY(WritePlaylist(dir, name, {u"/srv/广播/早操.mp3"_s}));
}

} // namespace

void FullDiskTest::copyReportsTheFolderAndTheCause_data()
{
    QTest::addColumn<bool>("backup"); // else the import into the data folder
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("file"); // the last one copied
    QTest::addColumn<QString>("consequence");
    QTest::newRow("backup onto a full USB stick")
        << true << u"备份的文件"_s << u"早操.ini"_s
        << u"备份定时播放任务没有完成,有文件未能复制到所选目录."_s;
    QTest::newRow("import into a full data folder")
        << false << u"导入的文件"_s << u"眼保健操，第二节课后全校同时做.ini"_s
        << u"导入定时播放任务没有完成,有文件未能复制."_s;
}

void FullDiskTest::copyReportsTheFolderAndTheCause()
{
    QFETCH(bool, backup);
    QFETCH(QString, what);
    QFETCH(QString, file);
    QFETCH(QString, consequence);
    QTemporaryDir root;
    const QString data = root.filePath(u"data"_s);
    const QString stick = root.filePath(u"U盘"_s);
    QVERIFY(QDir().mkpath(data) && QDir().mkpath(stick));
    const QString full = backup ? stick : data;
    FullDisk disk(full);
    if (!disk.mounted())
        QSKIP("a full disk needs root and a private mount namespace");
    writeTasks(data, u"早操"_s);
    writeTasks(stick, u"眼保健操，第二节课后全校同时做"_s); // what an import brings
    QVERIFY(disk.fill());
    const auto before = readDir(full);

    ScriptedPrompts prompts;
    prompts.folder = stick;
    DataSession session(data);
    BackupCommands commands(session, prompts, nullptr);
    int reloads = 0;
    commands.setReloader([&] { ++reloads; });
    if (backup)
        commands.backupTasks();
    else
        commands.importTasks();

    QCOMPARE(prompts.texts(u"inform"_s), QStringList());
    const QStringList warned = prompts.texts(u"warn"_s);
    QCOMPARE(warned.size(), 1);
    const QStringList lines = warned.first().split(u'\n');
    QCOMPARE(lines.size(), 5);
    QCOMPARE(lines[0], what + u"未能保存。"_s);
    QCOMPARE(lines[1], u"文件: "_s + file);
    QCOMPARE(lines[2], u"文件夹: "_s + full);
    QVERIFY2(lines[3].startsWith(u"原因: 磁盘已满。"_s), qPrintable(lines[3]));
    QCOMPARE(lines[4], consequence);
    // Every file that was there is whole; no temporary file is left behind.
    QCOMPARE(readDir(full), before);
    QCOMPARE(reloads, backup ? 0 : 1);
}

int main(int argc, char* argv[])
{
    ReadOnlyDir::enterPrivateMounts();
    QCoreApplication app(argc, argv);
    FullDiskTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_fulldisk.moc"
