// A reference for the memory of the program without a window: the least a Qt Core program
// with the player library takes. It starts an idle libmpv player the way the program does
// (no configuration, no video) and, given a file, plays it once to its end through the null
// output; then it sits idle until it is stopped. With --second it does the same with a second
// player beside the first (what the second player, made at the first cue while something
// plays, costs).
// usage: tavolet-player-floor [--second] [file]
#include <QCoreApplication>

#include <mpv/client.h>

#include <clocale>
#include <cstring>
#include <vector>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    int first = 1;
    int players = 1;
    if (argc > 1 && std::strcmp(argv[1], "--second") == 0) {
        players = 2;
        ++first;
    }
    std::vector<mpv_handle*> handles;
    for (int p = 0; p < players; ++p) {
        mpv_handle* mpv = mpv_create();
        if (!mpv)
            return 1;
        for (const auto& [name, value] : {std::pair{"config", "no"},
                                          {"vo", "null"},
                                          {"ao", "null"},
                                          {"idle", "yes"},
                                          {"terminal", "no"}})
            mpv_set_option_string(mpv, name, value);
        if (mpv_initialize(mpv) < 0)
            return 1;
        if (argc > first) {
            const char* load[] = {"loadfile", argv[first], nullptr};
            mpv_command(mpv, load);
            for (;;) {
                const mpv_event* event = mpv_wait_event(mpv, 10.0);
                if (event->event_id == MPV_EVENT_END_FILE || event->event_id == MPV_EVENT_NONE)
                    break;
            }
        }
        handles.push_back(mpv);
    }
    const int status = app.exec();
    for (mpv_handle* mpv : handles)
        mpv_terminate_destroy(mpv);
    return status;
}
