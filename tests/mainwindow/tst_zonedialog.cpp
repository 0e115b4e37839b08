#include "audiooutput.h"
#include "commandids.h"
#include "mainframe.h"
#include "taskfile.h"
#include "tavoletapp.h"
#include "zonedialog.h"
#include "zones.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

// "分区设置…" through the real program on a private X server, with a real snapserver and six
// rooms: the rooms the server knows with their state, zones made and filled by clicking,
// the files written, and the running program taking them up.
class TestZoneDialog final : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY2(!qEnvironmentVariableIsEmpty("TAVOLET_SNAP_CONTROL"), "needs snapzones");
        QVERIFY(WriteTaskFile(m_dir.path(), {TaskRecord{u"早操"_s,
                                                        u"07:30:00"_s,
                                                        u"08:00:00"_s,
                                                        u"65535"_s,
                                                        u"每天"_s,
                                                        u"顺序播放"_s,
                                                        {}}}));
        AudioOutputSettings settings;
        settings.kind = AudioOutputSettings::Kind::Broadcast;
        settings.stream = qEnvironmentVariable("TAVOLET_SNAP_STREAM");
        settings.control = qEnvironmentVariable("TAVOLET_SNAP_CONTROL");
        QVERIFY(settings.write(m_dir.path()));
        qputenv("TAVOLET_DATA_DIR", m_dir.path().toLocal8Bit());
        m_app = std::make_unique<CTavoletApp>();
        QVERIFY(m_app->InitInstance());
        QVERIFY(QTest::qWaitForWindowExposed(m_app->mainFrame()));
    }

    void zonesAreMadeInTheDialog()
    {
        QAction* action = m_app->mainFrame()->commandAction(CommandId::Zones);
        QVERIFY(action && action->isEnabled());
        QCOMPARE(action->text(), u"分区设置…"_s);
        QVERIFY(
            m_app->mainFrame()->menuBar()->actions().first()->menu()->actions().contains(action));
        bool seen = false;
        // The rooms are known once the program has talked to the server.
        QTest::qWait(1500);
        QTimer::singleShot(0, this, [&] {
            ZoneDialog* dialog = nullptr;
            QTRY_VERIFY(dialog = qobject_cast<ZoneDialog*>(QApplication::activeModalWidget()));
            const auto closer = qScopeGuard([dialog] {
                if (dialog->isVisible())
                    dialog->reject();
            });
            QVERIFY(QTest::qWaitForWindowExposed(dialog));
            QTableWidget* rooms = dialog->roomTable();
            // 本机 and the six rooms, every one connected and in no zone yet.
            QCOMPARE(rooms->rowCount(), 7);
            QCOMPARE(rooms->item(0, 1)->text(), u"本机"_s);
            for (int r = 1; r < 7; ++r) {
                QCOMPARE(rooms->item(r, 3)->text(), u"已连接"_s);
                QCOMPARE(rooms->item(r, 4)->text(), u"未分区"_s);
            }
            QVERIFY(!rooms->isEnabled());
            QVERIFY(dialog->addZone(u"教学楼"_s));
            QVERIFY(dialog->addZone(u"办公室"_s));
            // A reserved word is refused, in the dialog.
            QVERIFY(!dialog->addZone(u"全校"_s));
            QVERIFY(dialog->findChild<QLabel*>(u"zoneError"_s)->isVisible());
            QVERIFY(dialog->sourceLabel()->text().contains(u"name=Tavolet-2&mode=server"_s));

            const auto click = [rooms](int row) {
                const QRect cell = rooms->visualItemRect(rooms->item(row, 0));
                QTest::mouseClick(rooms->viewport(), Qt::LeftButton, {},
                                  QPoint(cell.left() + 10, cell.center().y()));
            };
            // 办公室 is current: 本机. Then 教学楼: two rooms, 70 %.
            click(0);
            dialog->zoneList()->setCurrentRow(0);
            click(1);
            click(2);
            dialog->volumeBox()->setValue(70);
            QCOMPARE(rooms->item(1, 4)->text(), u"教学楼"_s);
            QCOMPARE(dialog->zoneList()->item(1)->text(),
                     u"办公室（0 个教室，本机，音量 100 %）"_s);
            if (const QString shots = qEnvironmentVariable("TAVOLET_SHOTS"); !shots.isEmpty())
                QVERIFY(dialog->grab().save(shots + u"/dialog-zones.png"_s));
            QVERIFY(
                dialog->grab().save(QStringLiteral(TAVOLET_TEST_BINARY_DIR "/zone-dialog.png")));
            seen = true;
            QTest::mouseClick(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok),
                              Qt::LeftButton);
        });
        action->trigger();
        QVERIFY(seen);
        const ZoneSet zones = ZoneSet::read(m_dir.path());
        QCOMPARE(zones.zones().size(), 2);
        QCOMPARE(zones.zones()[0].name, u"教学楼"_s);
        QCOMPARE(zones.zones()[0].rooms, (QStringList{u"room1"_s, u"room2#2"_s}));
        QCOMPARE(zones.zones()[0].volume, 70);
        QVERIFY(zones.zones()[1].local);
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<CTavoletApp> m_app;
};

QTEST_MAIN(TestZoneDialog)
#include "tst_zonedialog.moc"
