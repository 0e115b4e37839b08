#pragma once

#include <QtGlobal>

#include <map>
#include <utility>
#include <vector>

// Counts how often each check handled each second and how late after the second began, and
// reports the figures of a soak run over the seconds first..last.
class SoakRecorder
{
public:
    // One handling of check id for second secs, at wall time nowUs (microseconds).
    void handled(unsigned id, qint64 secs, qint64 nowUs);
    // A task started at wall second secs that was due at dueSecs.
    void started(qint64 secs, qint64 dueSecs);

    struct Figures
    {
        qint64 seconds = 0;    // seconds in the window
        qint64 handled = 0;    // seconds every check handled exactly once
        qint64 missed = 0;     // (check, second) pairs never handled
        qint64 doubled = 0;    // (check, second) pairs handled more than once
        qint64 lateOver1s = 0; // start-check handlings a whole second or more late
        double medianMs = 0, p99Ms = 0, maxMs = 0; // start-check lateness
        qint64 over10ms = 0, over20ms = 0;
        qint64 starts = 0, startsWrong = 0; // starts of the tasks due in the window
    };
    Figures figures(qint64 first, qint64 last) const;

private:
    static constexpr unsigned kChecks[] = {0};
    std::map<qint64, std::map<unsigned, int>> m_counts;
    std::map<qint64, qint64> m_startLatenessUs;      // first start-check handling per second
    std::vector<std::pair<qint64, qint64>> m_starts; // (wall second, due second)
};
