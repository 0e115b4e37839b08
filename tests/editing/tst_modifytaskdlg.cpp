#include "cmodifytaskdlg.h"
#include "editingfixture.h"
#include "playlist.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

using namespace Qt::Literals::StringLiterals;

namespace {
const QList<TaskRecord> Tasks{
    {u"每日"_s, u"07:05:00"_s, u"07:30:00"_s, u"60000"_s, u"每天"_s, u"顺序播放"_s, {}},
    {u"一日"_s,
     u"2017-05-01 08:00:00"_s,
     u"2017-05-01 08:30:00"_s,
     u"0"_s,
     u"指定的一天"_s,
     u"随机播放"_s,
     {}},
    {u"每周"_s, u"23:59:59"_s, u"00:00:01"_s, u"abc"_s, u"周二周四"_s, u"循环播放"_s, {}},
    {u"无日期"_s, u"09:00:00"_s, u"09:10:00"_s, u"1234"_s, {}, u"其他"_s, {}},
};

QString radioChecked(const QWidget* dialog)
{
    for (int id : {ControlId::EveryDay, ControlId::OneDay, ControlId::Weekly}) {
        if (control<QRadioButton>(dialog, id)->isChecked())
            return control<QRadioButton>(dialog, id)->text();
    }
    return {};
}

QString ticks(const QWidget* dialog, bool enabled)
{
    QString result;
    for (int i = 0; i < 7; ++i) {
        const auto* box = control<QCheckBox>(dialog, ControlId::Monday + i);
        result += (enabled ? box->isEnabled() : box->isChecked()) ? u'1' : u'0';
    }
    return result;
}
} // namespace

class TestModifyTaskDlg final : public QObject
{
    Q_OBJECT
private slots:
    void eachKindOpensAndConfirmsUnchanged_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("radio");
        QTest::addColumn<QString>("ticked");
        QTest::addColumn<QString>("enabled");
        QTest::addColumn<QString>("date");
        QTest::newRow("every day") << 0 << u"每天"_s << u"0000000"_s << u"0000000"_s
                                   << QDate::currentDate().toString(Qt::ISODate);
        QTest::newRow("one date") << 1 << u"指定一个日期"_s << u"0000000"_s << u"0000000"_s
                                  << u"2017-05-01"_s;
        QTest::newRow("weekly") << 2 << u"每周"_s << u"0101000"_s << u"1111111"_s
                                << QDate::currentDate().toString(Qt::ISODate);
        QTest::newRow("empty play date") << 3 << QString() << u"0000000"_s << u"1111111"_s
                                         << QDate::currentDate().toString(Qt::ISODate);
    }
    void eachKindOpensAndConfirmsUnchanged()
    {
        QFETCH(int, position);
        QFETCH(QString, radio);
        QFETCH(QString, ticked);
        QFETCH(QString, enabled);
        QFETCH(QString, date);
        EditingFixture f(Tasks);
        const QStringList entries{u"/m/一.mp3"_s, u"http://x/a b"_s};
        QVERIFY(WritePlaylist(f.dir, Tasks.at(position).Name, entries));
        const auto before = f.snapshot();
        const TaskRecord& task = Tasks.at(position);
        CModifyTaskDlg dialog(f.editor, f.prompts, task, position);
        dialog.show();
        QCOMPARE(control<QLineEdit>(&dialog, ControlId::Name)->text(), task.Name);
        QCOMPARE(control<QLineEdit>(&dialog, ControlId::PlayModeLabel)->text(), task.Recurrence);
        QCOMPARE(control<QComboBox>(&dialog, ControlId::Volume)->currentText(), task.Type);
        QCOMPARE(radioChecked(&dialog), radio);
        QCOMPARE(ticks(&dialog, false), ticked);
        QCOMPARE(ticks(&dialog, true), enabled);
        QCOMPARE(control<QDateTimeEdit>(&dialog, ControlId::Date)->date().toString(Qt::ISODate),
                 date);
        QCOMPARE(control<QDateTimeEdit>(&dialog, ControlId::StartTime)->time().toString(),
                 task.Time.right(8));
        QCOMPARE(control<QDateTimeEdit>(&dialog, ControlId::EndTime)->time().toString(),
                 task.Duration.right(8));
        QCOMPARE(dialog.playlistEntries(), entries);
        const bool modeShown = task.Recurrence != u"其他";
        QCOMPARE(control<QRadioButton>(&dialog, ControlId::LoopPlay)->isChecked() ||
                     control<QRadioButton>(&dialog, ControlId::SequentialPlay)->isChecked() ||
                     control<QRadioButton>(&dialog, ControlId::RandomPlay)->isChecked(),
                 modeShown);

        clickControl(&dialog, ControlId::Ok);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(f.prompts.shown.size(), 0);
        QCOMPARE(ReadTaskFile(f.dir), Tasks);
        QCOMPARE(f.snapshot(), before);
        QCOMPARE(f.table.taskCount(), 4);
    }

    void differsFromAddDialog()
    {
        EditingFixture f(Tasks);
        CModifyTaskDlg dialog(f.editor, f.prompts, Tasks.at(0), 0);
        QCOMPARE(dialog.windowTitle(), u"修改定时播放任务"_s);
        QVERIFY(!control<QWidget>(&dialog, ControlId::Url));
        QVERIFY(!control<QWidget>(&dialog, ControlId::AddUrl));
        QStringList texts;
        for (const QLabel* label : dialog.findChildren<QLabel*>())
            texts.append(label->text());
        for (const QGroupBox* box : dialog.findChildren<QGroupBox*>())
            texts.append(box->title());
        QVERIFY(texts.contains(u"播放的日期"_s));
        QVERIFY(texts.contains(u"结束时间："_s));
        QVERIFY(texts.contains(u"选择播放时的音量:"_s));
    }

    void changesStoredInPlaceAndRenameLeavesOldFile()
    {
        EditingFixture f(Tasks);
        QVERIFY(WritePlaylist(f.dir, u"每周"_s, {u"/old.mp3"_s}));
        const QByteArray oldPlaylist = f.bytes(u"每周.ini"_s);
        f.prompts.mediaFiles = {u"/new.mp3"_s};
        CModifyTaskDlg dialog(f.editor, f.prompts, Tasks.at(2), 2);
        dialog.show();
        auto* name = control<QLineEdit>(&dialog, ControlId::Name);
        name->selectAll();
        typeInto(name, u"改名"_s);
        clickControl(&dialog, ControlId::Monday + 1); // untick 周二
        clickControl(&dialog, ControlId::Monday + 5); // tick 周六
        clickControl(&dialog, ControlId::AddMedia);
        clickControl(&dialog, ControlId::Ok);
        QList<TaskRecord> expected = Tasks;
        expected[2].Name = u"改名"_s;
        expected[2].Device = u"周四周六"_s;
        QCOMPARE(ReadTaskFile(f.dir), expected);
        QCOMPARE(f.table.at(2), expected.at(2));
        QCOMPARE(f.bytes(u"每周.ini"_s), oldPlaylist);
        QCOMPARE(ReadPlaylist(f.dir, u"改名"_s), (QStringList{u"/old.mp3"_s, u"/new.mp3"_s}));
        QCOMPARE(f.list.names().at(2), u"改名"_s);
    }

    void weeklyWithoutWeekdayKeepsStoredPlayDate()
    {
        EditingFixture f(Tasks);
        CModifyTaskDlg dialog(f.editor, f.prompts, Tasks.at(0), 0);
        dialog.show();
        clickControl(&dialog, ControlId::Weekly);
        clickControl(&dialog, ControlId::Ok);
        QCOMPARE(ReadTaskFile(f.dir), Tasks);
    }

    void emptyNameStored()
    {
        EditingFixture f(Tasks);
        CModifyTaskDlg dialog(f.editor, f.prompts, Tasks.at(1), 1);
        dialog.show();
        control<QLineEdit>(&dialog, ControlId::Name)->clear();
        clickControl(&dialog, ControlId::Ok);
        QCOMPARE(f.prompts.shown.size(), 0);
        QCOMPARE(ReadTaskFile(f.dir).at(1).Name, QString());
        QVERIFY(QFile::exists(f.path(u".ini"_s)));
    }

    void refusedNamesWriteNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("another task's") << u"一日"_s << u"已有同名的播放任务"_s;
        QTest::newRow("unsafe") << u"a*b"_s << u"播放任务名称不能用作文件名"_s;
        QTest::newRow("holiday file stem") << u"Date"_s << u"播放任务名称不能用作文件名"_s;
        QTest::newRow("84 Chinese characters") << QString(84, u'操')
                                               << u"播放任务名称不能用作文件名。任务名称太长：最多 "
                                                  u"83 个汉字"_s;
    }
    void refusedNamesWriteNothing()
    {
        QFETCH(QString, name);
        QFETCH(QString, message);
        EditingFixture f(Tasks);
        const auto before = f.snapshot();
        CModifyTaskDlg dialog(f.editor, f.prompts, Tasks.at(0), 0);
        dialog.show();
        control<QLineEdit>(&dialog, ControlId::Name)->setText(name);
        clickControl(&dialog, ControlId::Ok);
        QVERIFY(dialog.isVisible());
        QCOMPARE(f.prompts.texts(u"warn"_s).size(), 1);
        QVERIFY(f.prompts.texts(u"warn"_s).at(0).startsWith(message));
        QCOMPARE(f.snapshot(), before);
    }

    void failedSaveKeepsDialogAndFiles()
    {
        EditingFixture f(Tasks);
        const auto before = f.snapshot();
        if (!f.lockFile(u"song.ini"_s))
            QSKIP("chattr cannot lock files on this file system");
        CModifyTaskDlg dialog(f.editor, f.prompts, Tasks.at(1), 1);
        dialog.show();
        control<QLineEdit>(&dialog, ControlId::Name)->setText(u"新名"_s);
        clickControl(&dialog, ControlId::Ok);
        QVERIFY(dialog.isVisible());
        QCOMPARE(f.prompts.texts(u"warn"_s).size(), 1);
        QVERIFY(f.prompts.texts(u"warn"_s).at(0).startsWith(u"播放任务未能保存"_s));
        QCOMPARE(f.snapshot(), before);
        QCOMPARE(f.table.at(1), Tasks.at(1));
        QCOMPARE(control<QLineEdit>(&dialog, ControlId::Name)->text(), u"新名"_s);
    }

    void taskGoneFromItsPositionIsReported()
    {
        EditingFixture f(Tasks);
        CModifyTaskDlg dialog(f.editor, f.prompts, Tasks.at(3), 3);
        dialog.show();
        // Another window of the program deletes the first task: position 3 is gone.
        QVERIFY(WriteTaskFile(f.dir, Tasks.mid(1)));
        const auto before = f.snapshot();
        control<QLineEdit>(&dialog, ControlId::Name)->setText(u"新名"_s);
        clickControl(&dialog, ControlId::Ok);
        QCOMPARE(f.prompts.texts(u"warn"_s), QStringList{TaskDialogBase::movedTaskMessage()});
        QCOMPARE(f.snapshot(), before);
        QCOMPARE(f.list.names(), (QStringList{u"一日"_s, u"每周"_s, u"无日期"_s}));
    }

    void noTaskOpensEmptyAndChangesNothing()
    {
        EditingFixture f(Tasks);
        const auto before = f.snapshot();
        f.list.sortByName(true);
        CModifyTaskDlg dialog(f.editor, f.prompts, TaskRecord{}, -1);
        dialog.show();
        QVERIFY(control<QLineEdit>(&dialog, ControlId::Name)->text().isEmpty());
        QVERIFY(control<QComboBox>(&dialog, ControlId::Volume)->currentText().isEmpty());
        QVERIFY(radioChecked(&dialog).isEmpty());
        typeInto(control<QLineEdit>(&dialog, ControlId::Name), u"x"_s);
        clickControl(&dialog, ControlId::EveryDay);
        clickControl(&dialog, ControlId::Ok);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(f.snapshot(), before);
        QCOMPARE(f.list.names(), (QStringList{u"每日"_s, u"一日"_s, u"每周"_s, u"无日期"_s}));
    }
};

QTEST_MAIN(TestModifyTaskDlg)
#include "tst_modifytaskdlg.moc"
