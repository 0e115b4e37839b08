#pragma once

#include "fakeprompts.h"
#include "playbackfakes.h"
#include "simulatedtime.h"
#include "tavoletview.h"

#include <QDateTime>
#include <QTemporaryDir>

#include <memory>

// The real main form on a test's data folder, simulated clock and timers and answered
// prompts, after its initial update.
// With a player given, the form plays through it instead of libmpv.
inline std::unique_ptr<CTavoletView> makeTestView(const QString& dataDir, Clock& clock,
                                                  TimerFacility& timers, UserPrompts& prompts,
                                                  MediaPlayer* player = nullptr)
{
    ViewEnvironment environment;
    environment.dataDir = dataDir;
    environment.clock = &clock;
    environment.timers = &timers;
    environment.prompts = &prompts;
    environment.player = player;
    auto view = std::make_unique<CTavoletView>(environment);
    view->OnInitialUpdate();
    return view;
}

// What a test of the main form keeps around it: a fresh data folder, a simulated clock with
// its timers, answered prompts, and a player scripted on the simulated clock in place of
// libmpv, as these tests look at the form, not at the sound. A test class derives from it
// after QObject and calls resetViewRig() in its init().
class ViewTestRig
{
protected:
    void resetViewRig()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_timers = std::make_unique<ManualTimerFacility>(m_clock);
        m_prompts = FakePrompts();
        m_player = std::make_unique<ScriptedPlayer>(m_clock);
    }
    std::unique_ptr<CTavoletView> makeView()
    {
        return makeTestView(m_dir->path(), m_clock, *m_timers, m_prompts, m_player.get());
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    // Thursday 2026-12-24 10:00:00 local time.
    SimulatedClock m_clock{QDateTime(QDate(2026, 12, 24), QTime(10, 0)).toMSecsSinceEpoch()};
    std::unique_ptr<ManualTimerFacility> m_timers;
    FakePrompts m_prompts;
    std::unique_ptr<ScriptedPlayer> m_player;
};
