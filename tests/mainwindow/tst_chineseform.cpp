#include "caddtaskdlg.h"
#include "chineseui.h"
#include "cmodifytaskdlg.h"
#include "controlid.h"
#include "fakeprompts.h"
#include "holidaypanel.h"
#include "holidays.h"
#include "listctrlcl.h"
#include "mainframe.h"
#include "mediafiledialog.h"
#include "playrecorddialog.h"
#include "schedulertimers.h"
#include "simulatedtime.h"
#include "systempanel.h"
#include "taskeditor.h"
#include "taskfile.h"
#include "tasklistpanel.h"
#include "tavoletview.h"
#include "testview.h"
#include "viewtooltips.h"
#include "volumesetter.h"
#include "windowsize.h"
#include "workdays.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

#include <atomic>
#include <semaphore>

using namespace Qt::Literals::StringLiterals;

// The form as a Chinese user meets it under a session that is not Chinese (the tests run
// under C.UTF-8): Qt's own texts, typing into pickers, sizes and the restored window.
class TestChineseForm final : public QObject, private ViewTestRig
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void exitQuestionButtonsAreChinese();
    void fileChooserIsChinese();
    void calendarPopupIsChinese();
    void typedDigitsReplaceTheClickedField_data();
    void typedDigitsReplaceTheClickedField();
    void everyColumnAndFiveDatesFitAtTheDefaultSize();
    void toolTipsWrapAtTwoHundredPixels();
    void dialogPlaylistsElideInTheMiddle();
    void windowComesBackAtTheSizeItWasClosedAt();
    void largerWindowGrowsTheListsOnly();
    void volumeMovesAreCoalescedOffTheWindowThread();
};

void TestChineseForm::initTestCase()
{
    QVERIFY(QGuiApplication::primaryScreen()->availableSize().width() >= 1600);
    QCOMPARE(QLocale::system().name(), u"C"_s);
    ChineseUi::install(*QCoreApplication::instance());
    QVERIFY2(ChineseUi::qtTranslationsLoaded(), "qtbase_zh_CN is missing (qt6-translations-l10n)");
}

void TestChineseForm::init()
{
    resetViewRig();
}

void TestChineseForm::exitQuestionButtonsAreChinese()
{
    CMainFrame frame;
    frame.setView(makeView().release());
    frame.setProcessExit([](int) {});
    QStringList texts;
    QTimer::singleShot(0, &frame, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        texts = {box->button(QMessageBox::Yes)->text(), box->button(QMessageBox::No)->text()};
        box->button(QMessageBox::No)->click();
    });
    QVERIFY(!frame.close());
    QCOMPARE(texts, (QStringList{u"是(&Y)"_s, u"否(&N)"_s}));
}

void TestChineseForm::fileChooserIsChinese()
{
    QTemporaryDir media;
    QVERIFY(QDir(media.path()).mkdir(u"歌曲"_s));
    QFile song(media.filePath(u"bell.mp3"_s));
    QVERIFY(song.open(QIODevice::WriteOnly));
    song.write("ID3");
    song.resize(576041); // "562.54 KiB"
    song.close();
    const QDateTime stamp(QDate(2026, 12, 25), QTime(8, 5));
    QVERIFY(song.open(QIODevice::ReadWrite));
    QVERIFY(song.setFileTime(stamp, QFileDevice::FileModificationTime));
    song.close();

    // A home folder with a long name stands among the chooser's places.
    const QString home = media.filePath(u"广播室电脑的用户主文件夹"_s);
    QVERIFY(QDir().mkdir(home));
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(home));
    MediaFileDialog dialog;
    qputenv("HOME", oldHome);
    dialog.setDirectory(media.path());
    dialog.setViewMode(QFileDialog::Detail);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    QVERIFY(buttons);
    QCOMPARE(buttons->button(QDialogButtonBox::Open)->text(), u"打开(&O)"_s);
    QCOMPARE(buttons->button(QDialogButtonBox::Cancel)->text(), u"取消"_s);
    auto* fileNameLabel = dialog.findChild<QLabel*>(u"fileNameLabel"_s);
    QVERIFY(fileNameLabel);
    QCOMPARE(fileNameLabel->text(), u"文件名称(&N)："_s);

    auto* view = dialog.findChild<QTreeView*>(u"treeView"_s);
    QVERIFY(view);
    QAbstractItemModel* model = view->model();
    QCOMPARE(model->headerData(3, Qt::Horizontal).toString(), u"修改日期"_s);
    // The rows come from a file system thread.
    auto rowOf = [&](const QString& name) {
        const QModelIndex root = view->rootIndex();
        for (int row = 0; row < model->rowCount(root); ++row)
            if (model->index(row, 0, root).data().toString() == name)
                return row;
        return -1;
    };
    QTRY_VERIFY(rowOf(u"bell.mp3"_s) >= 0 && rowOf(u"歌曲"_s) >= 0);
    const QModelIndex root = view->rootIndex();
    const QString date = model->index(rowOf(u"bell.mp3"_s), 3, root).data().toString();
    QCOMPARE(date, QLocale(QLocale::Chinese, QLocale::China).toString(stamp, QLocale::ShortFormat));
    QVERIFY2(date.startsWith(u"2026/12/25"_s), qPrintable(date));
    QCOMPARE(model->index(rowOf(u"歌曲"_s), 2, root).data().toString(), u"文件夹"_s);
    // The size, kind and date columns show their texts whole, the names take the rest.
    QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), u"大小"_s);
    const QString size = model->index(rowOf(u"bell.mp3"_s), 1, root).data().toString();
    QVERIFY2(size.startsWith(u"562.54"_s), qPrintable(size));
    for (int column = 1; column < 4; ++column)
        QTRY_VERIFY2(
            view->columnWidth(column) >=
                    static_cast<QAbstractItemView*>(view)->sizeHintForColumn(column) &&
                view->columnWidth(column) >=
                    view->fontMetrics().horizontalAdvance(
                        model->index(rowOf(u"bell.mp3"_s), column, root).data().toString()),
            qPrintable(u"column %1: %2 px"_s.arg(column).arg(view->columnWidth(column))));
    QVERIFY(view->columnWidth(0) >= static_cast<QAbstractItemView*>(view)->sizeHintForColumn(0));

    // The places beside the files (the computer, the home folder) are read whole.
    auto* places = dialog.findChild<QListView*>(u"sidebar"_s);
    QVERIFY(places && places->model()->rowCount() > 0);
    for (int row = 0; row < places->model()->rowCount(); ++row) {
        const QModelIndex place = places->model()->index(row, 0);
        const int needed = places->iconSize().width() +
                           places->fontMetrics().horizontalAdvance(place.data().toString());
        QVERIFY2(needed <= places->viewport()->width(),
                 qPrintable(place.data().toString() + u" needs "_s + QString::number(needed)));
    }
}

void TestChineseForm::calendarPopupIsChinese()
{
    auto view = makeView();
    view->show();
    auto* picker = view->findChild<QDateEdit*>(u"idc1006"_s);
    QVERIFY(picker);
    picker->setDate(QDate(2026, 12, 25));
    QCalendarWidget* calendar = picker->calendarWidget();
    QVERIFY(calendar);
    auto* month = calendar->findChild<QToolButton*>(u"qt_calendar_monthbutton"_s);
    QVERIFY(month);
    QCOMPARE(month->text(), u"十二月"_s);
    auto* days = calendar->findChild<QAbstractItemView*>(u"qt_calendar_calendarview"_s);
    QVERIFY(days);
    QStringList header;
    for (int column = 0; column < days->model()->columnCount(); ++column)
        header.append(days->model()->index(0, column).data().toString());
    QVERIFY2(header.contains(u"周一"_s) && header.contains(u"周日"_s),
             qPrintable(header.join(u',')));
}

namespace {

// Clicks the middle of the field that starts at character `at` and is `length` long.
void clickField(QDateTimeEdit* picker, int at, int length)
{
    auto* editor = picker->findChild<QLineEdit*>();
    QVERIFY(editor);
    const QString text = editor->text();
    const QFontMetrics metrics(editor->font());
    const int start = editor->contentsRect().left() + editor->textMargins().left() + 2 +
                      metrics.horizontalAdvance(text.left(at));
    const int x = start + metrics.horizontalAdvance(text.mid(at, length)) / 2;
    QTest::mouseClick(editor, Qt::LeftButton, {}, QPoint(x, editor->height() / 2));
}

} // namespace

void TestChineseForm::typedDigitsReplaceTheClickedField_data()
{
    QTest::addColumn<QString>("picker");
    QTest::addColumn<int>("at");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("digits");
    QTest::addColumn<QString>("expected");
    // Every picker shows one form: start, end and the shutdown time "08:30:00" ("HH:mm:ss"),
    // the task date and the holiday calendar "2026-12-24" ("yyyy-MM-dd").
    QTest::newRow("add: start hour") << u"add1006"_s << 0 << 2 << u"10"_s << u"10:30:00"_s;
    QTest::newRow("add: start minute") << u"add1006"_s << 3 << 2 << u"45"_s << u"08:45:00"_s;
    QTest::newRow("add: end hour") << u"add1044"_s << 0 << 2 << u"10"_s << u"10:30:00"_s;
    QTest::newRow("add: end second") << u"add1044"_s << 6 << 2 << u"15"_s << u"08:30:15"_s;
    QTest::newRow("add: one-digit hour") << u"add1006"_s << 0 << 2 << u"8"_s << u"08:30:00"_s;
    QTest::newRow("add: date day") << u"add1009"_s << 8 << 2 << u"5"_s << u"2026-12-05"_s;
    QTest::newRow("add: date month") << u"add1009"_s << 5 << 2 << u"3"_s << u"2026-03-24"_s;
    QTest::newRow("add: date year") << u"add1009"_s << 0 << 4 << u"2027"_s << u"2027-12-24"_s;
    QTest::newRow("modify: start hour") << u"modify1006"_s << 0 << 2 << u"10"_s << u"10:30:00"_s;
    QTest::newRow("modify: end minute") << u"modify1044"_s << 3 << 2 << u"05"_s << u"08:05:00"_s;
    QTest::newRow("record day") << u"record1000"_s << 8 << 2 << u"03"_s << u"2026-12-03"_s;
    QTest::newRow("record month") << u"record1000"_s << 5 << 2 << u"11"_s << u"2026-11-24"_s;
    QTest::newRow("shutdown hour") << u"form1044"_s << 0 << 2 << u"10"_s << u"10:30:00"_s;
    QTest::newRow("shutdown minute") << u"form1044"_s << 3 << 2 << u"05"_s << u"08:05:00"_s;
    QTest::newRow("holiday day") << u"form1006"_s << 8 << 2 << u"31"_s << u"2026-12-31"_s;
    QTest::newRow("holiday year") << u"form1006"_s << 0 << 4 << u"2027"_s << u"2027-12-24"_s;
}

void TestChineseForm::typedDigitsReplaceTheClickedField()
{
    QFETCH(QString, picker);
    QFETCH(int, at);
    QFETCH(int, length);
    QFETCH(QString, digits);
    QFETCH(QString, expected);
    const QDateTime moment(QDate(2026, 12, 24), QTime(8, 30));
    auto view = makeView();
    TaskEditor editor(view->session(), *view->taskList());
    std::unique_ptr<QWidget> dialog;
    QWidget* host = view.get();
    if (picker.startsWith(u"add"_s))
        dialog = std::make_unique<CAddTaskDlg>(editor, m_prompts);
    else if (picker.startsWith(u"modify"_s))
        dialog = std::make_unique<CModifyTaskDlg>(editor, m_prompts,
                                                  TaskRecord{u"早操"_s, u"08:30:00"_s,
                                                             u"08:40:00"_s, u"60000"_s, u"每天"_s,
                                                             u"顺序播放"_s, QString()},
                                                  0);
    else if (picker.startsWith(u"record"_s)) {
        auto record = std::make_unique<PlayRecordDialog>(m_dir->path());
        record->dayFilterBox()->setChecked(true);
        dialog = std::move(record);
    }
    if (dialog)
        host = dialog.get();
    else // the holiday calendar is greyed out until the group is switched on
        view->findChild<QAbstractButton*>(u"idc1121"_s)->click();
    host->show();
    QVERIFY(QTest::qWaitForWindowExposed(host));
    const int id = picker.right(4).toInt();
    auto* edit = picker.startsWith(u"record"_s) ? host->findChild<QDateTimeEdit*>(u"recordDay"_s)
                 : dialog ? host->findChild<QDateTimeEdit*>(ControlId::objectName(id))
                          : host->findChild<QDateTimeEdit*>(u"idc%1"_s.arg(id));
    QVERIFY(edit);
    if (picker.startsWith(u"modify"_s)) // the stored times, in the list's own form
        QCOMPARE(edit->text(), id == 1006 ? u"08:30:00"_s : u"08:40:00"_s);
    edit->setDateTime(moment);
    clickField(edit, at, length);
    QTest::keyClicks(edit, digits);
    QCOMPARE(edit->text(), expected);
}

void TestChineseForm::everyColumnAndFiveDatesFitAtTheDefaultSize()
{
    QList<TaskRecord> tasks;
    for (int i = 0; i < 12; ++i)
        tasks.append({u"任务%1"_s.arg(i), u"2026-12-25 08:%1:00"_s.arg(QString::number(10 + i)),
                      u"2026-12-25 09:00:00"_s, u"60000"_s, u"周一周二周三周四周五"_s,
                      u"顺序播放"_s, QString()});
    QVERIFY(WriteTaskFile(m_dir->path(), tasks));
    HolidayTable holidays;
    QVERIFY(WriteCalendarFile(
        m_dir->path(),
        {u"2026-12-26"_s, u"2027-01-24"_s, u"2027-05-01"_s, u"2027-10-01"_s, u"2027-10-02"_s},
        {u"2027-01-02"_s, u"2027-01-16"_s}, holidays));
    CMainFrame frame;
    frame.setView(makeView().release());
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));

    CListCtrlCl* list = frame.view()->taskList()->list();
    QVERIFY(!list->horizontalScrollBar()->isVisible());
    int total = 0;
    for (int column = 0; column < 6; ++column) {
        const QString title = list->model()->headerData(column, Qt::Horizontal).toString();
        const int needed = QFontMetrics(list->horizontalHeader()->font()).horizontalAdvance(title);
        QVERIFY2(list->columnWidth(column) >= needed, qPrintable(title));
        total += list->columnWidth(column);
        // The longest text of the column fits as well.
        const int text = QFontMetrics(list->cellFont())
                             .horizontalAdvance(list->model()->index(0, column).data().toString());
        QVERIFY2(list->columnWidth(column) >= text, qPrintable(title));
    }
    QVERIFY(total <= list->viewport()->width());

    auto* dates = frame.view()->findChild<QListWidget*>(u"idc1081"_s);
    QVERIFY(dates);
    QCOMPARE(dates->count(), 7);
    QVERIFY(!dates->horizontalScrollBar()->isVisible());
    int whole = 0;
    for (int i = 0; i < dates->count(); ++i) {
        const QRect rect = dates->visualItemRect(dates->item(i));
        const int needed = dates->fontMetrics().horizontalAdvance(dates->item(i)->text());
        if (dates->viewport()->rect().contains(rect) && rect.width() >= needed)
            ++whole;
    }
    QVERIFY2(whole >= 5, qPrintable(QString::number(whole)));
    // Nothing left unused above the status bar: the form fills the frame's centre.
    QVERIFY(frame.view()->height() >= frame.view()->formSize().height());
    auto* clock = frame.view()->findChild<QWidget*>(u"idc1023"_s);
    QVERIFY(frame.view()->height() - clock->geometry().bottom() <
            frame.view()->formSize().height() / 20);
}

void TestChineseForm::toolTipsWrapAtTwoHundredPixels()
{
    auto view = makeView();
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    auto* add = view->findChild<QWidget*>(u"idc1082"_s);
    QVERIFY(add);
    add->setEnabled(true);
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(add, &enter);
    QTRY_VERIFY(view->toolTips()->isShowing());
    auto* tip = qobject_cast<QLabel*>([] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == u"viewToolTip"_s)
                return w;
        return static_cast<QWidget*>(nullptr);
    }());
    QVERIFY(tip);
    QCOMPARE(tip->width(), ViewToolTips::kMaxWidth);
    // "增加:点击日历，选择日期, 点击‘增加’按钮" is wider than 200 px: two lines, not three.
    const int line = tip->fontMetrics().lineSpacing();
    QVERIFY2(tip->height() < 3 * line + 2 * (tip->margin() + tip->frameWidth()),
             qPrintable(QString::number(tip->height())));
}

void TestChineseForm::dialogPlaylistsElideInTheMiddle()
{
    auto view = makeView();
    TaskEditor editor(view->session(), *view->taskList());
    CAddTaskDlg dialog(editor, m_prompts);
    auto* playlist = dialog.findChild<QListWidget*>(ControlId::objectName(ControlId::Playlist));
    QVERIFY(playlist);
    QCOMPARE(playlist->textElideMode(), Qt::ElideMiddle);
    QCOMPARE(playlist->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    auto* url = dialog.findChild<QLineEdit*>(ControlId::objectName(ControlId::Url));
    const QString path = u"/srv/media/school/bells/2026-2027/autumn/upper/morning-bell-07.mp3"_s;
    url->setText(path);
    dialog.findChild<QPushButton*>(ControlId::objectName(ControlId::AddUrl))->click();
    QCOMPARE(playlist->count(), 1);
    QCOMPARE(playlist->item(0)->toolTip(), path);
}

void TestChineseForm::windowComesBackAtTheSizeItWasClosedAt()
{
    {
        CMainFrame frame;
        frame.setView(makeView().release());
        frame.setProcessExit([](int) {});
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        frame.resize(1000, 760);
        QTRY_COMPARE(frame.size(), QSize(1000, 760));
        QTimer::singleShot(0, &frame, [] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            box->button(QMessageBox::Yes)->click();
        });
        frame.close();
    }
    QCOMPARE(WindowSize::read(m_dir->path()).size, QSize(1000, 760));
    {
        CMainFrame frame;
        frame.setView(makeView().release());
        QCOMPARE(frame.size(), QSize(1000, 760));
    }
    // A damaged or foreign file gives the default size; so does one far too small.
    for (const QByteArray& bytes :
         {QByteArray("width=abc\nheight=\n"), QByteArray("width=99999999\nheight=600\n"),
          QByteArray("\xff\xfe garbage"), QByteArray("width=10\nheight=10\n")}) {
        QFile file(m_dir->filePath(WindowSize::fileName()));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        CMainFrame frame;
        frame.setView(makeView().release());
        QCOMPARE(frame.size(), frame.minimumSize());
    }
}

void TestChineseForm::largerWindowGrowsTheListsOnly()
{
    CMainFrame frame;
    frame.setView(makeView().release());
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    CTavoletView* view = frame.view();
    auto place = [view](const char* name) {
        return view->findChild<QWidget*>(QString::fromLatin1(name))->geometry();
    };
    const QRect list = place("idc1001"), playlist = place("idc1037"), add = place("idc1019"),
                all = place("idc1002"), group = place("idc1122"), clock = place("idc1023"),
                ticker = place("idc1125"), stop = place("idc1061");
    const int dx = 300, dy = 240;
    frame.resize(frame.size() + QSize(dx, dy));
    QTRY_COMPARE(view->size(), frame.centralWidget()->size());
    QTRY_VERIFY(place("idc1001").width() == list.width() + dx);
    const int listGrowth = place("idc1001").height() - list.height();
    const int playlistGrowth = place("idc1037").height() - playlist.height();
    QVERIFY(listGrowth > 0 && playlistGrowth > 0);
    QCOMPARE(listGrowth + playlistGrowth, dy);
    // Under the list, everything moves down with it; right of the middle also right.
    QCOMPARE(place("idc1019"), add.translated(0, listGrowth));
    QCOMPARE(place("idc1122"), group.translated(0, listGrowth));
    QCOMPARE(place("idc1002"), all.translated(dx, listGrowth));
    QCOMPARE(place("idc1061"), stop.translated(dx, listGrowth));
    QCOMPARE(place("idc1037").topLeft(), playlist.topLeft() + QPoint(dx, listGrowth));
    // The clock and the ticker stay at the bottom; the ticker reaches across.
    QCOMPARE(place("idc1023"), clock.translated(0, dy));
    QCOMPARE(place("idc1125").width(), ticker.width() + dx);
    // Back at the default size, everything is where it was.
    frame.resize(frame.minimumSize());
    QTRY_COMPARE(place("idc1001"), list);
    QCOMPARE(place("idc1037"), playlist);
    QCOMPARE(place("idc1125"), ticker);
}

void TestChineseForm::volumeMovesAreCoalescedOffTheWindowThread()
{
    std::binary_semaphore release(0);
    std::atomic<int> calls = 0;
    std::atomic<int> last = -1;
    std::atomic<bool> onWindowThread = false;
    const std::thread::id windowThread = std::this_thread::get_id();
    {
        VolumeSetter setter([&](int value) {
            if (std::this_thread::get_id() == windowThread)
                onWindowThread = true;
            if (calls++ == 0)
                release.acquire(); // a sound server that hangs on the first call
            last = value;
        });
        setter.request(1);
        QTRY_COMPARE(calls.load(), 1);
        // The window goes on while the first call hangs.
        for (int value = 2; value <= 500; ++value)
            setter.request(value);
        release.release();
        setter.waitIdle();
        QCOMPARE(last.load(), 500);
        QCOMPARE(calls.load(), 2);
    }
    QVERIFY(!onWindowThread);
}

QTEST_MAIN(TestChineseForm)
#include "tst_chineseform.moc"
