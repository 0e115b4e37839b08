#include "backupcommands.h"
#include "editingfixture.h"
#include "options.h"
#include "playlist.h"

using namespace Qt::Literals::StringLiterals;

namespace {
const QList<TaskRecord> Tasks{
    {u"早操"_s, u"08:00:00"_s, u"08:15:00"_s, u"60000"_s, u"每天"_s, u"顺序播放"_s, {}}};

QMap<QString, QByteArray> filesOf(const QString& dir)
{
    QMap<QString, QByteArray> files;
    for (const QString& name : QDir(dir).entryList(QDir::Files)) {
        QFile f(dir + u'/' + name);
        if (f.open(QIODevice::ReadOnly))
            files.insert(name, f.readAll());
    }
    return files;
}

struct Backup
{
    Backup() : f(Tasks)
    {
        WritePlaylist(f.dir, u"早操"_s, {u"/a.mp3"_s});
        WriteOption(f.dir, u"是否循环"_s, true);
        QFile other(f.path(u"notes.txt"_s));
        other.open(QIODevice::WriteOnly);
        other.write("not data");
    }
    EditingFixture f;
    QTemporaryDir folder;
    BackupCommands commands{f.session, f.prompts, nullptr};
};
} // namespace

class TestBackupCommands final : public QObject
{
    Q_OBJECT
private slots:
    void backupIntoEmptyFolderThenImportBack()
    {
        Backup b;
        const auto data = b.f.snapshot();
        b.f.prompts.folder = b.folder.path();
        b.commands.backupTasks();
        QCOMPARE(b.f.prompts.shown.at(0).text, u"您要备份定时播放任务到下列哪个目录?,请选择"_s);
        QCOMPARE(b.f.prompts.texts(u"inform"_s), QStringList{u"已备份定时播放任务"_s});
        QMap<QString, QByteArray> iniFiles = data;
        iniFiles.remove(u"notes.txt"_s);
        QCOMPARE(filesOf(b.folder.path()), iniFiles);
        QCOMPARE(iniFiles.size(), 3);

        // Import into a fresh data folder that has one playlist of its own.
        EditingFixture other;
        QVERIFY(WritePlaylist(other.dir, u"stays"_s, {u"/s.mp3"_s}));
        const QByteArray own = other.bytes(u"stays.ini"_s);
        other.prompts.folder = b.folder.path();
        BackupCommands import(other.session, other.prompts, nullptr);
        int reloads = 0;
        import.setReloader([&] {
            ++reloads;
        QCOMPARE(ReadTaskFile(other.dir), Tasks); // after the copy
    });
    import.importTasks();
    QCOMPARE(other.prompts.shown.at(0).text, u"请选择定时播放任务存放的目录"_s);
    QCOMPARE(other.prompts.texts(u"inform"_s), QStringList{u"已导入定时播放任务"_s});
    QCOMPARE(ReadTaskFile(other.dir), Tasks);
    QCOMPARE(other.bytes(u"stays.ini"_s), own);
    QCOMPARE(reloads, 1);
}

    void cancelCopiesNothingAndSaysNothing()
{
    Backup b;
    const auto data = b.f.snapshot();
    b.f.prompts.folder.clear();
    b.commands.backupTasks();
    b.commands.importTasks();
    QCOMPARE(b.f.prompts.texts(u"inform"_s), QStringList());
    QCOMPARE(b.f.prompts.texts(u"warn"_s), QStringList());
    QCOMPARE(b.f.snapshot(), data);
    QVERIFY(QDir(b.folder.path()).isEmpty());
}

void importFromOwnFolderLeavesDataIntact()
{
    Backup b;
    const auto data = b.f.snapshot();
    b.f.prompts.folder = b.f.dir;
    b.commands.importTasks();
    b.commands.backupTasks();
    QCOMPARE(b.f.snapshot(), data);
    QCOMPARE(b.f.prompts.texts(u"warn"_s), QStringList());
}

void failedCopyIsNotReportedAsDone()
{
    Backup b;
    // A folder that cannot be made: a file stands in its place.
    const QString blocked = b.folder.path() + u"/file"_s;
    QFile file(blocked);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    b.f.prompts.folder = blocked;
    b.commands.backupTasks();
    QCOMPARE(b.f.prompts.texts(u"inform"_s), QStringList());
    QCOMPARE(b.f.prompts.texts(u"warn"_s).size(), 1);
}
}
;

QTEST_MAIN(TestBackupCommands)
#include "tst_backupcommands.moc"
