#include "cmodifytaskdlg.h"
#include "editingfixture.h"
#include "playlist.h"
#include "taskcommands.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTime>

using namespace Qt::Literals::StringLiterals;

namespace {
TaskRecord task(const QString& name, const QString& device = u"每天"_s,
                const QString& time = u"08:00:00"_s)
{
    const QString end = QTime::fromString(time).addSecs(600).toString(u"HH:mm:ss"_s);
    return {name, time, end, u"60000"_s, device, u"顺序播放"_s, {}};
}

const QList<TaskRecord> Tasks{task(u"b"_s, u"周一"_s), task(u"d"_s), task(u"a"_s, u"周三"_s),
                              task(u"c"_s)};

// Sets the volume shown in the modify dialog and confirms it; records the name it showed.
void confirmWithVolume(QWidget* dialog, const QString& volume, QString* shownName)
{
    *shownName = control<QLineEdit>(dialog, ControlId::Name)->text();
    control<QComboBox>(dialog, ControlId::Volume)->setEditText(volume);
    clickControl(dialog, ControlId::Ok);
}

struct Commands
{
    explicit Commands(const QList<TaskRecord>& tasks) : f(tasks)
    {
        for (const TaskRecord& t : tasks)
            WritePlaylist(f.dir, t.Name, {u"/"_s + t.Name + u".mp3"_s});
    }
    EditingFixture f;
    TaskCommands commands{f.editor, f.prompts, nullptr};
};
} // namespace

class TestTaskCommands final : public QObject
{
    Q_OBJECT
private slots:
    void designatedTaskAfterSortOrFilter_data()
    {
        QTest::addColumn<bool>("sorted");
        QTest::addColumn<QString>("designated");
        QTest::newRow("sorted by name, descending") << true << u"b"_s;
        QTest::newRow("only every-day tasks") << false << u"c"_s;
    }
    void designatedTaskAfterSortOrFilter()
    {
        QFETCH(bool, sorted);
        QFETCH(QString, designated);
        Commands c(Tasks);
        if (sorted)
            c.f.list.sortByName(true); // d c b a
        else
            c.f.list.keepOnly([](const TaskRecord& t) { return t.Device == u"每天"; }); // d c
        c.commands.setSelectedRow(sorted ? 2 : 1);
        QString shown;
        whenModalShown([&](QWidget* dialog) { confirmWithVolume(dialog, u"123"_s, &shown); });
        c.commands.modifyTask();
        QCOMPARE(shown, designated);
        QCOMPARE(c.commands.SelectedTask().Name, designated);
        QList<TaskRecord> expected = Tasks;
        for (TaskRecord& t : expected) {
            if (t.Name == designated)
                t.Type = u"123"_s;
        }
        QCOMPARE(ReadTaskFile(c.f.dir), expected);
        QCOMPARE(c.f.list.names(), (QStringList{u"b"_s, u"d"_s, u"a"_s, u"c"_s}));

        // Delete designates the same way; the row index stays as it was clicked.
        if (sorted)
            c.f.list.sortByName(true);
        else
            c.f.list.keepOnly([](const TaskRecord& t) { return t.Device == u"每天"; });
        c.commands.deleteTask();
        QCOMPARE(c.f.prompts.shown.last().caption, u"删除"_s);
        QCOMPARE(c.f.prompts.shown.last().text, u"确定要删除吗?"_s);
        expected.removeIf([&](const TaskRecord& t) { return t.Name == designated; });
        QCOMPARE(ReadTaskFile(c.f.dir), expected);
        QCOMPARE(c.f.table.taskCount(), 3);
        QVERIFY(!QFile::exists(c.f.path(designated + u".ini"_s)));
        for (const TaskRecord& t : expected)
            QCOMPARE(ReadPlaylist(c.f.dir, t.Name).size(), 1);
        QCOMPARE(c.commands.SelectedRow(), sorted ? 2 : 1);
    }

    void deleteAgainActsOnTaskNowInThatRow()
    {
        Commands c(Tasks);
        c.commands.setSelectedRow(1);
        c.commands.deleteTask();
        c.commands.deleteTask();
        QCOMPARE(c.f.list.names(), (QStringList{u"b"_s, u"c"_s}));
    }

    void deletingOnlyTaskRemovesTaskFile()
    {
        Commands c({task(u"only"_s)});
        c.commands.setSelectedRow(0);
        c.commands.deleteTask();
        QVERIFY(!QFile::exists(c.f.path(u"song.ini"_s)));
        QVERIFY(!QFile::exists(c.f.path(u"only.ini"_s)));
        QCOMPARE(c.f.list.rowCount(), 0);
        QCOMPARE(c.f.table.taskCount(), 0);
        QVERIFY(c.f.table.at(0) == TaskRecord{});
    }

    void answeringNoKeepsEverything()
    {
        Commands c(Tasks);
        c.f.list.sortByName(false);
        const auto before = c.f.snapshot();
        const int refills = c.f.list.refills;
        c.f.prompts.answerYes = false;
        c.commands.setSelectedRow(0);
        c.commands.deleteTask();
        QCOMPARE(c.f.snapshot(), before);
        QCOMPARE(c.f.list.refills, refills);
        QCOMPARE(c.f.list.names(), (QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s}));
        QCOMPARE(c.f.table.taskCount(), 4);
    }

    void noRowChangesNothing()
    {
        Commands c(Tasks);
        const auto before = c.f.snapshot();
        c.commands.setSelectedRow(-1);
        c.commands.deleteTask();
        c.commands.setSelectedRow(9); // beyond the last row
        c.commands.deleteTask();
        QString shown = u"unset"_s;
        whenModalShown([&](QWidget* dialog) { confirmWithVolume(dialog, u"1"_s, &shown); });
        c.commands.modifyTask();
        QCOMPARE(shown, QString());
        QVERIFY(c.commands.SelectedTask() == TaskRecord{});
        QCOMPARE(c.f.snapshot(), before);
        QCOMPARE(c.f.list.rowCount(), 4);
    }

    void deletingOneOfTwoSharingANameKeepsTheirPlaylist()
    {
        Commands c({task(u"same"_s), task(u"same"_s)});
        c.commands.setSelectedRow(0);
        c.commands.deleteTask();
        QCOMPARE(ReadTaskFile(c.f.dir).size(), 1);
        QCOMPARE(ReadPlaylist(c.f.dir, u"same"_s), QStringList{u"/same.mp3"_s});
        c.commands.deleteTask();
        QVERIFY(!QFile::exists(c.f.path(u"same.ini"_s)));
    }

    void failedDeleteReportedAndNothingLost()
    {
        Commands c(Tasks);
        const auto before = c.f.snapshot();
        if (!c.f.lockFile(u"song.ini"_s))
            QSKIP("chattr cannot lock files on this file system");
        c.f.list.sortByName(false);
        c.commands.setSelectedRow(0);
        c.commands.deleteTask();
        QCOMPARE(c.f.prompts.texts(u"warn"_s).size(), 1);
        const QString warning = c.f.prompts.texts(u"warn"_s).at(0);
        QVERIFY2(warning.startsWith(u"播放任务未能保存。\n文件: song.ini\n"_s) &&
                     warning.endsWith(u"任务没有删除，任务文件没有改动。"_s),
                 qPrintable(warning));
        QCOMPARE(c.f.snapshot(), before);
        QCOMPARE(c.f.table.taskCount(), 4);
        QCOMPARE(c.f.list.names(), (QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s}));
    }

    void taskChangedElsewhereIsNotTouched()
    {
        Commands c(Tasks);
        c.commands.setSelectedRow(0); // shows "b" at position 0
        // Another window of the program deletes "b": position 0 now holds "d".
        QList<TaskRecord> elsewhere = Tasks;
        elsewhere.removeFirst();
        QVERIFY(WriteTaskFile(c.f.dir, elsewhere));
        const auto before = c.f.snapshot();
        c.commands.deleteTask();
        QCOMPARE(c.f.snapshot(), before);
        QCOMPARE(c.f.prompts.texts(u"warn"_s), QStringList{TaskDialogBase::movedTaskMessage()});
        QCOMPARE(c.f.list.names(), (QStringList{u"d"_s, u"a"_s, u"c"_s}));

        c.f.list.rows[0].record = Tasks.at(0); // the list still shows "b" in row 0
        whenModalShown([](QWidget* dialog) { clickControl(dialog, ControlId::Ok); });
        c.commands.modifyTask();
        QCOMPARE(c.f.snapshot(), before);
        QCOMPARE(c.f.prompts.texts(u"warn"_s).size(), 2);
    }

    void removeDisplayedRowOnlyHidesIt()
    {
        Commands c(Tasks);
        const auto before = c.f.snapshot();
        c.commands.setSelectedRow(3);
        c.f.list.mark = 1;
        c.commands.removeDisplayedRow();
        QCOMPARE(c.f.list.names(), (QStringList{u"b"_s, u"a"_s, u"c"_s}));
        QCOMPARE(c.f.snapshot(), before);
        QCOMPARE(c.f.table.taskCount(), 4);
        QCOMPARE(c.commands.SelectedRow(), 3);
        c.f.list.mark = -1;
        c.commands.removeDisplayedRow();
        QCOMPARE(c.f.list.rowCount(), 3);
        c.f.list.showAllTasks(); // "所有" brings it back
        QCOMPARE(c.f.list.names(), (QStringList{u"b"_s, u"d"_s, u"a"_s, u"c"_s}));
    }

    void addReloadsTableAtOnce()
    {
        Commands c(Tasks);
        c.f.list.keepOnly([](const TaskRecord&) { return false; });
        whenModalShown([](QWidget* dialog) {
            control<QLineEdit>(dialog, ControlId::Name)->setText(u"new"_s);
            setTimes(dialog, QTime(6, 0), QTime(6, 5));
            clickControl(dialog, ControlId::Ok);
        });
        QSignalSpy changed(&c.commands, &TaskCommands::tasksChanged);
        c.commands.addTask();
        QCOMPARE(changed.size(), 1);
        QCOMPARE(c.f.table.taskCount(), 5);
        QCOMPARE(c.f.table.at(4).Name, u"new"_s);
        QCOMPARE(c.f.list.names().last(), u"new"_s);
        QCOMPARE(c.f.list.rowCount(), 5);
    }
};

QTEST_MAIN(TestTaskCommands)
#include "tst_taskcommands.moc"
