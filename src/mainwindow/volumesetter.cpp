#include "volumesetter.h"

#include "systemvolume.h"

VolumeSetter::VolumeSetter(Apply apply)
    : m_apply(apply ? std::move(apply) : Apply([](int value) { SetSystemVolume(value); })),
      m_thread([this] { run(); })
{}

VolumeSetter::~VolumeSetter()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void VolumeSetter::request(int value)
{
    {
        const std::lock_guard lock(m_mutex);
        m_pending = value;
    }
    m_wake.notify_one();
}

void VolumeSetter::waitIdle()
{
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return !m_pending && !m_busy; });
}

void VolumeSetter::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || m_pending; });
        if (m_stop)
            return;
        const int value = *m_pending;
        m_pending.reset();
        m_busy = true;
        lock.unlock();
        m_apply(value);
        lock.lock();
        m_busy = false;
        if (!m_pending)
            m_idle.notify_all();
    }
}
