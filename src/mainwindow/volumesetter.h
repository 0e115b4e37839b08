#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

// Sets the system volume on a thread of its own, so that a slow or hanging sound server
// never stalls the window. Moves of the slider are coalesced: while one value is being set,
// only the latest of the values asked for meanwhile is set next.
class VolumeSetter
{
public:
    using Apply = std::function<void(int)>;
    // By default the values go to the system mixer.
    explicit VolumeSetter(Apply apply = {});
    ~VolumeSetter();
    VolumeSetter(const VolumeSetter&) = delete;
    VolumeSetter& operator=(const VolumeSetter&) = delete;

    // Returns at once; the value is set soon after, unless a later one replaces it first.
    void request(int value);
    // Waits until every value asked for so far has been dealt with (for tests and exit).
    void waitIdle();

private:
    void run();

    Apply m_apply;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::optional<int> m_pending;
    bool m_busy = false;
    bool m_stop = false;
    std::thread m_thread;
};
