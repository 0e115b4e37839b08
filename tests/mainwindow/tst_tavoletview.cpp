#include "commandids.h"
#include "dialogunits.h"
#include "fakeprompts.h"
#include "groupcheckbox.h"
#include "headerctrlcl.h"
#include "holidaypanel.h"
#include "holidays.h"
#include "linkstatic.h"
#include "listctrlcl.h"
#include "mainframe.h"
#include "options.h"
#include "playbackpanel.h"
#include "playlist.h"
#include "productinfo.h"
#include "schedulertimers.h"
#include "shellcommands.h"
#include "shutdowntime.h"
#include "simulatedtime.h"
#include "statuspane.h"
#include "systempanel.h"
#include "taskedit.h"
#include "taskfile.h"
#include "tasklistpanel.h"
#include "tavoletview.h"
#include "testview.h"
#include "truecolortoolbar.h"
#include "viewtooltips.h"
#include "workdays.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSlider>
#include <QStatusBar>
#include <QStyleOptionButton>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

TaskRecord task(const QString& name, const QString& time, const QString& device)
{
    return TaskRecord{name, time, u"23:00:00"_s, u"60000"_s, device, u"顺序播放"_s, QString()};
}

} // namespace

class TestTavoletView final : public QObject, private ViewTestRig
{
    Q_OBJECT
private slots:
    void init();
    void initialUpdateRestoresEveryState();
    void withoutFilesEverythingStartsOff();
    void optionClicksWriteTheFile();
    void holidayAddAsksAndDeleteDoesNot();
    void headerClicksSortAndTheStateSurvivesFills();
    void exitQuestionNoKeepsRunning();
    void menusToolbarAndTrayCarryTheirIdsAndTexts();
    void playModeCaptionsFitBesideThePlaylist();
    void nextActionInTheStatusBarAndTray();
    void outsideChangesReachTheListsAndTheScheduler();
    void holidayEditKeepsWhatAnotherProgramWrote();
    void startUpNamesTasksWhosePlaylistsCannotBeStored();
    void noMixerSaysSoAndTasksPlay();
    void helpWithoutABrowserNamesTheFile();
    void tabLeavesTheListForTheAddButton();
    void theNextBellIsReadWholeAtTheDefaultWidth();
};

void TestTavoletView::init()
{
    resetViewRig();
}

void TestTavoletView::initialUpdateRestoresEveryState()
{
    const QString dir = m_dir->path();
    QVERIFY(WriteTaskFile(dir, {task(u"早操"_s, u"08:00:00"_s, u"每天"_s),
                                task(u"班会"_s, u"2026-12-31 09:00:00"_s, u"指定的一天"_s)}));
    HolidayTable table;
    QVERIFY(WriteHolidayFile(dir, {u"2027-01-01"_s, u"2026-10-01"_s}, table));
    QVERIFY(WriteShutdownTime(dir, u"22:30:00"_s));
    for (const QString& key :
         {u"周日"_s, u"是否循环"_s, u"是否执行关机时间"_s, u"是否播放时全屏"_s})
        QVERIFY(WriteOption(dir, key, true));

    auto view = makeView();
    QVERIFY(view->holidays()->restDayBox(0)->isChecked());
    QVERIFY(!view->holidays()->restDayBox(1)->isChecked());
    // The rest days are greyed out until 1121 is checked.
    QVERIFY(!view->holidays()->restDayBox(0)->isEnabled());
    QVERIFY(view->system()->shutdownBox()->isChecked());
    QVERIFY(view->hiddenControls().fullScreenBox->isChecked());
    QVERIFY(view->hiddenControls().fullScreenBox->isHidden());
    // "是否循环" is written but never applied.
    QVERIFY(view->playback()->radio(PlayModeRadio::Sequential)->isChecked());
    QVERIFY(!view->playback()->radio(PlayModeRadio::Loop)->isChecked());

    QListWidget* dates = view->holidays()->dateList();
    QCOMPARE(dates->count(), 2);
    QCOMPARE(dates->item(0)->text(), u"2026-10-01"_s);
    QCOMPARE(view->holidayTable().at(0), u"2027-01-01"_s);

    QCOMPARE(view->system()->shutdownTime(), u"22:30:00"_s);
    QCOMPARE(view->system()->shutdownPicker()->time(), QTime(22, 30));
    // No sound server in this test: the mixer cannot be read (see noMixerSaysSoAndTasksPlay).
    QCOMPARE(view->system()->volumeLabel()->text(), u"—"_s);
    QCOMPARE(view->system()->volumeSlider()->maximum(), 65535);

    QCOMPARE(view->taskList()->rowCount(), 2);
    QCOMPARE(view->taskList()->rowRecord(1).Time, u"2026-12-31 09:00:00"_s);
    QCOMPARE(view->taskList()->rowFilePosition(1), 1);
    QCOMPARE(view->taskTable().at(0).Name, u"早操"_s);
    QCOMPARE(view->toolTips()->tipText(view->findChild<QWidget*>(u"idc1017"_s)),
             u" 列出本周的定时播放任务"_s);
    // The download link is underlined at all times, hovered or not.
    const CLinkStatic* link = view->system()->downloadLink();
    QCOMPARE(link->underline(), int(CLinkStatic::UnderlineAlways));
    QCOMPARE(link->url(), ProductInfo::downloadUrl());
    // The second-aligned driver hands every second to the timetable.
    QVERIFY(m_timers->isArmed(SchedulerTimers::kSecondDriverId));

    // Today lists the every-day task only; the one-date task is a week ahead.
    view->onCommand(1016);
    QCOMPARE(view->taskList()->rowCount(), 1);
    view->onCommand(1017);
    QCOMPARE(view->taskList()->rowCount(), 2);
}

void TestTavoletView::withoutFilesEverythingStartsOff()
{
    auto view = makeView();
    for (int day = 0; day < 7; ++day)
        QVERIFY(!view->holidays()->restDayBox(day)->isChecked());
    QVERIFY(!view->system()->shutdownBox()->isChecked());
    QVERIFY(!view->hiddenControls().presetVolumeBox->isChecked());
    QVERIFY(view->playback()->radio(PlayModeRadio::Sequential)->isChecked());
    QCOMPARE(view->taskList()->rowCount(), 0);
    QCOMPARE(view->holidays()->dateList()->count(), 0);
    QVERIFY(!QFile::exists(m_dir->filePath(u"复选控制.ini"_s)));
}

void TestTavoletView::optionClicksWriteTheFile()
{
    auto view = makeView();
    view->holidays()->groupCheck()->click();
    QVERIFY(view->holidays()->restDayBox(0)->isEnabled());
    view->holidays()->restDayBox(0)->click();
    QVERIFY(ReadOption(m_dir->path(), u"周日"_s));
    view->playback()->radio(PlayModeRadio::Loop)->click();
    QVERIFY(ReadOption(m_dir->path(), u"是否循环"_s));
    view->system()->shutdownBox()->click();
    view->system()->shutdownBox()->click();
    QVERIFY(QFile::exists(m_dir->filePath(u"复选控制.ini"_s)));
    QVERIFY(!ReadOption(m_dir->path(), u"是否执行关机时间"_s));

    // Button 1075 stores the picker's time and says so.
    view->system()->shutdownPicker()->setTime(QTime(7, 0));
    view->system()->shutdownButton()->click();
    QCOMPARE(ReadShutdownTime(m_dir->path()), u"07:00:00"_s);
    QCOMPARE(m_prompts.informed, QStringList{u"关机时间已设置."_s});
}

void TestTavoletView::holidayAddAsksAndDeleteDoesNot()
{
    auto view = makeView();
    HolidayPanel* holidays = view->holidays();
    QVERIFY(!holidays->addButton()->isEnabled());
    holidays->groupCheck()->click();
    QVERIFY(holidays->addButton()->isEnabled());
    holidays->picker()->setDate(QDate(2027, 5, 1));
    m_prompts.answer = false;
    holidays->addButton()->click();
    QCOMPARE(m_prompts.asked,
             QStringList{u"添加不需要定时播放的日期|确实要添加2027-05-01这个日期吗?"_s});
    QCOMPARE(holidays->dateList()->count(), 0);
    QVERIFY(!QFile::exists(m_dir->filePath(u"date.ini"_s)));

    m_prompts.answer = true;
    holidays->addButton()->click();
    holidays->picker()->setDate(QDate(2027, 1, 1));
    holidays->addButton()->click();
    QCOMPARE(holidays->dateList()->item(0)->text(), u"2027-01-01"_s);
    HolidayTable reread;
    QCOMPARE(LoadHolidays(m_dir->path(), reread), (QStringList{u"2027-01-01"_s, u"2027-05-01"_s}));
    QCOMPARE(view->holidayTable().at(1), u"2027-05-01"_s);

    holidays->dateList()->setCurrentRow(0);
    holidays->deleteButton()->click();
    QCOMPARE(LoadHolidays(m_dir->path(), reread), QStringList{u"2027-05-01"_s});
    QCOMPARE(view->holidayTable().at(0), u"2027-05-01"_s);
    QCOMPARE(m_prompts.asked.size(), 3);
}

void TestTavoletView::headerClicksSortAndTheStateSurvivesFills()
{
    QVERIFY(WriteTaskFile(m_dir->path(), {task(u"早操"_s, u"08:00:00"_s, u"每天"_s),
                                          task(u"Bell"_s, u"17:30:00"_s, u"周二"_s),
                                          task(u"啊"_s, u"12:00:00"_s, u"每天"_s)}));
    auto view = makeView();
    TaskListPanel* list = view->taskList();
    auto names = [list] {
        QStringList out;
        for (int row = 0; row < list->rowCount(); ++row)
            out.append(list->rowRecord(row).Name);
        return out;
    };
    emit list->list()->headerCtrl()->sectionClicked(0);
    QCOMPARE(names(), (QStringList{u"Bell"_s, u"啊"_s, u"早操"_s}));
    QCOMPARE(list->rowFilePosition(0), 1);
    emit list->list()->headerCtrl()->sectionClicked(0);
    QCOMPARE(names(), (QStringList{u"早操"_s, u"啊"_s, u"Bell"_s}));
    // A fill shows file order; the next click on the same column reverses the last direction.
    view->onCommand(1002);
    QCOMPARE(names(), (QStringList{u"早操"_s, u"Bell"_s, u"啊"_s}));
    emit list->list()->headerCtrl()->sectionClicked(0);
    QCOMPARE(names(), (QStringList{u"Bell"_s, u"啊"_s, u"早操"_s}));
    emit list->list()->headerCtrl()->sectionClicked(1);
    QCOMPARE(names(), (QStringList{u"早操"_s, u"啊"_s, u"Bell"_s}));
    QVERIFY(list->sortAscending());
}

void TestTavoletView::exitQuestionNoKeepsRunning()
{
    CMainFrame frame;
    frame.setView(makeView().release());
    int exits = 0;
    frame.setProcessExit([&exits](int) { ++exits; });
    QString text;
    QTimer::singleShot(0, &frame, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        text = box->windowTitle() + u'|' + box->text();
        QCOMPARE(box->defaultButton(), box->button(QMessageBox::No));
        box->button(QMessageBox::No)->click();
    });
    QVERIFY(!frame.close());
    QCOMPARE(text, u"提示|确定要退出吗？"_s);
    QCOMPARE(exits, 0);
    QVERIFY(frame.minimumSize() == QSize(840, 680));
    QCOMPARE(frame.statusPane(0)->text(), u"就绪"_s);
    QVERIFY(!frame.commandAction(1023));
}

void TestTavoletView::menusToolbarAndTrayCarryTheirIdsAndTexts()
{
    CMainFrame frame;
    frame.setView(makeView().release());
    // "id text" per item, "-" per separator.
    auto itemsOf = [](const QList<QAction*>& actions) {
        QStringList out;
        for (const QAction* action : actions)
            out.append(action->isSeparator()
                           ? u"-"_s
                           : u"%1 %2"_s.arg(action->data().toInt()).arg(action->text()));
        return out.join(u'|');
    };
    QStringList menus;
    for (const QAction* popup : frame.menuBar()->actions())
        menus.append(popup->text() + u": "_s + itemsOf(popup->menu()->actions()));
    QCOMPARE(
        menus.value(0),
        u"操作: 1019 新增播放任务|1021 修改..|32787 删除..|-|1016 本日播放任务|"
        u"1017 本周..|1018 本月..|1002 全部..|-|32809 声音输出…|32813 分区设置…|32810 网页管理…|-|"
        u"32811 广播…|32812 紧急广播|-|1068 发邮件|1020 主页|-|"
        u"32807 开机自动运行|-|57665 退出(&X)"_s);
    QVERIFY(menus.value(1).endsWith(u": 32808 播放记录|-|59392 工具栏(&T)|59393 状态栏(&S)"_s));
    QVERIFY(
        menus.value(2).startsWith(u"备份  : 32804 备份定时播放任务|-|32805 导入定时播放任务"_s));
    QCOMPARE(menus.value(3), u"帮助(&H): 57664 关于(&A)...|-|1063 软件使用说明"_s);
    QCOMPARE(itemsOf(frame.trayMenu()->actions()), u"32800 打开|-|32801 隐藏|-|57665 退出"_s);
    QCOMPARE(frame.commandAction(1017)->statusTip(), u"显示包括本日在内的后7天的定时播放任务"_s);

    QStringList buttons;
    for (const QAction* action : frame.toolBar()->actions())
        buttons.append(u"%1 %2%3"_s.arg(action->property("tavoletCommandId").toInt())
                           .arg(action->toolTip(), action->isEnabled() ? u""_s : u" off"_s));
    QCOMPARE(buttons.join(u'|'),
             u"1019 新增|1021 修改|1022 删除|1016 今日|1017 一周|1018 一月|"
             u"1002 所有|1068 发邮件|1020 主页|1063 帮助|57665 退出|1023  off"_s);
    QCOMPARE(frame.toolBar()->commandAction(1018)->statusTip(),
             u"显示包括本日在内的后31天的定时播放任务"_s);
}

void TestTavoletView::playModeCaptionsFitBesideThePlaylist()
{
    auto view = makeView();
    const QWidget* playlist = view->findChild<QWidget*>(u"idc1037"_s);
    QVERIFY(playlist);
    const DialogUnits units(DialogUnits::dialogFont());
    for (PlayModeRadio mode :
         {PlayModeRadio::Sequential, PlayModeRadio::Loop, PlayModeRadio::Random}) {
        const QRadioButton* radio = view->playback()->radio(mode);
        // The whole caption is drawn inside the radio's own place, left of the playlist box.
        QCOMPARE(radio->x(), units.x(351));
        QStyleOptionButton option;
        option.initFrom(radio);
        option.text = radio->text();
        const QRect caption =
            radio->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, radio);
        QVERIFY2(caption.width() >= radio->fontMetrics().horizontalAdvance(radio->text()),
                 qPrintable(radio->text()));
        QVERIFY2(radio->geometry().right() < playlist->geometry().left(),
                 qPrintable(radio->text()));
    }
}

// Pane 0 and the tray's tip say what the timetable does next, from the first second on, and
// follow an edit of the task table at once.
void TestTavoletView::nextActionInTheStatusBarAndTray()
{
    QVERIFY(WriteTaskFile(
        m_dir->path(),
        {TaskRecord{
            u"午铃"_s, u"10:30:00"_s, u"10:30:10"_s, u"30000"_s, u"每天"_s, u"顺序播放"_s, {}}}));
    CMainFrame frame;
    CTavoletView* view = makeView().release();
    frame.setView(view);
    m_timers->advanceBy(1500);
    QCOMPARE(frame.statusPane(0)->text(), u"下一个：10:30:00 午铃（30 分钟后）"_s);
    QCOMPARE(frame.trayIcon()->toolTip(),
             u"Mirelu多媒体定时播放系统 \n下一个：10:30:00 午铃（30 分钟后）"_s);
    m_timers->advanceTo(QDateTime(QDate(2026, 12, 24), QTime(10, 30, 5, 100)).toMSecsSinceEpoch());
    QCOMPARE(frame.statusPane(0)->text(), u"下一个：10:30:10 午铃结束（5 秒后）"_s);
}

void TestTavoletView::outsideChangesReachTheListsAndTheScheduler()
{
    const QString dir = m_dir->path();
    QVERIFY(WriteTaskFile(dir, {task(u"早操"_s, u"08:00:00"_s, u"每天"_s)}));
    auto view = makeView();
    view->session().followFolder({});
    view->taskList()->fill(TaskFilter::Today);
    QCOMPARE(view->taskList()->rowCount(), 1);

    // Another copy of the program on a computer sharing the folder.
    TaskTable other;
    QVERIFY(AddTask(dir, task(u"加课"_s, u"10:30:00"_s, u"每天"_s), other));
    QVERIFY(WriteOption(dir, u"周一"_s, true));
    QVERIFY(WriteShutdownTime(dir, u"17:45:00"_s));
    QTRY_COMPARE_WITH_TIMEOUT(view->taskList()->rowCount(), 2, 2000);
    // The list keeps the filter it showed; the scheduler's table has the task too.
    QCOMPARE(view->taskList()->filter(), TaskFilter::Today);
    QCOMPARE(view->taskTable().at(1).Name, u"加课"_s);
    QTRY_VERIFY_WITH_TIMEOUT(view->holidays()->restDayBox(1)->isChecked(), 2000);
    QVERIFY(view->session().restDayChecked(1));
    QTRY_COMPARE_WITH_TIMEOUT(view->system()->shutdownTime(), u"17:45:00"_s, 2000);
    QCOMPARE(view->system()->shutdownPicker()->time(), QTime(17, 45));
}

void TestTavoletView::holidayEditKeepsWhatAnotherProgramWrote()
{
    const QString dir = m_dir->path();
    HolidayTable table;
    QVERIFY(WriteHolidayFile(dir, {u"2027-01-01"_s}, table));
    auto view = makeView();
    HolidayPanel* holidays = view->holidays();
    holidays->groupCheck()->click();
    // Written by another program a moment before the click, not yet taken up.
    QVERIFY(WriteCalendarFile(dir, {u"2027-01-01"_s, u"2027-02-06"_s}, {u"2027-02-14"_s}, table));
    holidays->picker()->setDate(QDate(2027, 5, 1));
    holidays->addButton()->click();
    HolidayTable reread;
    QCOMPARE(LoadHolidays(dir, reread),
             (QStringList{u"2027-01-01"_s, u"2027-02-06"_s, u"2027-05-01"_s}));
    QVERIFY(reread.isWorkday(u"2027-02-14"_s));

    // The same for a delete: the date deleted is the one selected, the rest stays.
    QVERIFY(WriteCalendarFile(dir,
                              {u"2027-01-01"_s, u"2027-02-06"_s, u"2027-05-01"_s, u"2027-10-01"_s},
                              {u"2027-02-14"_s}, table));
    holidays->dateList()->setCurrentRow(0);
    QCOMPARE(holidays->dateList()->currentItem()->text(), u"2027-01-01"_s);
    holidays->deleteButton()->click();
    QCOMPARE(LoadHolidays(dir, reread),
             (QStringList{u"2027-02-06"_s, u"2027-05-01"_s, u"2027-10-01"_s}));
    QCOMPARE(view->holidayTable().entries(), reread.entries());
}

// A task file from Windows, where a name of 88 Chinese characters is a legal file name.
void TestTavoletView::startUpNamesTasksWhosePlaylistsCannotBeStored()
{
    const QString longName =
        u"第二节课后全校师生统一做眼保健操和广播体操"_s.repeated(4) + u"每天都做"_s;
    QCOMPARE(longName.size(), 88);
    QVERIFY(WriteTaskFile(m_dir->path(), {task(u"早操"_s, u"08:00:00"_s, u"每天"_s),
                                          task(longName, u"10:00:00"_s, u"每天"_s)}));
    auto view = makeView();
    QTRY_COMPARE(m_prompts.informed.size(), 1);
    const QString& message = m_prompts.informed.front();
    QVERIFY2(message.startsWith(u"下列播放任务的播放列表不能保存在这台电脑上：\n“"_s + longName +
                                u"”（88 个字，264 个字节）\n原因: 任务名称太长。"_s),
             qPrintable(message));
    QVERIFY(message.contains(u"任务名称最多 83 个汉字"_s));
    QVERIFY(!message.contains(u"早操"_s));
    QCOMPARE(view->taskList()->rowCount(), 2); // the task itself is kept and shown
}

// No sound server here, so no volume control: 系统音量 says so instead of a number, its slider
// is disabled, and a task with a preset volume starts all the same and leaves them so.
void TestTavoletView::noMixerSaysSoAndTasksPlay()
{
    QVERIFY(WriteTaskFile(
        m_dir->path(),
        {TaskRecord{
            u"午铃"_s, u"10:30:00"_s, u"10:30:10"_s, u"30000"_s, u"每天"_s, u"顺序播放"_s, {}}}));
    QVERIFY(WritePlaylist(m_dir->path(), u"午铃"_s, {m_dir->filePath(u"bell.wav"_s)}));
    QVERIFY(WriteOption(m_dir->path(), u"是否使用设定的音量"_s, true));
    auto view = makeView();
    QLabel* label = view->system()->volumeLabel();
    QSlider* slider = view->system()->volumeSlider();
    QCOMPARE(label->text(), u"—"_s);
    QCOMPARE(label->toolTip(), u"找不到系统音量控制"_s);
    QCOMPARE(slider->toolTip(), u"找不到系统音量控制"_s);
    QCOMPARE(view->toolTips()->tipText(label), u"找不到系统音量控制"_s); // the form's own tips
    QVERIFY(!slider->isEnabled());

    m_timers->advanceBy(1500); // the timetable's first second
    m_timers->advanceTo(QDateTime(QDate(2026, 12, 24), QTime(10, 30, 0, 500)).toMSecsSinceEpoch());
    QCOMPARE(view->playback()->playlist()->count(), 1); // the task started
    QCOMPARE(view->playback()->playlist()->item(0)->text(), m_dir->filePath(u"bell.wav"_s));
    QCOMPARE(label->text(), u"—"_s);
    QVERIFY(!slider->isEnabled());
}

// A desktop where nothing opens a web page: the real xdg-open finds no handler for the file
// and no browser, and the user is told where the help document is.
void TestTavoletView::helpWithoutABrowserNamesTheFile()
{
    QTemporaryDir empty;
    const QList<std::pair<const char*, QByteArray>> desktop{
        {"BROWSER", "no-browser-here"},
        {"XDG_DATA_DIRS", empty.path().toLocal8Bit()},
        {"XDG_DATA_HOME", empty.path().toLocal8Bit()},
        {"XDG_CURRENT_DESKTOP", {}},
        {"DISPLAY", {}},
        {"WAYLAND_DISPLAY", {}}};
    QList<std::pair<const char*, QByteArray>> saved;
    for (const auto& [name, value] : desktop) {
        saved.append({name, qgetenv(name)});
        value.isEmpty() ? qunsetenv(name) : qputenv(name, value);
    }
    const auto restore = qScopeGuard([&saved] {
        for (const auto& [name, value] : saved)
            value.isEmpty() ? qunsetenv(name) : qputenv(name, value);
    });
    CMainFrame frame;
    frame.setView(makeView().release());
    frame.commandAction(CommandId::Help)->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(m_prompts.informed.size(), 1, 10000);
    const QString path =
        ShellCommands::helpUrl(QCoreApplication::applicationDirPath()).toLocalFile();
    QCOMPARE(m_prompts.informed.first(), CTavoletView::helpNotOpenedMessage(path));
    QVERIFY(m_prompts.informed.first().endsWith(u'\n' + path));
}

// By keyboard through the shown window: the arrow keys move between the list's rows, Tab
// (and Ctrl+Tab) goes on to 新增 and then 修改, Shift+Tab comes back to the list.
void TestTavoletView::tabLeavesTheListForTheAddButton()
{
    QVERIFY(WriteTaskFile(m_dir->path(), {task(u"早操"_s, u"08:00:00"_s, u"每天"_s),
                                          task(u"升旗"_s, u"08:30:00"_s, u"每天"_s),
                                          task(u"放学"_s, u"16:30:00"_s, u"每天"_s)}));
    CMainFrame frame;
    frame.setView(makeView().release());
    frame.show();
    frame.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&frame));
    TaskListPanel* tasks = frame.view()->taskList();
    QWidget* list = tasks->list();
    QWidget* add = tasks->button(CommandId::AddTask);
    list->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), list);
    tasks->list()->setCurrentIndex(tasks->list()->model()->index(0, 0));
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(tasks->list()->currentIndex().row(), 1);
    QTest::keyClick(list, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), add);
    QTest::keyClick(add, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), tasks->button(CommandId::ModifyTask));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), list);
    QCOMPARE(tasks->list()->currentIndex().row(), 1);
    QTest::keyClick(list, Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(QApplication::focusWidget(), add);
}

// At the default 840 pixels, the next bell with a twelve-character task name is read whole,
// also while the broadcast warning stands beside it; a name too long for any width loses
// its middle, never the time or the countdown.
void TestTavoletView::theNextBellIsReadWholeAtTheDefaultWidth()
{
    const QString name = u"全校师生升旗仪式开学典礼"_s;
    QCOMPARE(name.size(), 12);
    // Half an hour from now (the rig's clock goes on from the tests before).
    const QTime soon = QDateTime::fromMSecsSinceEpoch(m_clock.nowMs() + 1801 * 1000).time();
    const QString at = QTime(soon.hour(), soon.minute(), soon.second()).toString(u"HH:mm:ss"_s);
    QVERIFY(WriteTaskFile(
        m_dir->path(),
        {TaskRecord{name, at, u"23:59:00"_s, u"30000"_s, u"每天"_s, u"顺序播放"_s, {}}}));
    CMainFrame frame;
    frame.setView(makeView().release());
    frame.resize(840, 680);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    QCOMPARE(frame.width(), 840);
    m_timers->advanceBy(1000);
    auto* next = qobject_cast<StatusPane*>(frame.statusPane(0));
    auto* output = qobject_cast<StatusPane*>(frame.statusPane(2));
    QVERIFY(next && output);
    QCOMPARE(next->text(), u"下一个：%1 %2（30 分钟后）"_s.arg(at, name));
    const auto whole = [&frame](StatusPane* pane) {
        for (int i = 0; i < 3; ++i) // laid out side by side
            if (frame.statusPane(i)->geometry().right() >=
                frame.statusPane(i + 1)->geometry().left())
                return false;
        return pane->shownText() == pane->text() && pane->isVisible() &&
               pane->width() >= pane->neededWidth() &&
               pane->geometry().right() < frame.statusBar()->width();
    };
    QTRY_VERIFY2(whole(next), qPrintable(next->shownText()));
    QTRY_VERIFY(whole(output));

    emit frame.view()->outputStatus(u"全校广播不可用，已改为本机播放"_s);
    QTRY_VERIFY2(whole(output), qPrintable(output->shownText()));
    QTRY_VERIFY2(whole(next), qPrintable(next->shownText()));
    QTRY_VERIFY(next->geometry().right() < output->geometry().left());
    frame.statusBar()->grab().save(QStringLiteral(TAVOLET_TEST_BINARY_DIR "/next-bell-840.png"));

    const QString longName =
        name + u"暨第二学期全体教职工大会、家长委员会成立大会及二〇二六学年度优秀学生表彰仪式"_s;
    emit frame.view()->nextActionChanged(u"下一个：10:30:00 "_s + longName + u"（30 分钟后）"_s);
    QTRY_VERIFY(next->shownText() != next->text());
    const QString shown = next->shownText();
    QVERIFY2(shown.startsWith(u"下一个：10:30:00 全校"_s) &&
                 shown.endsWith(u"仪式（30 分钟后）"_s) && shown.contains(u'…'),
             qPrintable(shown));
    QTRY_VERIFY(whole(output));
}

QTEST_MAIN(TestTavoletView)
#include "tst_tavoletview.moc"
