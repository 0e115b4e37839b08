#include "commandids.h"
#include "mainframe.h"
#include "screensaverinhibitor.h"
#include "tavoletapp.h"
#include "tavoletview.h"
#include "viewtooltips.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QMenu>
#include <QProcess>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

// The real program on a private X server with a notification area and a screen saver.
class TestDesktop final : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void windowShowsWithTitleAndMinimumSize();
    void screenSaverIsInhibitedAtStart();
    void toolTipsShowInRedAfterTheDelay();
    void minimizeHidesIntoTrayAndActivationRestores();
    void autostartItemWritesAndRemovesTheEntry();
    void minimizedStartIsInTheTray();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<CTavoletApp> m_app;
};

void TestDesktop::initTestCase()
{
    QVERIFY(m_dir.isValid());
    qputenv("TAVOLET_DATA_DIR", m_dir.path().toLocal8Bit());
    QCOMPARE(QGuiApplication::platformName(), u"xcb"_s);
    m_app = std::make_unique<CTavoletApp>();
    QVERIFY(m_app->InitInstance());
    QVERIFY(QTest::qWaitForWindowExposed(m_app->mainFrame()));
}

void TestDesktop::windowShowsWithTitleAndMinimumSize()
{
    CMainFrame* frame = m_app->mainFrame();
    QCOMPARE(frame->windowTitle(), u"Mirelu多媒体定时播放系统"_s);
    QCOMPARE(frame->minimumSize(), QSize(840, 680));
    QVERIFY(frame->width() >= 840 && frame->height() >= 680);
    frame->resize(500, 400);
    QTRY_VERIFY(frame->width() >= 840 && frame->height() >= 680);
}

void TestDesktop::screenSaverIsInhibitedAtStart()
{
    QTRY_VERIFY_WITH_TIMEOUT(m_app->mainFrame()->view()->screenSaver()->isInhibited(), 10000);
    QDBusMessage calls = QDBusMessage::createMethodCall(
        u"org.freedesktop.ScreenSaver"_s, u"/org/freedesktop/ScreenSaver"_s,
        u"org.freedesktop.DBus.Mock"_s, u"GetMethodCalls"_s);
    calls << u"Inhibit"_s;
    const QDBusMessage reply = QDBusConnection::sessionBus().call(calls);
    QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
    QVERIFY(!reply.arguments().isEmpty());
}

void TestDesktop::toolTipsShowInRedAfterTheDelay()
{
    CTavoletView* view = m_app->mainFrame()->view();
    auto* add = view->findChild<QWidget*>(u"idc1082"_s);
    QCOMPARE(view->toolTips()->tipText(add), u"增加:点击日历，选择日期, 点击‘增加’按钮"_s);
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(add, &enter);
    QVERIFY(!view->toolTips()->isShowing());
    QTRY_VERIFY_WITH_TIMEOUT(view->toolTips()->isShowing(), 2000);
    QCOMPARE(view->toolTips()->shownFor(), add);
    QWidget* tip = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == u"viewToolTip" && widget->isVisible())
            tip = widget;
    QVERIFY(tip);
    QCOMPARE(tip->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    QVERIFY(tip->width() <= 200);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(add, &leave);
    QVERIFY(!view->toolTips()->isShowing());
}

void TestDesktop::minimizeHidesIntoTrayAndActivationRestores()
{
    CMainFrame* frame = m_app->mainFrame();
    QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), 10000);
    QVERIFY(!frame->trayIcon()->isVisible());
    frame->showMinimized();
    QTRY_VERIFY_WITH_TIMEOUT(!frame->isVisible(), 10000);
    QVERIFY(frame->trayIcon()->isVisible());
    // The tip names the program and, once a second has been handled, what comes next today.
    QVERIFY(frame->trayIcon()->toolTip().startsWith(u"Mirelu多媒体定时播放系统 "_s));
    const QStringList menu{u"打开"_s, QString(), u"隐藏"_s, QString(), u"退出"_s};
    QStringList texts;
    for (const QAction* action : frame->trayMenu()->actions())
        texts.append(action->text());
    QCOMPARE(texts, menu);

    emit frame->trayIcon()->activated(QSystemTrayIcon::DoubleClick);
    QTRY_VERIFY_WITH_TIMEOUT(frame->isVisible() && !frame->isMinimized(), 10000);
    QTRY_VERIFY(!frame->trayIcon()->isVisible());
}

void TestDesktop::autostartItemWritesAndRemovesTheEntry()
{
    CMainFrame* frame = m_app->mainFrame();
    QAction* item = frame->commandAction(CommandId::Autostart);
    QVERIFY(item);
    QCOMPARE(item->text(), u"开机自动运行"_s);
    QVERIFY(item->isCheckable());
    // The harness's own configuration folder, as a desktop session reads it at login.
    const QString path = qEnvironmentVariable("XDG_CONFIG_HOME") + u"/autostart/tavolet.desktop"_s;
    QCOMPARE(frame->autostartPath(), path);
    QVERIFY(!QFile::exists(path));
    QVERIFY(!item->isChecked());

    item->trigger();
    QVERIFY(item->isChecked());
    QFile entry(path);
    QVERIFY(entry.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(entry.readAll());
    QVERIFY2(text.contains(u"\nExec=env TAVOLET_DATA_DIR="_s + m_dir.path() + u' ' +
                           QCoreApplication::applicationFilePath() + u" --minimized\n"_s),
             qPrintable(text));
    QProcess validate;
    validate.start(u"desktop-file-validate"_s, {path});
    if (validate.waitForFinished(20000))
        QVERIFY2(validate.exitCode() == 0, validate.readAllStandardOutput().constData());

    // What a desktop's settings did behind the program's back shows at the next opening.
    QVERIFY(QFile::remove(path));
    QMenu* operate = nullptr;
    for (QObject* owner : item->associatedObjects())
        if (auto* menu = qobject_cast<QMenu*>(owner))
            operate = menu;
    QVERIFY(operate);
    QCOMPARE(operate->title(), u"操作"_s);
    emit operate->aboutToShow();
    QVERIFY(!item->isChecked());
    item->trigger();
    QVERIFY(item->isChecked() && QFile::exists(path));

    item->trigger(); // unchecks: the entry goes
    QVERIFY(!item->isChecked());
    QVERIFY(!QFile::exists(path));
}

void TestDesktop::minimizedStartIsInTheTray()
{
    QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), 10000);
    QTemporaryDir other;
    qputenv("TAVOLET_DATA_DIR", other.path().toLocal8Bit());
    CTavoletApp minimized;
    minimized.setStartMinimized(true);
    QVERIFY(minimized.InitInstance());
    qputenv("TAVOLET_DATA_DIR", m_dir.path().toLocal8Bit());
    CMainFrame* frame = minimized.mainFrame();
    QVERIFY(frame->trayIcon()->isVisible());
    QVERIFY(!frame->isVisible());
    emit frame->trayIcon()->activated(QSystemTrayIcon::DoubleClick);
    QTRY_VERIFY_WITH_TIMEOUT(frame->isVisible() && !frame->isMinimized(), 10000);
    QTRY_VERIFY(!frame->trayIcon()->isVisible());
}

QTEST_MAIN(TestDesktop)
#include "tst_desktop.moc"
