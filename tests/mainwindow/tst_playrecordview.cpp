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
    timers.advanceTo(at(8, 0, 1));
    // The player says so in its own time: a line it cannot play is given up and recorded.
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
    QVERIFY(has(PlayRecord::ItemPlayed, u"早操"_s, u"missing-march.mp3"_s));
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

QTEST_MAIN(TestPlayRecordView)
#include "tst_playrecordview.moc"
