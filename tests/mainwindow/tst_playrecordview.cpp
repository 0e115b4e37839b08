#include "fakeprompts.h"
#include "playlist.h"
#include "playrecord.h"
#include "playrecorddialog.h"
#include "simulatedtime.h"
#include "taskfile.h"
#include "tavoletview.h"
#include "testview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

qint64 at(int h, int m, int s = 0)
{
    // Monday 2027-03-01, local time.
    return QDateTime(QDate(2027, 3, 1), QTime(h, m, s)).toMSecsSinceEpoch();
}

TaskRecord task(const QString& name, const QString& start, const QString& end)
{
    return {name, start, end, u"50000"_s, u"每天"_s, u"顺序播放"_s, {}};
}

} // namespace

// A simulated school morning through the real view: the record holds what played when, and
// the "播放记录" window shows it, newest first, by task and by day.
class TestPlayRecordView final : public QObject
{
    Q_OBJECT
private slots:
    void morningIsRecordedAndShown();
    void oldDayIsReadFromTheRotatedFilesWithTheWholeReason();
};

void TestPlayRecordView::morningIsRecordedAndShown()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(WriteTaskFile(dir.path(), {task(u"早操"_s, u"07:30:00"_s, u"08:00:00"_s),
                                       task(u"升旗"_s, u"08:00:00"_s, u"08:15:00"_s)}));
    // Lines that cannot be played: what is recorded does not wait for real sound.
    QVERIFY(WritePlaylist(dir.path(), u"早操"_s, {dir.filePath(u"missing-march.mp3"_s)}));
    QVERIFY(WritePlaylist(dir.path(), u"升旗"_s, {dir.filePath(u"missing-anthem.mp3"_s)}));
    // An entry of the Sunday before, from another computer sharing the folder.
    PlayRecord(dir.path())
        .add(PlayRecord::TaskStart, u"升旗"_s, {},
             QDateTime(QDate(2027, 2, 28), QTime(8, 0)).toMSecsSinceEpoch());

    SimulatedClock clock(at(7, 29, 50));
    ManualTimerFacility timers(clock);
    FakePrompts prompts;
    auto view = makeTestView(dir.path(), clock, timers, prompts);
    const auto given = [&dir](const QString& task) {
        const QList<PlayRecord::Entry> all = PlayRecord::read(dir.path());
        return std::any_of(all.begin(), all.end(), [&](const PlayRecord::Entry& e) {
            return e.kind == PlayRecord::ItemGivenUp && e.task == task;
        });
    };
    // The player says so in its own time: a line it cannot play is given up and recorded.
    timers.advanceTo(at(7, 30, 1));
    QTRY_VERIFY_WITH_TIMEOUT(given(u"早操"_s), 10000);
    timers.advanceTo(at(8, 0, 1));
    QTRY_VERIFY_WITH_TIMEOUT(given(u"升旗"_s), 10000);
    timers.advanceTo(at(8, 16));

    QStringList seen;
    for (const PlayRecord::Entry& entry : PlayRecord::read(dir.path(), 1000, u"2027-03-01"_s))
        if (entry.kind != PlayRecord::ItemPlayed && entry.kind != PlayRecord::ItemGivenUp)
            seen.prepend(entry.time.mid(11) + u' ' + entry.kind + u' ' + entry.task);
    QCOMPARE(seen, (QStringList{u"07:30:00 开始 早操"_s, u"08:00:00 停止 早操"_s,
                                u"08:00:00 开始 升旗"_s, u"08:15:00 停止 升旗"_s}));
    const QList<PlayRecord::Entry> all = PlayRecord::read(dir.path());
    const auto has = [&all](const QString& kind, const QString& task, const QString& detail) {
        return std::any_of(all.begin(), all.end(), [&](const PlayRecord::Entry& e) {
            return e.kind == kind && e.task == task && e.detail.contains(detail);
        });
    };
    // Given up, never heard: no line says it was played.
    QVERIFY(has(PlayRecord::ItemGivenUp, u"早操"_s, u"missing-march.mp3"_s));
    QVERIFY(!has(PlayRecord::ItemPlayed, u"早操"_s, u"missing-march.mp3"_s));
    QVERIFY(has(PlayRecord::ItemGivenUp, u"升旗"_s, u"missing-anthem.mp3"_s));
    QVERIFY(has(PlayRecord::TaskStart, u"升旗"_s, u"顺序播放 音量 50000"_s));

    PlayRecordDialog dialog(dir.path());
    QTreeWidget* table = dialog.table();
    QCOMPARE(table->topLevelItemCount(), all.size());
    QCOMPARE(table->topLevelItem(0)->text(0), all.first().time);
    QCOMPARE(table->topLevelItem(table->topLevelItemCount() - 1)->text(0),
             u"2027-02-28 08:00:00"_s);
    dialog.taskFilter()->setCurrentText(u"升旗"_s);
    for (int i = 0; i < table->topLevelItemCount(); ++i)
        QCOMPARE(table->topLevelItem(i)->text(2), u"升旗"_s);
    dialog.dayPicker()->setDate(QDate(2027, 2, 28));
    dialog.dayFilterBox()->setChecked(true);
    QCOMPARE(table->topLevelItemCount(), 1);
    dialog.dayPicker()->setDate(QDate(2027, 3, 1));
    dialog.taskFilter()->setCurrentIndex(0);
    QCOMPARE(table->topLevelItemCount(), static_cast<int>(all.size()) - 1);
}

// A term of bells: the newest file alone holds more than the 1,000 entries the list shows;
// a day of the autumn before lies in a rotated file, with a reason too long for its column.
void TestPlayRecordView::oldDayIsReadFromTheRotatedFilesWithTheWholeReason()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString reason = u"D:/广播/升旗/国歌.mp3 (打不开（文件损坏、不是媒体文件，或网络地址无"
                           u"法连接），已跳过这一行，继续播放下一行)"_s;
    const auto write = [&dir](const QString& name, const QList<PlayRecord::Entry>& entries) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        for (const PlayRecord::Entry& e : entries)
            file.write((PlayRecord::lineOf(e) + u'\n').toUtf8());
    };
    write(PlayRecord::fileName() + u".1"_s,
          {{u"2026-09-01 08:00:00"_s, PlayRecord::TaskStart, u"升旗"_s, {}, u"教务处"_s},
           {u"2026-09-01 08:00:01"_s, PlayRecord::ItemGivenUp, u"升旗"_s, reason, u"教务处"_s}});
    QList<PlayRecord::Entry> newer;
    for (int i = 0; i < 1200; ++i)
        newer.append({QDateTime(QDate(2027, 3, 1), QTime(6, 0))
                          .addSecs(i)
                          .toString(u"yyyy-MM-dd HH:mm:ss"_s),
                      PlayRecord::ItemPlayed, u"铃声"_s, u"bell.wav"_s, u"教务处"_s});
    write(PlayRecord::fileName(), newer);

    PlayRecordDialog dialog(dir.path());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTreeWidget* table = dialog.table();
    QCOMPARE(table->topLevelItemCount(), PlayRecordDialog::kShown);
    dialog.dayFilterBox()->setChecked(true);
    dialog.dayPicker()->setDate(QDate(2026, 9, 1));
    QCOMPARE(table->topLevelItemCount(), 2);
    QTreeWidgetItem* givenUp = table->topLevelItem(0);
    QCOMPARE(givenUp->text(1), PlayRecord::ItemGivenUp);
    // The column cuts the reason at the default size; the line below the table shows it all.
    const QRect cell = table->visualItemRect(givenUp);
    QVERIFY(table->fontMetrics().horizontalAdvance(reason) > table->columnWidth(3));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                      QPoint(table->header()->sectionPosition(3) + 5, cell.center().y()));
    QCOMPARE(table->currentItem(), givenUp);
    QCOMPARE(dialog.detailLine()->text(), reason);
    dialog.grab().save(QStringLiteral(TAVOLET_TEST_BINARY_DIR "/play-record-old-day.png"));
    QVERIFY(dialog.detailLine()->isVisible());
    QTRY_VERIFY(dialog.detailLine()->heightForWidth(dialog.detailLine()->width()) <=
                dialog.detailLine()->height());
    dialog.dayPicker()->setDate(QDate(2027, 3, 1));
    QCOMPARE(table->topLevelItemCount(), PlayRecordDialog::kShown);
    QVERIFY(dialog.detailLine()->text().isEmpty());
}

QTEST_MAIN(TestPlayRecordView)
#include "tst_playrecordview.moc"
