#include "announcedialog.h"
#include "announcements.h"
#include "commandids.h"
#include "engine.h"
#include "mainframe.h"
#include "playrecord.h"
#include "testview.h"
#include "truecolortoolbar.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSystemTrayIcon>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;

// The window's announcements: the 广播 dialog (its text, zones, chime, times, length, 立即广播
// and 保存为音频文件), the toolbar's 广播 and red 紧急广播 buttons, the emergency's questions,
// its red band with the time it started and its tray icon. With TAVOLET_SHOT_DIR set the
// dialog and the window during an emergency are saved as PNGs there.
class TestAnnounce : public QObject, ViewTestRig
{
    Q_OBJECT
private slots:
    void init() { resetViewRig(); }
    void commandsAreInTheMenuAndAfterTheToolbarButtons();
    void emergencyIsAskedShownAndNotEndedByStopPlaying();
    void dialogSpeaksShowsTheLengthAndSaves();

private:
    static void shot(QWidget* w, const QString& name)
    {
        const QString dir = qEnvironmentVariable("TAVOLET_SHOT_DIR");
        if (!dir.isEmpty())
            QVERIFY(w->grab().save(dir + u'/' + name));
    }
};

void TestAnnounce::commandsAreInTheMenuAndAfterTheToolbarButtons()
{
    CMainFrame frame;
    frame.setView(makeView().release());
    QAction* emergency = frame.commandAction(CommandId::Emergency);
    QVERIFY(emergency && frame.commandAction(CommandId::Announce));
    QCOMPARE(emergency->shortcut(), QKeySequence(u"Ctrl+Shift+E"_s));
    QCOMPARE(frame.commandAction(CommandId::Announce)->text(), u"广播…"_s);
    // On a bar of their own, after the toolbar's buttons in the same row.
    frame.resize(1000, 760);
    frame.show();
    QToolBar* bar = frame.announceBar();
    QCOMPARE(frame.toolBarArea(bar), Qt::TopToolBarArea);
    QVERIFY(!frame.toolBarBreak(bar));
    QCOMPARE(bar->geometry().top(), frame.toolBar()->geometry().top());
    QVERIFY(bar->geometry().left() >= frame.toolBar()->geometry().right());
    QCOMPARE(bar->actions().first()->objectName(), u"toolAnnounce"_s);
    QCOMPARE(bar->widgetForAction(bar->actions().at(1)), frame.emergencyButton());
}

void TestAnnounce::emergencyIsAskedShownAndNotEndedByStopPlaying()
{
    CMainFrame frame;
    frame.setView(makeView().release());
    frame.resize(1000, 760);
    frame.show();
    Engine& engine = frame.view()->engine();
    QStringList asked;
    const qint64 trayBefore = frame.trayIcon()->icon().cacheKey();
    frame.toggleEmergency([&](const QString& q) {
        asked << q;
        return false;
    });
    QVERIFY(!engine.emergencyActive());
    frame.toggleEmergency([&](const QString& q) {
        asked << q;
        return true;
    });
    QVERIFY(engine.emergencyActive());
    QVERIFY(frame.emergencyBand()->isVisible());
    const auto* band = frame.emergencyBand()->findChild<QLabel*>(u"emergencyBandText"_s);
    QCOMPARE(band->text(), u"紧急广播进行中　开始于 10:00:00"_s);
    QCOMPARE(frame.emergencyButton()->text(), u"停止紧急广播"_s);
    QVERIFY(frame.trayIcon()->icon().cacheKey() != trayBefore);
    shot(&frame, u"main-window-emergency.png"_s);
    // "停止当前播放" leaves it on.
    auto* stop = frame.view()->findChild<QPushButton*>(u"idc%1"_s.arg(CommandId::StopPlaying));
    QVERIFY(stop);
    stop->click();
    QVERIFY(engine.emergencyActive());
    frame.toggleEmergency([&](const QString& q) {
        asked << q;
        return true;
    });
    QVERIFY(!engine.emergencyActive());
    QVERIFY(!frame.emergencyBand()->isVisible());
    QCOMPARE(frame.emergencyButton()->text(), u"紧急广播"_s);
    QCOMPARE(asked, (QStringList{u"确定要开始紧急广播吗？"_s, u"确定要开始紧急广播吗？"_s,
                                 u"确定要停止紧急广播吗？"_s}));
    const QList<PlayRecord::Entry> entries = PlayRecord::read(m_dir->path());
    QCOMPARE(entries.at(0).kind, u"紧急广播结束"_s);
    QVERIFY(entries.at(0).detail.contains(u"被停止（窗口）"_s));
    QVERIFY(entries.at(1).detail.startsWith(u"来源：窗口，分区：全校"_s));
}

void TestAnnounce::dialogSpeaksShowsTheLengthAndSaves()
{
    auto view = makeView();
    Engine& engine = view->engine();
    AnnounceDialog dialog(engine);
    dialog.setQuiet(true);
    dialog.show();
    QCOMPARE(dialog.zoneList()->item(0)->text(), u"全校"_s);
    QCOMPARE(dialog.zoneList()->item(0)->checkState(), Qt::Checked);
    QVERIFY(dialog.chimeBox()->isChecked());
    dialog.announceOrStop();
    QVERIFY(dialog.lastMessage().contains(u"请输入"_s));
    QVERIFY(!engine.announcements().announcing());

    dialog.textEdit()->setPlainText(u"请各班班主任到会议室开会，请各班班主任到会议室开会。"_s);
    QTRY_VERIFY_WITH_TIMEOUT(dialog.lengthLabel()->text().startsWith(u"约 "_s), 10000);
    const QString once = dialog.lengthLabel()->text();
    dialog.timesBox()->setValue(2);
    QTRY_VERIFY_WITH_TIMEOUT(dialog.lengthLabel()->text().contains(u"每遍"_s), 10000);
    QVERIFY2(once != dialog.lengthLabel()->text(), qPrintable(once));
    shot(&dialog, u"announce-dialog.png"_s);

    dialog.announceOrStop();
    QVERIFY(engine.announcements().announcing());
    QCOMPARE(dialog.announceButton()->text(), u"停止广播"_s);
    dialog.announceOrStop();
    QVERIFY(!engine.announcements().announcing());
    QCOMPARE(dialog.announceButton()->text(), u"立即广播"_s);
    QVERIFY(dialog.findChild<QLabel*>(u"announceState"_s)->text().contains(u"被停止"_s));

    dialog.saveAsFile();
    const QStringList saved =
        QDir(m_dir->path() + u"/广播录音"_s).entryList({u"*.wav"_s}, QDir::Files);
    QCOMPARE(saved.size(), 1);
    QVERIFY2(saved.first().startsWith(u"请各班班主任到会议室开会请各班"_s),
             qPrintable(saved.first()));
    QVERIFY(dialog.lastMessage().contains(u"已保存为"_s));
    QVERIFY(QFileInfo(m_dir->path() + u"/广播录音/"_s + saved.first()).size() > 22050 * 2 * 5);
}

QTEST_MAIN(TestAnnounce)
#include "tst_announce.moc"
