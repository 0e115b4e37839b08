// The live voice's way from a microphone to a sink, alone: what the 实时喊话 page starts when
// the voice is heard on this computer. Runs until its standard input closes, printing for
// every line read the latency the sound server reports (capture + playback, ms); then how
// many fragments were dropped. For bench/announce/live-bench.
//
// usage: tavolet-live-probe SOURCE SINK
#include "livevoice.h"

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SOURCE SINK\n", argv[0]);
        return 2;
    }
    QString error;
    auto voice = LiveVoice::start(
        QString::fromLocal8Bit(argv[1]), {QByteArray(), argv[2]},
        [](const QString& why) { std::fprintf(stderr, "lost: %s\n", qPrintable(why)); }, &error);
    if (!voice) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
        std::printf("%.1f %lld\n", voice->reportedLatencyMs(),
                    static_cast<long long>(voice->dropped()));
        std::fflush(stdout);
    }
    std::printf("dropped %lld\n", static_cast<long long>(voice->dropped()));
    return 0;
}
