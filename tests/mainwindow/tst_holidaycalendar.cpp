#include "fakeprompts.h"
#include "groupcheckbox.h"
#include "holidayimportcommand.h"
#include "holidayimportdialog.h"
#include "holidaypanel.h"
#include "holidays.h"
#include "icalimport.h"
#include "mainframe.h"
#include "options.h"
#include "shutdowntime.h"
#include "simulatedtime.h"
#include "systempanel.h"
#include "taskfile.h"
#include "tasklistpanel.h"
#include "tavoletview.h"
#include "testview.h"
#include "workdays.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QListWidget>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

// Make-up workdays in the holiday group and "导入节假日…" on the real view, offscreen.
class TestHolidayCalendar final : public QObject, private ViewTestRig
{
    Q_OBJECT
private slots:
    void init();
    void makeUpDaysInTheGroup();
    void importPreviewAddsOnceAndCancelWritesNothing();
    void calendarWithoutHolidaysIsReported();
    void brokenFileIsReportedAndChangesNothing();
    void commandLineImportGivesTheWindowsDates_data();
    void commandLineImportGivesTheWindowsDates();
    void commandLineRefusalWritesNothing();
    void menuItemInTheBackupMenu();
    void importedBackupIsInForceAtOnce();

private:
    std::unique_ptr<CTavoletView> makeView();
    QString listed() const;
    // Answers the next modal dialog; returns its summary text through `summary`.
    void answerPreview(bool accept, QString* summary, const QString& shotName = {});
    void shot(QWidget* w, const QRect& area, const QString& name);

    CTavoletView* m_view = nullptr;
};

namespace {

const QString kSample =
    QStringLiteral(TAVOLET_TEST_SOURCE_DIR "/../store/fixtures/calendar/festivals-2031.ics");

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("missing");
}

} // namespace

void TestHolidayCalendar::init()
{
    resetViewRig();
}

std::unique_ptr<CTavoletView> TestHolidayCalendar::makeView()
{
    auto view = ViewTestRig::makeView();
    m_view = view.get();
    return view;
}

QString TestHolidayCalendar::listed() const
{
    QStringList out;
    const QListWidget* list = m_view->holidays()->dateList();
    for (int i = 0; i < list->count(); ++i)
        out.append(list->item(i)->text());
    return out.join(u',');
}

void TestHolidayCalendar::shot(QWidget* w, const QRect& area, const QString& name)
{
    const QString dir = qEnvironmentVariable("TAVOLET_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        QVERIFY(w->grab(area).save(dir + u'/' + name));
}

void TestHolidayCalendar::answerPreview(bool accept, QString* summary, const QString& shotName)
{
    QTimer::singleShot(0, this, [=, this] {
        auto* dialog = qobject_cast<HolidayImportDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), u"导入节假日"_s);
        *summary = dialog->summary();
        if (!shotName.isEmpty())
            shot(dialog, dialog->rect(), shotName);
        (accept ? dialog->okButton() : dialog->cancelButton())->click();
    });
}

void TestHolidayCalendar::makeUpDaysInTheGroup()
{
    HolidayTable table;
    QVERIFY(WriteCalendarFile(m_dir->path(), {u"2026-10-01"_s, u"2026-10-02"_s}, {u"2026-09-27"_s},
                              table));
    auto view = makeView();
    HolidayPanel* panel = view->holidays();
    QCOMPARE(listed(), u"2026-09-27 补班,2026-10-01,2026-10-02"_s);
    QVERIFY(view->holidayTable().isWorkday(u"2026-09-27"_s));

    // The choice is governed by 1121 like the rest of the group and crowds none of it.
    QComboBox* kind = panel->kindBox();
    QCOMPARE(kind->currentText(), u"节假日"_s);
    QVERIFY(!kind->isEnabled());
    // Make-up days are blue only while the group is on; greyed out with the rest otherwise.
    QListWidget* dates = panel->dateList();
    const QColor greyed = dates->palette().color(QPalette::Disabled, QPalette::Text);
    QCOMPARE(dates->item(0)->foreground().color(), greyed);
    panel->groupCheck()->click();
    QVERIFY(kind->isEnabled());
    QCOMPARE(dates->item(0)->foreground().color(), QColor(0, 0, 255));
    QVERIFY(panel->groupBox()->geometry().contains(kind->geometry()));
    for (QWidget* w : view->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (w != kind && w != panel->groupBox() && w->isVisible())
            QVERIFY2(!w->geometry().intersects(kind->geometry()), qPrintable(w->objectName()));
    }

    // A holiday made a make-up workday, after a question that says so.
    kind->setCurrentIndex(1);
    panel->picker()->setDate(QDate(2026, 10, 2));
    m_prompts.answer = false;
    panel->addButton()->click();
    QCOMPARE(listed(), u"2026-09-27 补班,2026-10-01,2026-10-02"_s);
    m_prompts.answer = true;
    panel->addButton()->click();
    panel->picker()->setDate(QDate(2026, 10, 10));
    panel->addButton()->click();
    QCOMPARE(m_prompts.asked.size(), 3);
    QCOMPARE(m_prompts.asked.at(0),
             u"添加调休上班日|确实要把2026-10-02设为调休上班日吗?\n"
             "这一天即使是休息日也照常定时播放。\n这一天将从节假日中删除。"_s);
    QCOMPARE(listed(), u"2026-09-27 补班,2026-10-01,2026-10-02 补班,2026-10-10 补班"_s);
    QVERIFY(!view->holidayTable().contains(u"2026-10-02"_s));
    HolidayTable reread;
    QCOMPARE(LoadHolidays(m_dir->path(), reread), QStringList{u"2026-10-01"_s});
    QCOMPARE(reread.workdays(), (QStringList{u"2026-09-27"_s, u"2026-10-02"_s, u"2026-10-10"_s}));
    shot(view.get(), panel->groupBox()->geometry().united(panel->groupCheck()->geometry()),
         u"holiday-group-workday.png"_s);

    // "删除" takes whichever kind is selected; "增加" as 节假日 takes a make-up day back.
    panel->dateList()->setCurrentRow(0);
    panel->deleteButton()->click();
    kind->setCurrentIndex(0);
    panel->picker()->setDate(QDate(2026, 10, 2));
    panel->addButton()->click();
    QCOMPARE(
        m_prompts.asked.constLast(),
        u"添加不需要定时播放的日期|确实要添加2026-10-02这个日期吗?\n这一天将不再是调休上班日。"_s);
    QCOMPARE(listed(), u"2026-10-01,2026-10-02,2026-10-10 补班"_s);
    QCOMPARE(LoadHolidays(m_dir->path(), reread), (QStringList{u"2026-10-01"_s, u"2026-10-02"_s}));
    QCOMPARE(reread.workdays(), QStringList{u"2026-10-10"_s});
    QCOMPARE(view->holidayTable().workdays(), reread.workdays());
}

void TestHolidayCalendar::importPreviewAddsOnceAndCancelWritesNothing()
{
    HolidayTable table;
    // 01-19 is a make-up workday in the calendar: the preview says it will change kind.
    QVERIFY(WriteHolidayFile(m_dir->path(), {u"2031-01-01"_s, u"2031-01-19"_s}, table));
    const QString file = m_dir->filePath(u"date.ini"_s);
    const QByteArray before = fileBytes(file);
    auto view = makeView();
    auto* command = view->findChild<HolidayImportCommand*>();
    QVERIFY(command);
    command->setFileChooser([](QWidget*) { return kSample; });

    QString summary;
    answerPreview(false, &summary, u"holiday-import-preview.png"_s);
    view->onCommand(32806);
    QCOMPARE(summary, u"文件: festivals-2031.ics\n节假日: 18 天 (新增 17 天)\n"
                      "调休上班日: 2 天 (新增 2 天)\n"
                      "其中 1 个您已有的节假日将改为调休上班日: 2031-01-19\n"
                      "日期范围: 2031-01-01 至 2033-03-12\n"
                      "其中 1 个重复的节日已按规则展开。\n"
                      "另有 1 个事件不是节假日或调休上班日, 未导入。\n"
                      "已在列表中的日期不会重复添加。点击“确定”导入。"_s);
    QCOMPARE(fileBytes(file), before);
    QCOMPARE(listed(), u"2031-01-01,2031-01-19"_s);

    answerPreview(true, &summary);
    command->importFile(kSample);
    QCOMPARE(view->holidays()->dateList()->count(), 20);
    QVERIFY(listed().startsWith(u"2031-01-01,2031-01-19 补班,2031-01-22,"_s));
    QVERIFY(view->holidayTable().isWorkday(u"2031-09-28"_s));
    QVERIFY(view->holidayTable().contains(u"2031-10-07"_s));
    const QByteArray imported = fileBytes(file);

    answerPreview(true, &summary);
    command->importFile(kSample);
    QVERIFY(summary.endsWith(u"没有需要添加的新日期。"_s));
    QCOMPARE(fileBytes(file), imported);
    QCOMPARE(view->holidays()->dateList()->count(), 20);
    QVERIFY(m_prompts.informed.isEmpty());
}

// An office calendar of meetings only: no success, and the window says what the command
// line says.
void TestHolidayCalendar::calendarWithoutHolidaysIsReported()
{
    auto view = makeView();
    view->findChild<HolidayImportCommand*>()->importFile(
        QStringLiteral(TAVOLET_TEST_SOURCE_DIR "/../store/fixtures/calendar/meetings-only.ics"));
    QCOMPARE(m_prompts.informed.size(), 1);
    QVERIFY2(m_prompts.informed.front().startsWith(
                 u"这个文件中没有找到节假日或调休上班日，没有导入任何日期。"_s),
             qPrintable(m_prompts.informed.front()));
    QVERIFY(!QFile::exists(m_dir->filePath(u"date.ini"_s)));
}

void TestHolidayCalendar::brokenFileIsReportedAndChangesNothing()
{
    const QString bad = m_dir->filePath(u"bad.ics"_s);
    QFile f(bad);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nDTSTART;VALUE=DATE:2031xx01\r\nEND:VEVENT\r\n"
            "END:VCALENDAR\r\n");
    f.close();
    auto view = makeView();
    view->findChild<HolidayImportCommand*>()->importFile(bad);
    QCOMPARE(m_prompts.informed.size(), 1);
    QVERIFY2(m_prompts.informed.front().startsWith(u"文件在第 3 行损坏，没有导入任何日期。"_s),
             qPrintable(m_prompts.informed.front()));
    QVERIFY(!QFile::exists(m_dir->filePath(u"date.ini"_s)));
    QCOMPARE(view->holidays()->dateList()->count(), 0);
}

namespace {

struct CliRun
{
    int exitCode = -1;
    QString out, err;
};

CliRun runCli(const QStringList& args)
{
    QProcess process;
    process.start(QStringLiteral(TAVOLET_CLI), QStringList{u"import-holidays"_s} + args);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

const QString kCalendars = QStringLiteral(TAVOLET_TEST_SOURCE_DIR "/../store/fixtures/calendar/");

} // namespace

void TestHolidayCalendar::commandLineImportGivesTheWindowsDates_data()
{
    QTest::addColumn<QString>("file");
    for (const char* name :
         {"allday-2026.ics", "perday-2024.ics", "years-2025-2027.ics", "festivals-2031.ics"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestHolidayCalendar::commandLineImportGivesTheWindowsDates()
{
    QFETCH(QString, file);
    const QString calendar = kCalendars + file;
    // Both start from the same list, with dates the calendars hold as the other kind.
    QTemporaryDir cliDir;
    for (const QString& dir : {m_dir->path(), cliDir.path()}) {
        HolidayTable table;
        QVERIFY(WriteCalendarFile(dir, {u"2024-02-04"_s, u"2026-01-01"_s, u"2031-01-19"_s},
                                  {u"2026-10-01"_s, u"2025-04-04"_s}, table));
    }
    const QByteArray before = fileBytes(cliDir.filePath(u"date.ini"_s));
    const CliRun dry = runCli({calendar, u"--data"_s, cliDir.path(), u"--dry-run"_s});
    QCOMPARE(dry.exitCode, 0);
    QCOMPARE(fileBytes(cliDir.filePath(u"date.ini"_s)), before);
    const CliRun run = runCli({calendar, u"--data"_s, cliDir.path()});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.contains(u"已保存到 saved to: "_s), qPrintable(run.out));

    auto view = makeView();
    QString summary;
    answerPreview(true, &summary);
    view->findChild<HolidayImportCommand*>()->importFile(calendar);
    QCOMPARE(fileBytes(cliDir.filePath(u"date.ini"_s)), fileBytes(m_dir->filePath(u"date.ini"_s)));
    // The printed preview holds the window's counts.
    const CalendarImport dates = readCalendarFile(calendar, QDate(2032, 12, 31));
    QVERIFY(dry.out.contains(u"节假日 holidays: %1 "_s.arg(dates.holidays.size())));
    QVERIFY(dry.out.contains(u"调休上班日 make-up workdays: %1 "_s.arg(dates.workdays.size())));
    QVERIFY(dry.out.contains(u"跳过 skipped: %1 "_s.arg(dates.skipped)));
}

void TestHolidayCalendar::commandLineRefusalWritesNothing()
{
    HolidayTable table;
    QVERIFY(WriteHolidayFile(m_dir->path(), {u"2031-01-01"_s}, table));
    const QByteArray before = fileBytes(m_dir->filePath(u"date.ini"_s));
    const QString bad = m_dir->filePath(u"bad.ics"_s);
    QFile f(bad);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(
        "BEGIN:VCALENDAR\nBEGIN:VEVENT\nDTSTART;VALUE=DATE:2031xx01\nEND:VEVENT\nEND:VCALENDAR\n");
    f.close();
    const CliRun refused = runCli({bad, u"--data"_s, m_dir->path()});
    QCOMPARE(refused.exitCode, 1);
    QVERIFY2(refused.err.contains(u"文件在第 3 行损坏，没有导入任何日期。"_s) &&
                 refused.err.contains(u"damaged at line 3"_s),
             qPrintable(refused.err));
    QVERIFY(refused.out.isEmpty());
    QCOMPARE(runCli({}).exitCode, 2);
    QCOMPARE(runCli({bad, u"--data"_s, m_dir->filePath(u"missing"_s)}).exitCode, 2);
    QCOMPARE(runCli({bad, u"--frobnicate"_s}).exitCode, 2);
    QCOMPARE(fileBytes(m_dir->filePath(u"date.ini"_s)), before);
}

void TestHolidayCalendar::menuItemInTheBackupMenu()
{
    CMainFrame frame;
    frame.setView(makeView().release());
    QAction* item = frame.commandAction(32806);
    QVERIFY(item);
    QCOMPARE(item->text(), u"导入节假日…"_s);
    QMenu* backup = nullptr;
    for (QAction* top : frame.menuBar()->actions()) {
        if (top->text() == u"备份  ")
            backup = top->menu();
    }
    QVERIFY(backup);
    QCOMPARE(backup->actions().constLast(), item);
    QVERIFY(m_view->hasCommand(32806));
}

void TestHolidayCalendar::importedBackupIsInForceAtOnce()
{
    // The running program: one task, one holiday, no options.
    QVERIFY(WriteTaskFile(m_dir->path(), {{u"旧"_s, u"08:00:00"_s, u"08:10:00"_s, u"30000"_s,
                                           u"每天"_s, u"顺序播放"_s, QString()}}));
    HolidayTable table;
    QVERIFY(WriteHolidayFile(m_dir->path(), {u"2026-12-31"_s}, table));
    auto view = makeView();

    // A backup from another classroom PC.
    QTemporaryDir backup;
    QVERIFY(WriteTaskFile(backup.path(), {{u"早操"_s, u"10:00:05"_s, u"10:20:00"_s, u"30000"_s,
                                           u"每天"_s, u"顺序播放"_s, QString()},
                                          {u"午休"_s, u"12:00:00"_s, u"12:30:00"_s, u"30000"_s,
                                           u"每天"_s, u"顺序播放"_s, QString()}}));
    QVERIFY(WriteCalendarFile(backup.path(), {u"2027-01-01"_s, u"2027-02-06"_s}, {u"2027-02-14"_s},
                              table));
    QVERIFY(WriteOption(backup.path(), u"周六"_s, true));
    QVERIFY(WriteShutdownTime(backup.path(), u"17:30:00"_s));
    m_prompts.folder = backup.path();
    view->onCommand(32805);
    QCOMPARE(m_prompts.informed, QStringList{u"已导入定时播放任务"_s});

    // Everything the program read at start-up is the imported data now.
    QCOMPARE(view->taskList()->rowCount(), 2);
    QCOMPARE(view->taskTable().taskCount(), 2);
    QCOMPARE(view->taskTable().at(0).Name, u"早操"_s);
    QCOMPARE(listed(), u"2027-01-01,2027-02-06,2027-02-14 补班"_s);
    QVERIFY(view->holidayTable().contains(u"2027-02-06"_s));
    QVERIFY(!view->holidayTable().contains(u"2026-12-31"_s));
    QVERIFY(view->holidayTable().isWorkday(u"2027-02-14"_s));
    QVERIFY(view->holidays()->restDayBox(6)->isChecked());
    QCOMPARE(view->system()->shutdownTime(), u"17:30:00"_s);

    // The next holiday edit keeps the imported dates.
    HolidayPanel* panel = view->holidays();
    panel->groupCheck()->click();
    panel->picker()->setDate(QDate(2027, 5, 1));
    panel->addButton()->click();
    HolidayTable reread;
    QCOMPARE(HolidayListOrder(LoadHolidays(m_dir->path(), reread)),
             (QStringList{u"2027-01-01"_s, u"2027-02-06"_s, u"2027-05-01"_s}));
    QCOMPARE(reread.workdays(), QStringList{u"2027-02-14"_s});
}

QTEST_MAIN(TestHolidayCalendar)
#include "tst_holidaycalendar.moc"
