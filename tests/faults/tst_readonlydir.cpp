#include "dirstate.h"
#include "readonlydir.h"

#include "commandids.h"
#include "controlid.h"
#include "groupcheckbox.h"
#include "holidaypanel.h"
#include "holidays.h"
#include "ini/savefailure.h"
#include "listctrlcl.h"
#include "options.h"
#include "playlist.h"
#include "simulatedtime.h"
#include "systempanel.h"
#include "taskfile.h"
#include "tasklistpanel.h"
#include "tavoletview.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QTimer>
#include <QtTest>

#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace {

// A click from the event loop rather than from inside the driver's timer: the click opens
// the next modal window, and the timer does not fire again while its own slot is running.
void later(QAbstractButton* button)
{
    QTimer::singleShot(0, button, &QAbstractButton::click);
}

// Answers the program's modal windows as a user would: message boxes are read and answered
// "是"/"确定"; a task dialog is handed to `onDialog` with the number of times it was seen.
class ModalDriver : public QObject
{
public:
    QStringList messages;
    std::function<void(QDialog*, int)> onDialog;

    ModalDriver()
    {
        connect(&m_timer, &QTimer::timeout, this, &ModalDriver::poll);
        m_timer.start(10);
    }

private:
    void poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            messages << box->text();
            QAbstractButton* yes = box->button(QMessageBox::Yes);
            later(yes ? yes : box->button(QMessageBox::Ok));
        } else if (auto* dialog = qobject_cast<QDialog*>(modal); dialog && onDialog) {
            if (dialog != m_last)
                m_seen = 0;
            m_last = dialog;
            onDialog(dialog, m_seen++);
        }
    }
    QTimer m_timer;
    QDialog* m_last = nullptr;
    int m_seen = 0;
};

void clickControl(QDialog* dialog, int id)
{
    later(ControlId::find<QAbstractButton>(dialog, id));
}

// First sight: set the name and confirm; after the failure was reported: cancel.
std::function<void(QDialog*, int)> confirmThenCancel(const QString& name)
{
    return [name](QDialog* dialog, int seen) {
        if (seen == 0) {
            ControlId::find<QLineEdit>(dialog, ControlId::Name)->setText(name);
            ControlId::find<QDateTimeEdit>(dialog, ControlId::StartTime)->setTime(QTime(3, 17));
            ControlId::find<QDateTimeEdit>(dialog, ControlId::EndTime)->setTime(QTime(3, 27));
            clickControl(dialog, ControlId::Ok);
        } else {
            clickControl(dialog, ControlId::Cancel);
        }
    };
}

void clickRow(CListCtrlCl* list, int row)
{
    const QRect rect = list->visualRect(list->model()->index(row, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
}

TaskRecord task(const QString& name, const QString& time)
{
    return {name, time, u"23:00:00"_s, u"30000"_s, u"每天"_s, u"顺序播放"_s, QString()};
}

} // namespace

// The data directory turns read-only under the running program: every edit must say that it
// could not be saved, and the tasks on screen, in the scheduler's table and on disk stay as
// they were.
class ReadOnlyDirTest final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void taskEditsReportAndChangeNothing_data() { faults(); }
    void taskEditsReportAndChangeNothing();
    void otherWritesReportAndChangeNothing_data() { faults(); }
    void otherWritesReportAndChangeNothing();

private:
    struct Memory
    {
        QList<TaskRecord> table;
        QList<TaskRecord> rows;
        QStringList holidays;
        friend bool operator==(const Memory&, const Memory&) = default;
    };
    Memory memory() const;
    static void faults();
    bool lockDirectory();
    // The failure message of a save of `file`: what, which file, which folder, why.
    void checkMessage(const QString& message, const QString& what, const QString& file) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ReadOnlyDir> m_lock;
    std::unique_ptr<FullDisk> m_full;
    SimulatedClock m_clock{QDateTime(QDate(2026, 12, 24), QTime(10, 0)).toMSecsSinceEpoch()};
    std::unique_ptr<ManualTimerFacility> m_timers;
    std::unique_ptr<CTavoletView> m_view;
    DirState m_before;
};

void ReadOnlyDirTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    const QString dir = m_dir->path();
    if (QTest::currentDataTag() == QByteArrayView("disk full"))
        m_full = std::make_unique<FullDisk>(dir);
    QVERIFY(WriteTaskFile(dir, {task(u"早操"_s, u"08:00:00"_s), task(u"午休"_s, u"12:00:00"_s)}));
    QVERIFY(WritePlaylist(dir, u"早操"_s, {u"/srv/a.mp3"_s}));
    QVERIFY(WritePlaylist(dir, u"午休"_s, {u"/srv/b.mp3"_s}));
    HolidayTable holidays;
    QVERIFY(WriteHolidayFile(dir, {u"2027-01-01"_s}, holidays));
    QVERIFY(WriteOption(dir, u"周一"_s, false));
    m_timers = std::make_unique<ManualTimerFacility>(m_clock);
    ViewEnvironment environment;
    environment.dataDir = dir;
    environment.clock = &m_clock;
    environment.timers = m_timers.get();
    m_view = std::make_unique<CTavoletView>(environment); // the real message boxes
    m_view->OnInitialUpdate();
    QCOMPARE(m_view->taskList()->rowCount(), 2);
    m_before = readDir(dir);
}

void ReadOnlyDirTest::cleanup()
{
    m_view.reset();
    m_lock.reset();
    m_full.reset();
    m_dir.reset();
}

ReadOnlyDirTest::Memory ReadOnlyDirTest::memory() const
{
    Memory m;
    m.table = m_view->taskTable().slotList();
    for (int r = 0; r < m_view->taskList()->rowCount(); ++r)
        m.rows << m_view->taskList()->rowRecord(r);
    for (int i = 0; i < m_view->holidays()->dateList()->count(); ++i)
        m.holidays << m_view->holidays()->dateList()->item(i)->text();
    return m;
}

void ReadOnlyDirTest::faults()
{
    QTest::addColumn<QString>("reason");
    QTest::newRow("read-only") << u"原因: 没有写入权限。"_s;
    // A small tmpfs in the test's own mount namespace, filled up.
    QTest::newRow("disk full") << u"原因: 磁盘已满。"_s;
}

void ReadOnlyDirTest::checkMessage(const QString& message, const QString& what,
                                   const QString& file) const
{
    QFETCH(QString, reason);
    const QString head =
        what + u"未能保存。\n文件: "_s + file + u"\n文件夹: "_s + m_dir->path() + u"\n"_s + reason;
    QVERIFY2(message.startsWith(head), qPrintable(message));
}

bool ReadOnlyDirTest::lockDirectory()
{
    if (m_full) {
        if (!m_full->fill())
            return false;
        qInfo("data directory on a full tmpfs");
        m_before = readDir(m_dir->path()); // with the file that fills it
        return true;
    }
    m_lock = std::make_unique<ReadOnlyDir>(m_dir->path());
    if (!m_lock->apply())
        return false;
    qInfo("data directory made read-only by %s", qPrintable(m_lock->how()));
    return true;
}

void ReadOnlyDirTest::taskEditsReportAndChangeNothing()
{
    const Memory before = memory();
    if (!lockDirectory())
        QSKIP("this machine offers no way to make a directory read-only or fill its disk");
    ModalDriver driver;

    driver.onDialog = confirmThenCancel(u"新任务"_s);
    m_view->onCommand(CommandId::AddTask);
    QCOMPARE(driver.messages.size(), 1);
    checkMessage(driver.messages.last(), u"播放任务"_s, u"song.ini"_s);
    QVERIFY(driver.messages.last().endsWith(u"任务文件没有改动。"_s));

    clickRow(m_view->taskList()->list(), 1);
    driver.onDialog = confirmThenCancel(u"改名"_s);
    m_view->onCommand(CommandId::ModifyTask);
    QCOMPARE(driver.messages.size(), 2);
    checkMessage(driver.messages.last(), u"播放任务"_s, u"song.ini"_s);

    clickRow(m_view->taskList()->list(), 0);
    m_view->onCommand(CommandId::DeleteTask);
    QCOMPARE(driver.messages.size(), 4); // the question, then the failure
    checkMessage(driver.messages.last(), u"播放任务"_s, u"song.ini"_s);
    QVERIFY(driver.messages.last().endsWith(u"任务没有删除，任务文件没有改动。"_s));

    QVERIFY(memory() == before);
    QCOMPARE(readDir(m_dir->path()), m_before);
}

// Holidays, option boxes and the shutdown time are written on a click too; a failed write
// must be said and must not leave the screen showing what the disk does not hold.
void ReadOnlyDirTest::otherWritesReportAndChangeNothing()
{
    if (!lockDirectory())
        QSKIP("this machine offers no way to make a directory read-only or fill its disk");
    ModalDriver driver;

    HolidayPanel* holidays = m_view->holidays();
    holidays->groupCheck()->click();
    holidays->picker()->setDate(QDate(2027, 5, 1));
    holidays->addButton()->click();
    QCOMPARE(driver.messages.size(), 2); // the question, then the failure
    checkMessage(driver.messages.last(), u"节假日"_s, u"date.ini"_s);
    QCOMPARE(holidays->dateList()->count(), 1);

    QCheckBox* monday = holidays->restDayBox(1);
    monday->click();
    QCOMPARE(monday->isChecked(), ReadOption(m_dir->path(), u"周一"_s));
    QCOMPARE(driver.messages.size(), 3);
    checkMessage(driver.messages.last(), u"选项"_s, u"复选控制.ini"_s);

    const qsizetype shown = driver.messages.size();
    m_view->system()->shutdownPicker()->setTime(QTime(7, 0));
    m_view->system()->shutdownButton()->click();
    QCOMPARE(driver.messages.size(), shown + 1);
    checkMessage(driver.messages.last(), u"关机时间"_s, u"定时器时间设置.ini"_s);

    // The playlist's save, whose message the task dialogs show after the task was saved.
    QVERIFY(!WritePlaylist(m_dir->path(), u"早操"_s, {u"/srv/c.mp3"_s}));
    checkMessage(SaveFailureMessage(u"播放列表"_s), u"播放列表"_s, u"早操.ini"_s);

    QCOMPARE(readDir(m_dir->path()), m_before);
}

int main(int argc, char* argv[])
{
    ReadOnlyDir::enterPrivateMounts();
    QApplication app(argc, argv);
    ReadOnlyDirTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_readonlydir.moc"
