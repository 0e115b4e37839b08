#include "qttimerfacility.h"

#include <QTimer>

QtTimerFacility::QtTimerFacility(QObject* parent) : QObject(parent) {}

QtTimerFacility::~QtTimerFacility() = default;

void QtTimerFacility::arm(unsigned id, int periodMs)
{
    QTimer*& timer = m_timers[id];
    if (!timer) {
        timer = new QTimer(this);
        timer->setTimerType(Qt::PreciseTimer);
        connect(timer, &QTimer::timeout, this, [this, id] { fire(id); });
    }
    timer->start(periodMs);
}

void QtTimerFacility::kill(unsigned id)
{
    if (auto it = m_timers.find(id); it != m_timers.end())
        it->second->stop();
}

bool QtTimerFacility::isArmed(unsigned id) const
{
    auto it = m_timers.find(id);
    return it != m_timers.end() && it->second->isActive();
}
