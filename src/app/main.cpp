#include "allocatortuning.h"
#include "headlessprogram.h"
#include "mainframe.h"
#include "reloadreport.h"
#include "stopsignals.h"
#include "tavoletapp.h"
#include "tavoletview.h"

#include <QApplication>

#include <climits>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>

#include <unistd.h>

namespace {

bool hasOption(int argc, char* argv[], const char* option)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], option) == 0)
            return true;
    return false;
}

constexpr char kUsage[] = "用法 usage: tavolet [--minimized | --headless]\n"
                          "  --minimized  启动后缩小到托盘（没有托盘时缩小为窗口）\n"
                          "               start minimized to the tray (minimized without a tray)\n"
                          "  --headless   没有窗口、不需要显示器，按时间表播放\n"
                          "               play the timetable without a window or display server\n";

// Replaces this process by the program without a window: beside this executable (the build
// folder) or in the library folder of the installation. The process stays the same one, so
// that a service manager watching it sees no change. Returns only when neither is there.
void execHeadlessProgram(char* argv[])
{
    char self[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return;
    std::string dir(self, static_cast<size_t>(length));
    dir.erase(dir.rfind('/') + 1);
    for (const char* relative : {"tavolet-headless", TAVOLET_HEADLESS_FROM_BINDIR}) {
        const std::string path = dir + relative;
        if (::access(path.c_str(), X_OK) == 0)
            ::execv(path.c_str(), argv);
    }
}

} // namespace

int main(int argc, char* argv[])
{
    tuneAllocatorForLongRuns();
    if (hasOption(argc, argv, "--help") || hasOption(argc, argv, "-h")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // Decided before any Qt Gui object exists: without a window no display is needed. The
    // program without a window is a program of its own, which loads none of the window's
    // libraries (some megabytes of memory less for as long as it runs); this one only runs
    // it in its own place when it is not there.
    if (hasOption(argc, argv, "--headless")) {
        execHeadlessProgram(argv);
        return runHeadless(argc, argv);
    }
    QApplication app(argc, argv);
    // The player library reads numbers in the C locale.
    std::setlocale(LC_NUMERIC, "C");
    CTavoletApp tavolet;
    tavolet.setStartMinimized(hasOption(argc, argv, "--minimized"));
    if (!tavolet.InitInstance())
        return tavolet.exitCode();
    // A logout or kill ends the window as 退出 does, without the question; SIGHUP reads the
    // data folder again, as it does for the program without a window.
    StopSignals stops;
    QObject::connect(&stops, &StopSignals::stopRequested, &app, [&tavolet](int number) {
        qInfo("tavolet: 收到信号 %d，退出 (stopped by signal %d)", number, number);
        tavolet.mainFrame()->exitProgram(0);
    });
    QObject::connect(&stops, &StopSignals::reloadRequested, &app, [&tavolet] {
        CTavoletView* view = tavolet.mainFrame()->view();
        qInfo("%s", qPrintable(ReloadReport(view->dataDir(), view->session().reload())));
    });
    return app.exec();
}
