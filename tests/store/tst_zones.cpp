#include "backup.h"
#include "taskedit.h"
#include "taskfile.h"
#include "zones.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

struct Run
{
    int exitCode = -1;
    QString out, err;
};

Run cli(const QString& dir, const QStringList& args)
{
    QProcess process;
    process.start(QStringLiteral(TAVOLET_CLI_PATH),
                  QStringList{u"zones"_s} + args + QStringList{u"--data"_s, dir});
    if (!process.waitForFinished(30000))
        return {};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

TaskRecord task(const QString& name)
{
    return TaskRecord{name, u"08:00:00"_s, u"08:10:00"_s, u"65535"_s, u"每天"_s, u"顺序播放"_s, {}};
}

QByteArray contentOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeText(const QString& path, const QByteArray& text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

} // namespace

// The zones and which task plays where: the files, the edits, the task file's edits
// following, backups, and tavolet-cli zones with its exit statuses.
class TestZones final : public QObject
{
    Q_OBJECT

private slots:
    void theCommandLineEditsTheZones_data()
    {
        QTest::addColumn<QList<QStringList>>("commands");
        QTest::addColumn<QList<int>>("codes");
        QTest::addColumn<QString>("listed");
        QTest::addColumn<QString>("said");
        const auto cmds = [](std::initializer_list<QStringList> list) {
            return QList<QStringList>(list);
        };
        QTest::newRow("a school") << cmds({{u"set"_s, u"教学楼"_s, u"r31"_s, u"r32"_s},
                                           {u"set"_s, u"宿舍楼"_s, u"d1"_s},
                                           {u"set"_s, u"操场"_s, u"field"_s},
                                           {u"set"_s, u"办公室"_s, u"本机"_s},
                                           {u"volume"_s, u"操场"_s, u"60"_s},
                                           {u"assign"_s, u"早操"_s, u"操场"_s, u"宿舍楼"_s}})
                                  << QList<int>{0, 0, 0, 0, 0, 0}
                                  << u"zone\t教学楼\t100\tr31\tr32\nzone\t宿舍楼\t100\td1\n"
                                     "zone\t操场\t60\tfield\nzone\t办公室\t100\t本机\n"
                                     "task\t早操\t宿舍楼\t操场\n"_s
                                  << QString();
        QTest::newRow("a room moved is said so")
            << cmds({{u"set"_s, u"教学楼"_s, u"r31"_s, u"r32"_s}, {u"set"_s, u"操场"_s, u"r32"_s}})
            << QList<int>{0, 0} << u"zone\t教学楼\t100\tr31\nzone\t操场\t100\tr32\n"_s
            << u"已移到 操场：r32（原在 教学楼） (moved)\n"_s;
        QTest::newRow("back to the whole campus")
            << cmds({{u"set"_s, u"操场"_s},
                     {u"assign"_s, u"早操"_s, u"操场"_s},
                     {u"assign"_s, u"早操"_s, u"全校"_s}})
            << QList<int>{0, 0, 0} << u"zone\t操场\t100\n"_s << QString();
        QTest::newRow("a task whose zones are gone")
            << cmds({{u"set"_s, u"操场"_s},
                     {u"assign"_s, u"早操"_s, u"操场"_s},
                     {u"remove"_s, u"操场"_s},
                     {u"set"_s, u"宿舍楼"_s}})
            << QList<int>{0, 0, 0, 0} << u"zone\t宿舍楼\t100\ntask\t早操\t（无：分区已删除）\n"_s
            << QString();
        QTest::newRow("refused") << cmds({{u"set"_s, u"操场"_s},
                                          {u"assign"_s, u"没有的任务"_s, u"操场"_s},
                                          {u"assign"_s, u"早操"_s, u"礼堂"_s},
                                          {u"assign"_s, u"早操"_s, u"全校"_s, u"操场"_s},
                                          {u"remove"_s, u"礼堂"_s},
                                          {u"volume"_s, u"礼堂"_s, u"50"_s},
                                          {u"set"_s, u"全校"_s},
                                          {u"set"_s, u"未分区"_s},
                                          {u"set"_s, u"a]b"_s},
                                          {u"set"_s, u"操场"_s, u"r1"_s, u"r1"_s}})
                                 << QList<int>{0, 1, 1, 1, 1, 1, 1, 1, 1, 1}
                                 << u"zone\t操场\t100\n"_s << QString();
        QTest::newRow("bad arguments") << cmds({{u"volume"_s, u"操场"_s, u"loud"_s},
                                                {u"volume"_s, u"操场"_s, u"101"_s},
                                                {u"set"_s},
                                                {u"assign"_s, u"早操"_s},
                                                {u"rename"_s, u"a"_s, u"b"_s},
                                                {u"list"_s, u"x"_s}})
                                       << QList<int>{2, 2, 2, 2, 2, 2} << QString() << QString();
    }
    void theCommandLineEditsTheZones()
    {
        QFETCH(QList<QStringList>, commands);
        QFETCH(QList<int>, codes);
        QFETCH(QString, listed);
        QFETCH(QString, said);
        QTemporaryDir dir;
        QVERIFY(WriteTaskFile(dir.path(), {task(u"早操"_s), task(u"升旗"_s)}));
        QString out;
        for (qsizetype i = 0; i < commands.size(); ++i) {
            const Run run = cli(dir.path(), commands[i]);
            QVERIFY2(run.exitCode == codes[i],
                     qPrintable(commands[i].join(u' ') + u" → "_s + QString::number(run.exitCode) +
                                u' ' + run.err));
            // A refusal or a bad argument says why.
            if (run.exitCode != 0)
                QVERIFY2(!run.err.isEmpty(), qPrintable(commands[i].join(u' ')));
            out += run.out;
        }
        QCOMPARE(out, said);
        const Run list = cli(dir.path(), {});
        QCOMPARE(list.exitCode, 0);
        QCOMPARE(list.out, listed);
    }

    void theFilesAreUtf8AndReadBack()
    {
        QTemporaryDir dir;
        QVERIFY(WriteTaskFile(dir.path(), {task(u"起床音乐"_s), task(u"午铃"_s)}));
        ZoneSet set;
        QString reason;
        QVERIFY(set.setZone(u"宿舍楼"_s, {u"00:11:22:33:44:55"_s, u"宿舍 2 号"_s}, false, &reason));
        QVERIFY(set.setZone(u"办公室"_s, {}, true, &reason));
        QVERIFY(set.setVolume(u"宿舍楼"_s, 35, &reason));
        QVERIFY(set.assign(u"起床音乐"_s, {u"宿舍楼"_s}, &reason));
        QVERIFY(set.write(dir.path()));
        QVERIFY(
            contentOf(dir.filePath(u"zones.conf"_s)).contains(u"[宿舍楼]\nvolume=35\n"_s.toUtf8()));
        QCOMPARE(contentOf(dir.filePath(u"zone-tasks.conf"_s)).split('\n').at(1),
                 u"起床音乐\t宿舍楼"_s.toUtf8());
        QString problem = u"?"_s;
        const ZoneSet back = ZoneSet::read(dir.path(), &problem);
        QCOMPARE(problem, QString());
        QCOMPARE(back, set);
        QCOMPARE(back.coveredZones(u"起床音乐"_s), QList<int>{0});
        QCOMPARE(back.coveredZones(u"午铃"_s), (QList<int>{0, 1}));
        QCOMPARE(back.localZone(), u"办公室"_s);
        QCOMPARE(back.zoneOfRoom(u"宿舍 2 号"_s), u"宿舍楼"_s);
        // Only our own files were written beside the task file.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files),
                 (QStringList{u"song.ini"_s, u"zone-tasks.conf"_s, u"zones.conf"_s}));
    }

    void damagedFilesKeepWhatIsSound_data()
    {
        QTest::addColumn<QByteArray>("zones");
        QTest::addColumn<QByteArray>("tasks");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("coverage");
        QTest::newRow("a room in two zones: the first keeps it")
            << QByteArray("[A]\nroom=r1\n[B]\nroom=r1\nroom=r2\n") << QByteArray("早操\tB\n")
            << QStringList{u"A"_s, u"B"_s} << u"B"_s;
        QTest::newRow("two zones of one name, a bad volume, GBK bytes")
            << QByteArray("[A]\nvolume=300\n[A]\n[\xb2\xd9\xb3\xa1]\nroom=\xb2\xd9\n")
            << QByteArray("早操\tA\tA\n") << QStringList{u"A"_s} << u"A"_s;
        QTest::newRow("reserved names and lines before any zone")
            << QByteArray("room=r0\n[全校]\n[本机]\nroom=x\n[ ]\n[C]\nlocal=yes\nlocal=maybe\n")
            << QByteArray("早操\n\t操场\n早操\t全校\n") << QStringList{u"C"_s} << u"全校"_s;
        QTest::newRow("CRLF as an editor on Windows writes it")
            << QByteArray("[A]\r\nroom=r1\r\n") << QByteArray("早操\tA\r\n") << QStringList{u"A"_s}
            << u"A"_s;
    }
    void damagedFilesKeepWhatIsSound()
    {
        QFETCH(QByteArray, zones);
        QFETCH(QByteArray, tasks);
        QFETCH(QStringList, names);
        QFETCH(QString, coverage);
        QTemporaryDir dir;
        QVERIFY(writeText(dir.filePath(u"zones.conf"_s), zones));
        QVERIFY(writeText(dir.filePath(u"zone-tasks.conf"_s), tasks));
        QString problem;
        const ZoneSet set = ZoneSet::read(dir.path(), &problem);
        QStringList read;
        for (const Zone& z : set.zones())
            read << z.name;
        QCOMPARE(read, names);
        QCOMPARE(set.coverageText(u"早操"_s), coverage);
        for (const Zone& z : set.zones())
            QVERIFY(z.volume >= 0 && z.volume <= 100);
        if (!QTest::currentDataTag() || QByteArray(QTest::currentDataTag()).startsWith("CRLF"))
            QCOMPARE(problem, QString());
        else
            QVERIFY2(problem.contains(u"无法识别"_s), qPrintable(problem));
    }

    void theTaskFilesEditsFollow()
    {
        QTemporaryDir dir;
        TaskTable table;
        QVERIFY(WriteTaskFile(dir.path(), {task(u"早操"_s), task(u"升旗"_s), task(u"午铃"_s)}));
        ZoneSet set;
        QString reason;
        QVERIFY(set.setZone(u"操场"_s, {}, false, &reason));
        QVERIFY(set.assign(u"早操"_s, {u"操场"_s}, &reason));
        QVERIFY(set.assign(u"升旗"_s, {u"操场"_s}, &reason));
        QVERIFY(set.assign(u"午铃"_s, {u"操场"_s}, &reason));
        QVERIFY(set.write(dir.path()));

        // A rename in the dialogs keeps the zones, a delete drops them.
        QVERIFY(ModifyTask(dir.path(), 0, task(u"课间操"_s), table));
        QVERIFY(DeleteTask(dir.path(), 1, table));
        ZoneSet back = ZoneSet::read(dir.path());
        QCOMPARE(back.assignments().keys(), (QStringList{u"午铃"_s, u"课间操"_s}));

        // A task another program removed from song.ini goes at the next write.
        QVERIFY(WriteTaskFile(dir.path(), {task(u"课间操"_s)}));
        QVERIFY(back.setVolume(u"操场"_s, 50, &reason));
        QVERIFY(back.write(dir.path()));
        QCOMPARE(ZoneSet::read(dir.path()).assignments().keys(), QStringList{u"课间操"_s});
    }

    void backupsCarryTheZones()
    {
        QTemporaryDir dir;
        QTemporaryDir backup;
        QVERIFY(WriteTaskFile(dir.path(), {task(u"早操"_s)}));
        ZoneSet set;
        QString reason;
        QVERIFY(set.setZone(u"操场"_s, {u"field"_s}, false, &reason));
        QVERIFY(set.assign(u"早操"_s, {u"操场"_s}, &reason));
        QVERIFY(set.write(dir.path()));
        QVERIFY(CopyIniFiles(dir.path(), backup.path()));
        QCOMPARE(ZoneSet::read(backup.path()), set);
        // And the import brings them back over a folder that lost them.
        QVERIFY(QFile::remove(dir.filePath(u"zones.conf"_s)));
        QVERIFY(CopyIniFiles(backup.path(), dir.path()));
        QCOMPARE(ZoneSet::read(dir.path()), set);
    }
};

QTEST_GUILESS_MAIN(TestZones)
#include "tst_zones.moc"
