#include "headlessprogram.h"
#include "tavoletapp.h"

#include <QApplication>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <malloc.h>

namespace {

bool hasOption(int argc, char* argv[], const char* option)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], option) == 0)
            return true;
    return false;
}

constexpr char kUsage[] = "usage: tavolet [--minimized | --headless]\n"
                          "  --minimized  start minimized to the tray (minimized without a tray)\n"
                          "  --headless   play the timetable without a window or display server\n";

} // namespace

int main(int argc, char* argv[])
{
    // The program runs for months, playing item after item, so its memory has to stay flat.
    // The player's decoder and output threads would each get an allocator arena of their
    // own, which grows with every item played and is never given back: two arenas are enough.
    mallopt(M_ARENA_MAX, 2);
    // Each item's demuxer and decoder buffers take a few megabytes. By default the allocator
    // raises its mmap threshold to the largest block freed, so later buffers come from the
    // heap, fragment it and stay resident (about 10 MiB more every few items). A fixed
    // threshold keeps large buffers in their own mappings, which are returned when freed.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024);
    if (hasOption(argc, argv, "--help") || hasOption(argc, argv, "-h")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // Decided before any Qt Gui object exists: without a window no display is needed.
    if (hasOption(argc, argv, "--headless"))
        return runHeadless(argc, argv);
    QApplication app(argc, argv);
    // The player library reads numbers in the C locale.
    std::setlocale(LC_NUMERIC, "C");
    CTavoletApp tavolet;
    tavolet.setStartMinimized(hasOption(argc, argv, "--minimized"));
    if (!tavolet.InitInstance())
        return tavolet.exitCode();
    return app.exec();
}
