// The program without a window as a program of its own: Qt Core, the player and the
// timetable, none of the window's libraries. `tavolet --headless` hands over to it.
#include "allocatortuning.h"
#include "headlessprogram.h"

int main(int argc, char* argv[])
{
    tuneAllocatorForLongRuns();
    return runHeadless(argc, argv);
}
