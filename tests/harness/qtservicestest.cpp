#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QSystemTrayIcon>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// What a Qt program sees of the services the harness starts: the X server, the tray host
// and the private buses.
class QtServicesTest final : public QObject
{
    Q_OBJECT

private slots:
    void usesTheXServer() { QCOMPARE(QGuiApplication::platformName(), u"xcb"_s); }

    void trayIsAvailable() { QVERIFY(QSystemTrayIcon::isSystemTrayAvailable()); }

    void reachesTheMockServices()
    {
        QDBusConnection session = QDBusConnection::sessionBus();
        QVERIFY(session.isConnected());
        QVERIFY(session.interface()->isServiceRegistered(u"org.freedesktop.ScreenSaver"_s));
        QDBusConnection system = QDBusConnection::systemBus();
        QVERIFY(system.isConnected());
        QVERIFY(system.interface()->isServiceRegistered(u"org.freedesktop.login1"_s));
    }
};

QTEST_MAIN(QtServicesTest)
#include "qtservicestest.moc"
