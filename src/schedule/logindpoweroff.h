#pragma once

#include "poweroffrequester.h"

#include <QObject>

// Power-off through systemd-logind: org.freedesktop.login1.Manager.PowerOff(false) on the
// system bus, without waiting for the answer on the caller's stack.
class LogindPowerOff final : public QObject, public PowerOffRequester
{
    Q_OBJECT
public:
    explicit LogindPowerOff(QObject* parent = nullptr);

    void requestPowerOff(Done done) override;
};
