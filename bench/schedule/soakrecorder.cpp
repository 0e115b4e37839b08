#include "soakrecorder.h"

#include <algorithm>

void SoakRecorder::handled(unsigned id, qint64 secs, qint64 nowUs)
{
    ++m_counts[secs][id];
    if (id == 0)
        m_startLatenessUs.try_emplace(secs, nowUs - secs * 1000000);
}

void SoakRecorder::started(qint64 secs, qint64 dueSecs)
{
    m_starts.emplace_back(secs, dueSecs);
}

SoakRecorder::Figures SoakRecorder::figures(qint64 first, qint64 last) const
{
    Figures f;
    std::vector<qint64> lateness;
    for (qint64 s = first; s <= last; ++s) {
        ++f.seconds;
        const auto it = m_counts.find(s);
        bool once = true;
        for (unsigned id : kChecks) {
            const int n = it == m_counts.end() ? 0 : it->second.count(id) ? it->second.at(id) : 0;
            f.missed += n == 0;
            f.doubled += n > 1;
            once = once && n == 1;
        }
        f.handled += once;
        if (const auto l = m_startLatenessUs.find(s); l != m_startLatenessUs.end()) {
            lateness.push_back(l->second);
            f.lateOver1s += l->second >= 1000000;
            f.over10ms += l->second > 10000;
            f.over20ms += l->second > 20000;
        }
    }
    for (const auto& [secs, due] : m_starts) {
        if (due < first || due > last)
            continue;
        ++f.starts;
        f.startsWrong += secs != due;
    }
    if (!lateness.empty()) {
        std::sort(lateness.begin(), lateness.end());
        const auto at = [&lateness](double q) {
            const auto i = static_cast<size_t>(q * static_cast<double>(lateness.size() - 1));
            return static_cast<double>(lateness[i]) / 1000.0;
        };
        f.medianMs = at(0.5);
        f.p99Ms = at(0.99);
        f.maxMs = static_cast<double>(lateness.back()) / 1000.0;
    }
    return f;
}
