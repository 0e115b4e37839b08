#include "logindpoweroff.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

using namespace Qt::Literals::StringLiterals;

LogindPowerOff::LogindPowerOff(QObject* parent) : QObject(parent) {}

void LogindPowerOff::requestPowerOff(Done done)
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        const QString reason = bus.lastError().message();
        done(false, reason.isEmpty() ? u"无法连接系统总线"_s : reason);
        return;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(u"org.freedesktop.login1"_s, u"/org/freedesktop/login1"_s,
                                       u"org.freedesktop.login1.Manager"_s, u"PowerOff"_s);
    // false: no interactive authentication; a refusal comes back as an error reply.
    call << false;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [done = std::move(done)](QDBusPendingCallWatcher* w) {
                const QDBusPendingReply<> reply = *w;
                w->deleteLater();
                if (reply.isError())
                    done(false, reply.error().message());
                else
                    done(true, QString());
            });
}
