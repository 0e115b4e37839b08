#include "logindpoweroff.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

using namespace Qt::Literals::StringLiterals;

LogindPowerOff::LogindPowerOff(QObject* parent) : QObject(parent) {}

QString LogindPowerOff::refusalReason(const QDBusError& error)
{
    const QString name = error.name();
    if (name == u"org.freedesktop.DBus.Error.InteractiveAuthorizationRequired" ||
        name == u"org.freedesktop.DBus.Error.AccessDenied")
        // Debian's polkit asks for an administrator's password (auth_admin_keep) when the
        // user has no active session, as a service with lingering on has none.
        return u"这个用户没有关机的权限，系统要求管理员认证（没有用户登录、由后台服务关机时常见；"
               u"可以用 polkit 规则允许这个用户关机，见 README）。系统的回答: %1"_s.arg(
                   error.message());
    return error.message();
}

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
                    done(false, refusalReason(reply.error()));
                else
                    done(true, QString());
            });
}
