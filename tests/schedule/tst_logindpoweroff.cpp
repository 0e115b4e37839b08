#include "logindpoweroff.h"
#include "schedulerrig.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

namespace {

// Runs gdbus against the private system bus the harness started; its standard output.
QString gdbus(const QStringList& args)
{
    QProcess p;
    p.start(u"gdbus"_s, args);
    if (!p.waitForFinished(10'000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

QString mockCall(const QString& method, const QStringList& args)
{
    return gdbus(QStringList{u"call"_s, u"--system"_s, u"-d"_s, u"org.freedesktop.login1"_s,
                             u"-o"_s, u"/org/freedesktop/login1"_s, u"-m"_s,
                             u"org.freedesktop.DBus.Mock."_s + method} +
                 args);
}

} // namespace

class TestLogindPowerOff final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void scheduledSecondCallsPowerOff();
    void refusedCallKeepsTheSchedulerRunning();
};

void TestLogindPowerOff::initTestCase()
{
    QVERIFY2(!qEnvironmentVariableIsEmpty("DBUS_SYSTEM_BUS_ADDRESS"),
             "runs only inside the test harness with a private system bus");
}

void TestLogindPowerOff::scheduledSecondCallsPowerOff()
{
    mockCall(u"ClearCalls"_s, {});
    LogindPowerOff logind;
    SchedulerRig rig(u"2024-05-01 22:29:58"_s, logind);
    rig.form.shutdownBox = true;
    rig.form.shutdownAt = u"22:30:00"_s;
    rig.scheduler.start();
    rig.runUntil(u"2024-05-01 22:30:01"_s);
    QVERIFY(rig.scheduler.powerOffPending());
    QTRY_VERIFY_WITH_TIMEOUT(!rig.scheduler.powerOffPending(), 10'000);
    QVERIFY(rig.status.isEmpty());
    const QString calls = mockCall(u"GetMethodCalls"_s, {u"PowerOff"_s});
    QVERIFY2(calls.contains(u"[<false>]"_s), qPrintable(calls));
}

void TestLogindPowerOff::refusedCallKeepsTheSchedulerRunning()
{
    // logind answers as it does for a user who may not switch the machine off.
    const QString added = mockCall(
        u"AddMethod"_s,
        {u"org.freedesktop.login1.Manager"_s, u"PowerOff"_s, u"b"_s, QString(),
         u"raise dbus.exceptions.DBusException('Interactive authentication "
         u"required.', name='org.freedesktop.DBus.Error.InteractiveAuthorizationRequired')"_s});
    QVERIFY2(added.isEmpty() || added == u"()", qPrintable(added));
    LogindPowerOff logind;
    SchedulerRig rig(u"2024-05-01 22:29:58"_s, logind);
    rig.setTasks({task(u"晚"_s, u"22:30:05"_s, u"22:40:00"_s)});
    rig.form.shutdownBox = true;
    rig.form.shutdownAt = u"22:30:00"_s;
    rig.scheduler.start();
    rig.runUntil(u"2024-05-01 22:30:01"_s);
    QTRY_VERIFY_WITH_TIMEOUT(!rig.scheduler.powerOffPending(), 10'000);
    QCOMPARE(rig.status.size(), 1);
    QVERIFY2(rig.status.front().contains(u"Interactive authentication required."_s),
             qPrintable(rig.status.front()));
    // Said in Chinese, with the way out: the polkit rule in README.
    QVERIFY2(rig.status.front().startsWith(
                 u"定时关机未能执行：这个用户没有关机的权限，系统要求管理员认证"_s) &&
                 rig.status.front().contains(u"polkit 规则"_s),
             qPrintable(rig.status.front()));
    rig.runUntil(u"2024-05-01 22:30:06"_s);
    QCOMPARE(rig.playback.actions().last(), u"2024-05-01 22:30:05 start 晚 顺序播放 30000"_s);
}

QTEST_GUILESS_MAIN(TestLogindPowerOff)
#include "tst_logindpoweroff.moc"
