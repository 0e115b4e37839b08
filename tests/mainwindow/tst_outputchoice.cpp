#include "audiooutput.h"
#include "commandids.h"
#include "mainframe.h"
#include "outputdialog.h"
#include "outputrouter.h"
#include "tavoletapp.h"
#include "tavoletview.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <signal.h>

using namespace Qt::Literals::StringLiterals;

// "声音输出…" through the real program on a private X server, with a real snapserver and its
// rooms: the dialog, the file it writes, and the status bar following the server.
class TestOutputChoice final : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY2(!qEnvironmentVariableIsEmpty("TAVOLET_SNAP_STREAM"), "needs the snapcast service");
        qputenv("TAVOLET_DATA_DIR", m_dir.path().toLocal8Bit());
        m_app = std::make_unique<CTavoletApp>();
        QVERIFY(m_app->InitInstance());
        QVERIFY(QTest::qWaitForWindowExposed(m_app->mainFrame()));
    }

    // The sound server's sinks, by the names the desktop's sound settings show: a second
    // sink with a Chinese description beside the harness's null sink. None of the player's
    // plugins and backends (ALSA's null, jack, oss, resamplers; "Default (…)") is offered.
    void theDevicesAreTheSoundServersSinks()
    {
        QProcess pactl;
        pactl.start(u"pactl"_s, {u"load-module"_s, u"module-null-sink"_s, u"sink_name=classroom"_s,
                                 u"sink_properties=device.description=三楼教室音箱"_s});
        QVERIFY(pactl.waitForFinished(10000) && pactl.exitCode() == 0);
        pactl.start(u"pactl"_s, {u"list"_s, u"sinks"_s});
        QVERIFY(pactl.waitForFinished(10000) && pactl.exitCode() == 0);
        QStringList sinks;
        for (const QString& line : QString::fromUtf8(pactl.readAllStandardOutput()).split(u'\n'))
            if (line.trimmed().startsWith(u"Description: "_s))
                sinks << line.trimmed().mid(13);
        QVERIFY2(sinks.contains(u"三楼教室音箱"_s), qPrintable(sinks.join(u", "_s)));

        QStringList offered;
        QTimer::singleShot(0, this, [&] {
            OutputDialog* dialog = nullptr;
            QTRY_VERIFY(dialog = qobject_cast<OutputDialog*>(QApplication::activeModalWidget()));
            for (int i = 0; i < dialog->deviceBox()->count(); ++i)
                offered << dialog->deviceBox()->itemText(i);
            dialog->reject();
        });
        m_app->mainFrame()->commandAction(CommandId::AudioOutput)->trigger();
        QCOMPARE(offered.value(0), u"默认设备"_s);
        QStringList expected = sinks;
        expected.sort();
        QStringList rest = offered.mid(1);
        rest.sort();
        QCOMPARE(rest, expected);
    }

    void theDialogChoosesTheBroadcast()
    {
        CMainFrame* frame = m_app->mainFrame();
        QCOMPARE(frame->statusPane(2)->text(), u"声音输出：本机"_s);
        QAction* action = frame->commandAction(CommandId::AudioOutput);
        QVERIFY(action && action->isEnabled());
        QCOMPARE(action->text(), u"声音输出…"_s);
        // The command sits in the 操作 menu.
        QCOMPARE(frame->menuBar()->actions().first()->text(), u"操作"_s);
        QVERIFY(frame->menuBar()->actions().first()->menu()->actions().contains(action));

        const QString stream = qEnvironmentVariable("TAVOLET_SNAP_STREAM");
        bool seen = false;
        QTimer::singleShot(0, this, [&] {
            auto* dialog = qobject_cast<OutputDialog*>(QApplication::activeModalWidget());
            QTRY_VERIFY(dialog = qobject_cast<OutputDialog*>(QApplication::activeModalWidget()));
            // A failed check must not leave the modal dialog open.
            const auto closer = qScopeGuard([dialog] {
                if (dialog->isVisible())
                    dialog->reject();
            });
            QVERIFY(QTest::qWaitForWindowExposed(dialog));
            QVERIFY(dialog->localButton()->isChecked());
            QCOMPARE(dialog->deviceBox()->itemText(0), u"默认设备"_s);
            QVERIFY(!dialog->streamEdit()->isEnabled());
            QRadioButton* broadcast = dialog->broadcastButton();
            QTest::mouseClick(broadcast, Qt::LeftButton, {}, QPoint(8, broadcast->height() / 2));
            QVERIFY(dialog->streamEdit()->isEnabled());
            // An address without a port is refused in the dialog.
            dialog->streamEdit()->selectAll();
            QTest::keyClicks(dialog->streamEdit(), u"127.0.0.1"_s);
            auto* ok = dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
            QTest::mouseClick(ok, Qt::LeftButton);
            QVERIFY(dialog->isVisible());
            QVERIFY(dialog->findChild<QLabel*>(u"outputError"_s)->isVisible());
            dialog->streamEdit()->selectAll();
            QTest::keyClicks(dialog->streamEdit(), stream);
            dialog->grab().save(QStringLiteral(TAVOLET_TEST_BINARY_DIR "/output-dialog.png"));
            seen = true;
            QTest::mouseClick(ok, Qt::LeftButton);
        });
        action->trigger();
        QVERIFY(seen);

        QFile file(m_dir.filePath(u"output.conf"_s));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray conf = file.readAll();
        QVERIFY2(conf.contains("output=snapcast\n"), conf.constData());
        QVERIFY2(conf.contains(QByteArray("stream=" + stream.toUtf8() + "\n")), conf.constData());
        QTRY_COMPARE_WITH_TIMEOUT(frame->statusPane(2)->text(), u"声音输出：全校广播 (Snapcast)"_s,
                                  5000);
        OutputRouter& output = frame->view()->output();
        QVERIFY(output.broadcasting());
        QVERIFY(output.leadMs() >= 0);
    }

    void theStatusBarFollowsTheServer()
    {
        CMainFrame* frame = m_app->mainFrame();
        QFile pidFile(qEnvironmentVariable("TAVOLET_SNAP_DIR") + u"/server.pid"_s);
        QVERIFY(pidFile.open(QIODevice::ReadOnly));
        QCOMPARE(::kill(pid_t(pidFile.readAll().trimmed().toLongLong()), SIGTERM), 0);
        QTRY_COMPARE_WITH_TIMEOUT(frame->statusPane(2)->text(), u"全校广播不可用，已改为本机播放"_s,
                                  5000);
        QCOMPARE(frame->view()->output().leadMs(), 0);
        // A new start of the program reads the choice back.
        QCOMPARE(AudioOutputSettings::read(m_dir.path()).kind,
                 AudioOutputSettings::Kind::Broadcast);
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<CTavoletApp> m_app;
};

QTEST_MAIN(TestOutputChoice)
#include "tst_outputchoice.moc"
