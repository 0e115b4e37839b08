#pragma once

#include <functional>

// The view's window timers: each timer has a numeric id and a period, and every expiry calls
// the one handler with the id. arm() on a running id restarts its period, as SetTimer does.
class TimerFacility
{
public:
    using Handler = std::function<void(unsigned id)>;

    virtual ~TimerFacility() = default;
    virtual void arm(unsigned id, int periodMs) = 0;
    virtual void kill(unsigned id) = 0;
    virtual bool isArmed(unsigned id) const = 0;

    void setHandler(Handler handler) { m_handler = std::move(handler); }

protected:
    void fire(unsigned id)
    {
        if (m_handler)
            m_handler(id);
    }

private:
    Handler m_handler;
};
