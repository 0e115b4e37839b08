#pragma once

#include "timerfacility.h"

#include <QObject>

#include <map>

class QTimer;

// Window timers on the Qt event loop, one QTimer per id.
class QtTimerFacility final : public QObject, public TimerFacility
{
    Q_OBJECT
public:
    explicit QtTimerFacility(QObject* parent = nullptr);
    ~QtTimerFacility() override;

    void arm(unsigned id, int periodMs) override;
    void kill(unsigned id) override;
    bool isArmed(unsigned id) const override;

private:
    std::map<unsigned, QTimer*> m_timers;
};
