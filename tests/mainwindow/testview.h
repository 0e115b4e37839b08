#pragma once

#include "tavoletview.h"

#include <memory>

// The real main form on a test's data folder, simulated clock and timers and answered
// prompts, after its initial update.
inline std::unique_ptr<CTavoletView> makeTestView(const QString& dataDir, Clock& clock,
                                                  TimerFacility& timers, UserPrompts& prompts)
{
    ViewEnvironment environment;
    environment.dataDir = dataDir;
    environment.clock = &clock;
    environment.timers = &timers;
    environment.prompts = &prompts;
    auto view = std::make_unique<CTavoletView>(environment);
    view->OnInitialUpdate();
    return view;
}
