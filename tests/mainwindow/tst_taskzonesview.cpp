#include "commandids.h"
#include "controlid.h"
#include "headerctrlcl.h"
#include "listctrlcl.h"
#include "mainframe.h"
#include "taskfile.h"
#include "tasklistpanel.h"
#include "tavoletview.h"
#include "testview.h"
#include "zonechoice.h"
#include "zonedialog.h"
#include "zones.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTimer>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

TaskRecord task(const QString& name, const QString& time)
{
    return TaskRecord{name, time, u"08:10:00"_s, u"60000"_s, u"每天"_s, u"顺序播放"_s, {}};
}

// Where a picture of what a test checks goes: TAVOLET_SHOTS when given (the screenshots of
// the package), else the test's build folder.
QString shotPath(const QString& name)
{
    const QString shots = qEnvironmentVariable("TAVOLET_SHOTS");
    return (shots.isEmpty() ? QStringLiteral(TAVOLET_TEST_BINARY_DIR) : shots) + u'/' + name;
}

int cli(const QStringList& args)
{
    QProcess process;
    process.start(QStringLiteral(TAVOLET_CLI), args);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
        return -1;
    return process.exitCode();
}

void typeText(QWidget* widget, const QString& text)
{
    widget->setFocus();
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(widget, &event);
}

} // namespace

// 播放分区 and the 分区 column through the real main window on a private X server: zones
// chosen in the add and modify dialogs by clicking their menu, stored in "zone-tasks.conf",
// shown in the list, and the list following tavolet-cli.
class TestTaskZonesView final : public QObject, private ViewTestRig
{
    Q_OBJECT
private slots:
    void init() { resetViewRig(); }
    void cleanup() { m_frame.reset(); }
    void zonesChosenInTheDialogsAndShownInTheList();
    void withoutZonesTheFieldAndTheColumnStayAway();
    void theZoneDialogKeepsWhatAnotherProgramSet();

private:
    // Opens the dialog's 播放分区 menu with a click, clicks each item in it, leaves a picture
    // of the dialog with the menu open when `shot` is given, and closes the menu with Esc.
    static void clickZones(QWidget* dialog, const QStringList& items, const QString& shot = {});
    CListCtrlCl* list() const { return m_frame->view()->taskList()->list(); }
    QString zoneText(int row) const
    {
        return list()->items()->itemText(row, TaskListPanel::kZoneColumn);
    }
    // Runs `act` on the task dialog the click on the form's button `id` opens.
    void withDialog(int id, const std::function<void(QWidget*)>& act);
    void clickRow(int row);

    std::unique_ptr<CMainFrame> m_frame;
};

void TestTaskZonesView::clickZones(QWidget* dialog, const QStringList& items, const QString& shot)
{
    auto* choice = ControlId::find<ZoneChoice>(dialog, ControlId::Zones);
    QVERIFY(choice && choice->isVisible() && choice->isEnabled());
    bool done = false;
    QTimer::singleShot(0, choice, [&] {
        const auto close = qScopeGuard([&] {
            if (QWidget* popup = QApplication::activePopupWidget())
                QTest::keyClick(popup, Qt::Key_Escape);
        });
        QMenu* menu = nullptr;
        QVERIFY(QTest::qWaitFor(
            [&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())); },
            5000));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        QCOMPARE(menu, choice->choices());
        for (const QString& item : items) {
            QAction* action = choice->choiceAction(item);
            QVERIFY2(action, qPrintable(item));
            const QPoint at = menu->actionGeometry(action).center();
            QTest::mouseMove(menu, at);
            QTest::mouseClick(menu, Qt::LeftButton, {}, at);
            // The menu stays open for the next tick.
            QVERIFY2(menu->isVisible(), qPrintable(item));
        }
        if (!shot.isEmpty()) {
            QTest::qWait(100);
            // The dialog with its menu open where the screen shows it, on a plain ground.
            const QRect inside(dialog->mapToGlobal(QPoint(0, 0)), dialog->size());
            const QRect area = inside.united(menu->geometry());
            QPixmap picture(area.size());
            picture.fill(QColor(236, 236, 236));
            QPainter painter(&picture);
            painter.drawPixmap(inside.topLeft() - area.topLeft(), dialog->grab());
            painter.drawPixmap(menu->geometry().topLeft() - area.topLeft(), menu->grab());
            painter.end();
            QVERIFY(picture.save(shotPath(shot)));
        }
        done = true;
    });
    QTest::mouseClick(choice, Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return done && !QApplication::activePopupWidget(); }, 5000));
}

void TestTaskZonesView::withDialog(int id, const std::function<void(QWidget*)>& act)
{
    bool seen = false;
    QTimer::singleShot(0, this, [&] {
        QWidget* dialog = nullptr;
        QVERIFY(
            QTest::qWaitFor([&] { return (dialog = QApplication::activeModalWidget()); }, 5000));
        const auto closer = qScopeGuard([dialog] {
            if (dialog->isVisible())
                QMetaObject::invokeMethod(dialog, "reject");
        });
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        act(dialog);
        seen = true;
    });
    QTest::mouseClick(m_frame->view()->taskList()->button(id), Qt::LeftButton);
    QVERIFY(seen);
}

void TestTaskZonesView::clickRow(int row)
{
    const QRect cell = list()->visualRect(list()->model()->index(row, 0));
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, cell.center());
}

void TestTaskZonesView::zonesChosenInTheDialogsAndShownInTheList()
{
    const QString dir = m_dir->path();
    TaskRecord sportsDay = task(u"运动会开幕"_s, u"2026-12-25 08:30:00"_s);
    sportsDay.Duration = u"2026-12-25 09:00:00"_s;
    sportsDay.Device = u"周一周二周三周四周五"_s;
    // Enough tasks for the list's scroll bar, which takes from the columns' width.
    QList<TaskRecord> tasks{task(u"早操"_s, u"07:30:00"_s), task(u"升旗"_s, u"07:50:00"_s),
                            sportsDay};
    for (const QString& name :
         {u"第一节上课"_s, u"第一节下课"_s, u"眼保健操"_s, u"午间音乐"_s, u"放学"_s, u"晚自习"_s})
        tasks.append(task(name, u"1%1:00:00"_s.arg(tasks.size())));
    QVERIFY(WriteTaskFile(dir, tasks));
    ZoneSet school;
    QString reason;
    QVERIFY(school.setZone(u"教学楼"_s, {u"r31"_s, u"r32"_s}, false, &reason));
    QVERIFY(school.setZone(u"宿舍楼"_s, {u"d1"_s}, false, &reason));
    QVERIFY(school.setZone(u"操场"_s, {u"field"_s}, false, &reason));
    QVERIFY(school.setZone(u"办公室"_s, {}, true, &reason));
    QVERIFY(school.assign(u"早操"_s, {u"操场"_s}, &reason));
    QVERIFY(school.assign(u"眼保健操"_s, {u"教学楼"_s}, &reason));
    QVERIFY(school.write(dir));
    m_frame = std::make_unique<CMainFrame>();
    m_frame->setView(makeView().release());
    m_frame->view()->session().followFolder({});
    m_frame->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_frame.get()));
    QVERIFY(!list()->isColumnHidden(TaskListPanel::kZoneColumn));
    QCOMPARE(list()->model()->headerData(TaskListPanel::kZoneColumn, Qt::Horizontal).toString(),
             u"分区"_s);
    QCOMPARE(zoneText(0), u"操场"_s);
    QCOMPARE(zoneText(1), u"全校"_s);

    // 新增: two zones ticked in the menu, which stays open for the second.
    withDialog(CommandId::AddTask, [&](QWidget* dialog) {
        auto* choice = ControlId::find<ZoneChoice>(dialog, ControlId::Zones);
        QCOMPARE(choice->text(), u"全校"_s);
        typeText(ControlId::find<QLineEdit>(dialog, ControlId::Name), u"课间操"_s);
        ControlId::find<QDateTimeEdit>(dialog, ControlId::StartTime)->setTime(QTime(9, 40));
        ControlId::find<QDateTimeEdit>(dialog, ControlId::EndTime)->setTime(QTime(9, 50));
        clickZones(dialog, {u"操场"_s, u"教学楼"_s}, u"dialog-add-task-zones.png"_s);
        QCOMPARE(choice->text(), u"教学楼、操场"_s);
        QTest::mouseClick(ControlId::find<QPushButton>(dialog, ControlId::Ok), Qt::LeftButton);
    });
    QCOMPARE(ZoneSet::read(dir).namedZones(u"课间操"_s), (QStringList{u"教学楼"_s, u"操场"_s}));
    const int added = int(tasks.size());
    QCOMPARE(list()->items()->itemText(added, 0), u"课间操"_s);
    QCOMPARE(zoneText(added), u"教学楼、操场"_s);

    // 修改: the dialog shows the task's zones; 教学楼 off, 宿舍楼 on.
    clickRow(added);
    withDialog(CommandId::ModifyTask, [&](QWidget* dialog) {
        auto* choice = ControlId::find<ZoneChoice>(dialog, ControlId::Zones);
        QCOMPARE(choice->text(), u"教学楼、操场"_s);
        QVERIFY(choice->choiceAction(u"操场"_s)->isChecked());
        QVERIFY(!choice->choiceAction(u"全校"_s)->isChecked());
        clickZones(dialog, {u"教学楼"_s, u"宿舍楼"_s});
        QCOMPARE(choice->text(), u"宿舍楼、操场"_s);
        QVERIFY(dialog->grab().save(shotPath(u"dialog-modify-task-zones.png"_s)));
        QTest::mouseClick(ControlId::find<QPushButton>(dialog, ControlId::Ok), Qt::LeftButton);
    });
    QCOMPARE(ZoneSet::read(dir).namedZones(u"课间操"_s), (QStringList{u"宿舍楼"_s, u"操场"_s}));
    QCOMPARE(zoneText(added), u"宿舍楼、操场"_s);

    // 全校 clears the task's line.
    clickRow(added);
    withDialog(CommandId::ModifyTask, [&](QWidget* dialog) {
        clickZones(dialog, {u"全校"_s});
        QCOMPARE(ControlId::find<ZoneChoice>(dialog, ControlId::Zones)->text(), u"全校"_s);
        QTest::mouseClick(ControlId::find<QPushButton>(dialog, ControlId::Ok), Qt::LeftButton);
    });
    QVERIFY(!ZoneSet::read(dir).assignments().contains(u"课间操"_s));
    QCOMPARE(zoneText(added), u"全校"_s);

    // Another program: the list follows within 2 s, the rows and the selection staying.
    QCOMPARE(cli({u"zones"_s, u"assign"_s, u"升旗"_s, u"宿舍楼"_s, u"办公室"_s, u"--data"_s, dir}),
             0);
    QTRY_COMPARE_WITH_TIMEOUT(zoneText(1), u"宿舍楼、办公室"_s, 2000);
    QTest::mouseMove(m_frame.get(), QPoint(m_frame->width() - 20, m_frame->height() - 20));
    QVERIFY(m_frame->grab().save(shotPath(u"main-window-zones.png"_s)));
    QCOMPARE(cli({u"zones"_s, u"remove"_s, u"宿舍楼"_s, u"--data"_s, dir}), 0);
    QTRY_COMPARE_WITH_TIMEOUT(zoneText(1), u"办公室"_s, 2000);
    QCOMPARE(cli({u"zones"_s, u"remove"_s, u"办公室"_s, u"--data"_s, dir}), 0);
    // All its zones gone: it plays nowhere, and the list and the dialog say so.
    QTRY_COMPARE_WITH_TIMEOUT(zoneText(1), u"（无）"_s, 2000);
    QCOMPARE(zoneText(0), u"操场"_s);
    // At the default size every column's title and longest text stay whole.
    QVERIFY(list()->verticalScrollBar()->isVisible());
    QVERIFY(!list()->horizontalScrollBar()->isVisible());
    for (int column = 0; column <= TaskListPanel::kZoneColumn; ++column) {
        const QString title = list()->model()->headerData(column, Qt::Horizontal).toString();
        // The title is drawn 3 pixels in from the left edge.
        int needed = QFontMetrics(list()->headerCtrl()->titleFont()).horizontalAdvance(title) + 3;
        for (int row = 0; row < list()->items()->itemCount(); ++row)
            needed = std::max(needed,
                              QFontMetrics(list()->cellFont())
                                      .horizontalAdvance(list()->items()->itemText(row, column)) +
                                  4); // 2 pixels either side
        QVERIFY2(
            list()->columnWidth(column) >= needed,
            qPrintable(u"%1: %2 < %3"_s.arg(title).arg(list()->columnWidth(column)).arg(needed)));
    }
    clickRow(1);
    withDialog(CommandId::ModifyTask, [&](QWidget* dialog) {
        auto* choice = ControlId::find<ZoneChoice>(dialog, ControlId::Zones);
        QCOMPARE(choice->text(), u"（无：分区已删除）"_s);
        QVERIFY(!choice->choiceAction(u"全校"_s)->isChecked());
        // Confirmed untouched: the line stays as another program left it.
        QTest::mouseClick(ControlId::find<QPushButton>(dialog, ControlId::Ok), Qt::LeftButton);
    });
    QCOMPARE(ZoneSet::read(dir).namedZones(u"升旗"_s), (QStringList{u"宿舍楼"_s, u"办公室"_s}));
    QVERIFY(m_prompts.informed.isEmpty());
    m_frame.reset();
}

void TestTaskZonesView::withoutZonesTheFieldAndTheColumnStayAway()
{
    QVERIFY(WriteTaskFile(m_dir->path(), {task(u"早操"_s, u"07:30:00"_s)}));
    m_frame = std::make_unique<CMainFrame>();
    m_frame->setView(makeView().release());
    m_frame->view()->session().followFolder({});
    m_frame->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_frame.get()));
    QVERIFY(list()->isColumnHidden(TaskListPanel::kZoneColumn));
    withDialog(CommandId::AddTask, [&](QWidget* dialog) {
        QVERIFY(!ControlId::find<ZoneChoice>(dialog, ControlId::Zones)->isVisible());
    });
    // The first zone defined, by another program: the column comes.
    QCOMPARE(cli({u"zones"_s, u"set"_s, u"操场"_s, u"field"_s, u"--data"_s, m_dir->path()}), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!list()->isColumnHidden(TaskListPanel::kZoneColumn), 2000);
    QCOMPARE(zoneText(0), u"全校"_s);
    QVERIFY(!list()->horizontalScrollBar()->isVisible());
    // Nothing was written for a task that plays everywhere.
    QVERIFY(ZoneSet::read(m_dir->path()).assignments().isEmpty());
    m_frame.reset();
}

// 分区设置… writes the zones as the dialog left them and which task plays where as the file
// holds it when 确定 is pressed, a zone renamed in the dialog followed; zones another
// program changed while it was open are not written over.
void TestTaskZonesView::theZoneDialogKeepsWhatAnotherProgramSet()
{
    const QString dir = m_dir->path();
    QVERIFY(WriteTaskFile(dir, {task(u"早操"_s, u"07:30:00"_s), task(u"升旗"_s, u"07:50:00"_s)}));
    ZoneSet school;
    QString reason;
    QVERIFY(school.setZone(u"教学楼"_s, {u"r31"_s}, false, &reason));
    QVERIFY(school.setZone(u"操场"_s, {u"field"_s}, false, &reason));
    QVERIFY(school.write(dir));
    m_frame = std::make_unique<CMainFrame>();
    m_frame->setView(makeView().release());
    m_frame->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_frame.get()));
    const auto inTheDialog = [this](const std::function<void(ZoneDialog*)>& act) {
        bool seen = false;
        QTimer::singleShot(0, this, [&] {
            ZoneDialog* dialog = nullptr;
            QVERIFY(QTest::qWaitFor(
                [&] {
                    return (dialog = qobject_cast<ZoneDialog*>(QApplication::activeModalWidget()));
                },
                5000));
            const auto closer = qScopeGuard([dialog] {
                if (dialog->isVisible())
                    dialog->reject();
            });
            act(dialog);
            QTest::mouseClick(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok),
                              Qt::LeftButton);
            seen = true;
        });
        m_frame->commandAction(CommandId::Zones)->trigger();
        QVERIFY(seen);
    };

    inTheDialog([&](ZoneDialog* dialog) {
        QCOMPARE(cli({u"zones"_s, u"assign"_s, u"早操"_s, u"操场"_s, u"--data"_s, dir}), 0);
        dialog->zoneList()->setCurrentRow(1);
        QVERIFY(dialog->renameZone(u"运动场"_s));
    });
    ZoneSet stored = ZoneSet::read(dir);
    QCOMPARE(stored.zones().at(1).name, u"运动场"_s);
    QCOMPARE(stored.namedZones(u"早操"_s), QStringList{u"运动场"_s});
    QTRY_COMPARE_WITH_TIMEOUT(zoneText(0), u"运动场"_s, 2000);
    QVERIFY(m_prompts.informed.isEmpty());

    inTheDialog([&](ZoneDialog* dialog) {
        QCOMPARE(cli({u"zones"_s, u"volume"_s, u"教学楼"_s, u"50"_s, u"--data"_s, dir}), 0);
        QVERIFY(dialog->addZone(u"礼堂"_s));
    });
    stored = ZoneSet::read(dir);
    QCOMPARE(stored.zones().size(), 2);
    QCOMPARE(stored.zones().at(0).volume, 50);
    QCOMPARE(m_prompts.informed.size(), 1);
    QVERIFY2(m_prompts.informed.at(0).contains(u"没有保存"_s),
             qPrintable(m_prompts.informed.at(0)));
}

QTEST_MAIN(TestTaskZonesView)
#include "tst_taskzonesview.moc"
