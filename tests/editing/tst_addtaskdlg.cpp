#include "caddtaskdlg.h"
#include "editingfixture.h"
#include "playlist.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>

using namespace Qt::Literals::StringLiterals;

namespace {
QList<bool> weekdayTicks(const QWidget* dialog)
{
    QList<bool> ticks;
    for (int i = 0; i < 7; ++i)
        ticks.append(control<QCheckBox>(dialog, ControlId::Monday + i)->isChecked());
    return ticks;
}

bool weekdaysEnabled(const QWidget* dialog)
{
    for (int i = 0; i < 7; ++i) {
        if (!control<QCheckBox>(dialog, ControlId::Monday + i)->isEnabled())
            return false;
    }
    return true;
}

const TaskRecord Existing{
    u"早操"_s, u"08:00:00"_s, u"08:15:00"_s, u"60000"_s, u"周一周二周三周四周五"_s, u"顺序播放"_s,
    {}};
} // namespace

class TestAddTaskDlg final : public QObject
{
    Q_OBJECT
private slots:
    void opensWithDefaultsAndStoresThem()
    {
        EditingFixture f;
        const QDateTime before = QDateTime::currentDateTime();
        CAddTaskDlg dialog(f.editor, f.prompts);
        dialog.show();
        QCOMPARE(dialog.windowTitle(), u"新增定时播放任务"_s);
        QVERIFY(control<QRadioButton>(&dialog, ControlId::EveryDay)->isChecked());
        QVERIFY(control<QRadioButton>(&dialog, ControlId::SequentialPlay)->isChecked());
        QCOMPARE(control<QLineEdit>(&dialog, ControlId::PlayModeLabel)->text(), u"顺序播放"_s);
        QVERIFY(!control<QLineEdit>(&dialog, ControlId::PlayModeLabel)->isVisible());
        QCOMPARE(weekdayTicks(&dialog), QList<bool>(7, false));
        QVERIFY(!control<QCheckBox>(&dialog, ControlId::Monday)->isEnabled());
        QVERIFY(control<QDateTimeEdit>(&dialog, ControlId::Date)->isEnabled());
        auto* volume = control<QComboBox>(&dialog, ControlId::Volume);
        QCOMPARE(volume->count(), 8);
        QCOMPARE(volume->itemText(7), u"65535"_s);
        QCOMPARE(volume->currentIndex(), 6);
        QCOMPARE(volume->currentText(), u"60000"_s);
        const QDateTime start = control<QDateTimeEdit>(&dialog, ControlId::StartTime)->dateTime();
        QCOMPARE(control<QDateTimeEdit>(&dialog, ControlId::EndTime)->dateTime(), start);
        QVERIFY(start.secsTo(before) <= 1 && before.secsTo(start) <= 5);

        typeInto(control<QLineEdit>(&dialog, ControlId::Name), u"早操"_s);
        setTimes(&dialog);
        clickControl(&dialog, ControlId::Ok);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        const TaskRecord stored{
            u"早操"_s, u"08:00:00"_s, u"08:10:00"_s, u"60000"_s, u"每天"_s, u"顺序播放"_s, {}};
        QCOMPARE(ReadTaskFile(f.dir), QList<TaskRecord>{stored});
        QCOMPARE(f.table.at(0), stored);
        QCOMPARE(f.list.names(), QStringList{u"早操"_s});
        QVERIFY(f.bytes(u"早操.ini"_s).contains("\xca\xfd\xc1\xbf=0")); // 数量=0 in GBK
        QVERIFY(ReadPlaylist(f.dir, u"早操"_s).isEmpty());
        QVERIFY(f.prompts.shown.isEmpty());
    }

    void emptyNameRefusedThenOneTaskAdded()
    {
        EditingFixture f({Existing});
        const auto before = f.snapshot();
        f.list.keepOnly([](const TaskRecord&) { return false; }); // a filter that shows nothing
        CAddTaskDlg dialog(f.editor, f.prompts);
        dialog.show();
        setTimes(&dialog);
        clickControl(&dialog, ControlId::Ok);
        QVERIFY(dialog.isVisible());
        QCOMPARE(f.prompts.shown.size(), 1);
        QCOMPARE(f.prompts.shown.at(0).kind, u"warn"_s);
        QCOMPARE(f.prompts.shown.at(0).caption, u"Mirelu多媒体定时播放系统"_s);
        QCOMPARE(f.prompts.shown.at(0).text, u"请填写播放任务名称."_s);
        QCOMPARE(f.snapshot(), before);
        QCOMPARE(f.list.rowCount(), 0);

        typeInto(control<QLineEdit>(&dialog, ControlId::Name), u"bell 2"_s);
        setTimes(&dialog);
        clickControl(&dialog, ControlId::Ok);
        QVERIFY(!dialog.isVisible());
        const QList<TaskRecord> tasks = ReadTaskFile(f.dir);
        QCOMPARE(tasks.size(), 2);
        QCOMPARE(tasks.at(0), Existing);
        QCOMPARE(tasks.at(1).Name, u"bell 2"_s);
        QCOMPARE(f.list.names(), (QStringList{u"早操"_s, u"bell 2"_s}));
        QCOMPARE(f.table.taskCount(), 2);
    }

    // An end equal to the start is refused; an end before it is asked about and stored only
    // on yes; a start in another task's second is noted and saved.
    void timesAreCheckedBeforeSaving()
    {
        EditingFixture f({Existing});
        CAddTaskDlg dialog(f.editor, f.prompts);
        dialog.show();
        typeInto(control<QLineEdit>(&dialog, ControlId::Name), u"夜"_s);
        setTimes(&dialog, QTime(20, 0), QTime(20, 0));
        clickControl(&dialog, ControlId::Ok);
        QVERIFY(dialog.isVisible());
        QCOMPARE(f.prompts.texts(u"warn"_s), QStringList{u"结束时间不能与开始时间相同"_s});

        setTimes(&dialog, QTime(20, 0), QTime(6, 30));
        f.prompts.answerYes = false;
        clickControl(&dialog, ControlId::Ok);
        QVERIFY(dialog.isVisible());
        QCOMPARE(f.prompts.texts(u"ask"_s).size(), 1);
        QVERIFY(f.prompts.texts(u"ask"_s).front().contains(u"第二天的 06:30:00 结束"_s));
        QCOMPARE(ReadTaskFile(f.dir).size(), 1);

        f.prompts.answerYes = true;
        setTimes(&dialog, QTime::fromString(Existing.Time), QTime(6, 30));
        clickControl(&dialog, ControlId::Ok);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(ReadTaskFile(f.dir).value(1).Duration, u"06:30:00"_s);
        QCOMPARE(f.prompts.texts(u"inform"_s).size(), 1);
        QVERIFY2(f.prompts.texts(u"inform"_s).front().contains(u"在同一秒开始"_s),
                 qPrintable(f.prompts.texts(u"inform"_s).front()));
    }

    void nameOfSpacesAccepted()
    {
        EditingFixture f;
        CAddTaskDlg dialog(f.editor, f.prompts);
        dialog.show();
        typeInto(control<QLineEdit>(&dialog, ControlId::Name), u"   "_s);
        setTimes(&dialog);
        clickControl(&dialog, ControlId::Ok);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(f.prompts.shown.size(), 0);
        // The task file keeps no blanks at the ends of a value.
        QCOMPARE(ReadTaskFile(f.dir).size(), 1);
        QVERIFY(QFile::exists(f.path(u".ini"_s)));
    }

    void playDates_data()
    {
        QTest::addColumn<QList<int>>("clicks");
        QTest::addColumn<QStringList>("timeDurationDevice");
        QTest::addColumn<bool>("boxesEnabled");
        const int weekly = ControlId::Weekly;
        const int mon = ControlId::Monday;
        QTest::newRow("每周 with no weekday")
            << QList<int>{weekly} << QStringList{{}, {}, {}} << true;
        QTest::newRow("weekdays") << QList<int>{weekly, mon + 4, mon, mon + 6}
                                  << QStringList{u"07:00:00"_s, u"07:45:30"_s, u"周一周五周日"_s}
                                  << true;
        QTest::newRow("weekdays, then 每天")
            << QList<int>{weekly, mon + 1, mon + 2, ControlId::EveryDay}
            << QStringList{u"07:00:00"_s, u"07:45:30"_s, u"每天"_s} << false;
        QTest::newRow("one date") << QList<int>{weekly, mon + 3, ControlId::OneDay}
                                  << QStringList{u"2017-05-01 07:00:00"_s, u"2017-05-01 07:45:30"_s,
                                                 u"指定的一天"_s}
                                  << false;
    }
    void playDates()
    {
        QFETCH(QList<int>, clicks);
        QFETCH(QStringList, timeDurationDevice);
        QFETCH(bool, boxesEnabled);
        EditingFixture f;
        CAddTaskDlg dialog(f.editor, f.prompts);
        dialog.show();
        typeInto(control<QLineEdit>(&dialog, ControlId::Name), u"t"_s);
        const QDate day(2017, 5, 1);
        control<QDateTimeEdit>(&dialog, ControlId::Date)->setDateTime({day, QTime(23, 0)});
        control<QDateTimeEdit>(&dialog, ControlId::StartTime)
            ->setDateTime({QDate(2030, 1, 1), QTime(7, 0)});
        control<QDateTimeEdit>(&dialog, ControlId::EndTime)
            ->setDateTime({QDate(2001, 2, 3), QTime(7, 45, 30)});
        for (int id : clicks)
            clickControl(&dialog, id);
        QCOMPARE(weekdaysEnabled(&dialog), boxesEnabled);
        if (!boxesEnabled)
            QCOMPARE(weekdayTicks(&dialog), QList<bool>(7, false));
        clickControl(&dialog, ControlId::Ok);
        const TaskRecord stored = ReadTaskFile(f.dir).value(0);
        QCOMPARE((QStringList{stored.Time, stored.Duration, stored.Device}), timeDurationDevice);
    }

    void playModeAndTypedVolumeStoredAsShown()
    {
        EditingFixture f;
        CAddTaskDlg dialog(f.editor, f.prompts);
        dialog.show();
        typeInto(control<QLineEdit>(&dialog, ControlId::Name), u"v"_s);
        clickControl(&dialog, ControlId::RandomPlay);
        QCOMPARE(control<QLineEdit>(&dialog, ControlId::PlayModeLabel)->text(), u"随机播放"_s);
        clickControl(&dialog, ControlId::LoopPlay);
        QLineEdit* volumeField = control<QComboBox>(&dialog, ControlId::Volume)->lineEdit();
        volumeField->selectAll();
        typeInto(volumeField, u"abc"_s);
        setTimes(&dialog);
        clickControl(&dialog, ControlId::Ok);
        const TaskRecord stored = ReadTaskFile(f.dir).value(0);
        QCOMPARE(stored.Type, u"abc"_s);
        QCOMPARE(stored.Recurrence, u"循环播放"_s);
    }

    void playlistButtons()
    {
        EditingFixture f;
        const QStringList files{u"/media/晨曲 1.mp3"_s, u"/media/b.wav"_s, u"/media/c.MP4"_s};
        f.prompts.mediaFiles = files;
        CAddTaskDlg dialog(f.editor, f.prompts);
        dialog.show();
        auto* list = control<QListWidget>(&dialog, ControlId::Playlist);
        clickControl(&dialog, ControlId::AddMedia);
        QCOMPARE(dialog.playlistEntries(), files);
        clickControl(&dialog, ControlId::AddUrl); // empty address: nothing added
        const QString url = u"http://radio.example/live stream?a=1 b"_s;
        typeInto(control<QLineEdit>(&dialog, ControlId::Url), url);
        clickControl(&dialog, ControlId::AddUrl);
        // The field is emptied, so a second click adds the address only once.
        QCOMPARE(control<QLineEdit>(&dialog, ControlId::Url)->text(), QString());
        clickControl(&dialog, ControlId::AddUrl);
        clickControl(&dialog, ControlId::RemoveEntry); // nothing selected: nothing removed
        QCOMPARE(list->count(), 4);
        list->setCurrentRow(1);
        clickControl(&dialog, ControlId::RemoveEntry);
        f.prompts.mediaFiles.clear(); // a cancelled file dialog adds nothing
        clickControl(&dialog, ControlId::AddMedia);
        const QStringList expected{files.at(0), files.at(2), url};
        QCOMPARE(dialog.playlistEntries(), expected);

        typeInto(control<QLineEdit>(&dialog, ControlId::Name), u"早操"_s);
        setTimes(&dialog);
        clickControl(&dialog, ControlId::Ok);
        QCOMPARE(ReadPlaylist(f.dir, u"早操"_s), expected);
    }

    void removeAllEmptiesPlaylist()
    {
        EditingFixture f;
        f.prompts.mediaFiles = {u"/a.mp3"_s, u"/b.mp3"_s};
        CAddTaskDlg dialog(f.editor, f.prompts);
        dialog.show();
        clickControl(&dialog, ControlId::AddMedia);
        clickControl(&dialog, ControlId::RemoveAll);
        QVERIFY(dialog.playlistEntries().isEmpty());
    }

    void refusedNamesWriteNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        const QString duplicate = u"已有同名的播放任务,请填写其他名称."_s;
        const QString unsafe = u"播放任务名称不能用作文件名"_s;
        QTest::newRow("duplicate") << u"早操"_s << duplicate;
        QTest::newRow("duplicate after trimming") << u"早操 "_s << duplicate;
        QTest::newRow("slash") << u"a/b"_s << unsafe;
        QTest::newRow("dot dot") << u".."_s << unsafe;
        QTest::newRow("colon") << u"8:00"_s << unsafe;
        QTest::newRow("task file stem") << u"SONG"_s << unsafe;
        QTest::newRow("option file stem") << u"复选控制"_s << unsafe;
        QTest::newRow("quoted stem") << u"'date'"_s << unsafe;
        QTest::newRow("too long for a file name") << QString(100, u'早') << unsafe;
        // Legal on Windows (255 UTF-16 units), 274 bytes of file name here.
        QTest::newRow("90 Chinese characters") << QString(90, u'铃')
                                               << u"播放任务名称不能用作文件名。任务名称太长：最多 "
                                                  u"83 个汉字（或 251 个英文字母、数字），"
                                                  u"这个名称有 90 个字，270 个字节。"_s;
    }
    void refusedNamesWriteNothing()
    {
        QFETCH(QString, name);
        QFETCH(QString, message);
        EditingFixture f({Existing});
        const auto before = f.snapshot();
        f.prompts.mediaFiles = {u"/x.mp3"_s};
        CAddTaskDlg dialog(f.editor, f.prompts);
        dialog.show();
        clickControl(&dialog, ControlId::AddMedia);
        typeInto(control<QLineEdit>(&dialog, ControlId::Name), name);
        setTimes(&dialog);
        clickControl(&dialog, ControlId::Ok);
        QVERIFY(dialog.isVisible());
        QCOMPARE(f.prompts.texts(u"warn"_s).size(), 1);
        QVERIFY2(f.prompts.texts(u"warn"_s).at(0).startsWith(message),
                 qPrintable(f.prompts.texts(u"warn"_s).at(0)));
        QCOMPARE(f.snapshot(), before);
        QCOMPARE(control<QLineEdit>(&dialog, ControlId::Name)->text(), name);
        QCOMPARE(dialog.playlistEntries(), QStringList{u"/x.mp3"_s});
        QCOMPARE(f.table.taskCount(), 1);
    }

    void cancelWritesNothing()
    {
        EditingFixture f({Existing});
        const auto before = f.snapshot();
        f.prompts.mediaFiles = {u"/x.mp3"_s};
        CAddTaskDlg dialog(f.editor, f.prompts);
        dialog.show();
        typeInto(control<QLineEdit>(&dialog, ControlId::Name), u"new"_s);
        clickControl(&dialog, ControlId::AddMedia);
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(f.snapshot(), before);
    }

    void failedSaveKeepsDialogAndFiles()
    {
        EditingFixture f;
        QVERIFY(QDir(f.dir).mkdir(u"song.ini"_s)); // the task file cannot be written
        CAddTaskDlg dialog(f.editor, f.prompts);
        dialog.show();
        typeInto(control<QLineEdit>(&dialog, ControlId::Name), u"a"_s);
        setTimes(&dialog);
        clickControl(&dialog, ControlId::Ok);
        QVERIFY(dialog.isVisible());
        QCOMPARE(f.prompts.texts(u"warn"_s).size(), 1);
        QVERIFY(f.prompts.texts(u"warn"_s).at(0).startsWith(u"播放任务未能保存"_s));
        QVERIFY(!QFile::exists(f.path(u"a.ini"_s)));
        QCOMPARE(f.table.taskCount(), 0);
    }

    void failedPlaylistSaveReportedAfterTaskSaved()
    {
        EditingFixture f;
        QVERIFY(QDir(f.dir).mkdir(u"a.ini"_s)); // the playlist file cannot be written
        CAddTaskDlg dialog(f.editor, f.prompts);
        dialog.show();
        typeInto(control<QLineEdit>(&dialog, ControlId::Name), u"a"_s);
        setTimes(&dialog);
        clickControl(&dialog, ControlId::Ok);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(f.prompts.texts(u"warn"_s).size(), 1);
        const QString warning = f.prompts.texts(u"warn"_s).at(0);
        QVERIFY2(
            warning.startsWith(u"播放列表未能保存。\n文件: a.ini\n文件夹: "_s + f.dir + u'\n') &&
                warning.endsWith(u"播放任务已保存，但播放列表没有改动。"_s),
            qPrintable(warning));
        QCOMPARE(ReadTaskFile(f.dir).size(), 1);
    }
};

QTEST_MAIN(TestAddTaskDlg)
#include "tst_addtaskdlg.moc"
