#pragma once

#include "poweroffrequester.h"

#include <QObject>

class QDBusError;

// Power-off through systemd-logind: org.freedesktop.login1.Manager.PowerOff(false) on the
// system bus, without waiting for the answer on the caller's stack.
class LogindPowerOff final : public QObject, public PowerOffRequester
{
    Q_OBJECT
public:
    explicit LogindPowerOff(QObject* parent = nullptr);

    void requestPowerOff(Done done) override;

    // The reason shown for logind's error reply: a refusal for want of rights says so in
    // Chinese and points to the polkit rule, with logind's own words after it.
    static QString refusalReason(const QDBusError& error);
};
