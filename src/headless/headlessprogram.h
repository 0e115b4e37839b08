#pragma once

#include "engine.h"

#include <memory>

class EngineConsoleBackend;

// The timetable and its playback without a window: the engine on the wall clock, the player
// into the sound server, the power-off through logind. It needs no display server, only the
// event loop of a QCoreApplication; what the window shows in its status bar goes to the log.
class HeadlessProgram final
{
public:
    // The environment's player, when none is given, plays into the sound server.
    explicit HeadlessProgram(EngineEnvironment environment);
    // Stops the engine.
    ~HeadlessProgram();

    // Loads the data, starts the scheduler and follows outside changes to the files.
    void start();
    Engine& engine() const { return *m_engine; }

private:
    std::unique_ptr<Engine> m_engine;
    std::unique_ptr<EngineConsoleBackend> m_console;
};

// `tavolet --headless`: holds the data folder as the window does (a second program on the
// same folder does not start), runs until SIGTERM or SIGINT, reloads on SIGHUP. Returns the
// exit status: 0 after a stop by signal, 3 when another program holds the folder.
int runHeadless(int argc, char* argv[]);
