// A reference for the memory of the program without a window: the least a Qt Core program
// with the player library takes. It starts an idle libmpv player the way the program does
// (no configuration, no video) and, given a file, plays it once to its end through the null
// output; then it sits idle until it is stopped.
// usage: tavolet-player-floor [file]
#include <QCoreApplication>

#include <mpv/client.h>

#include <clocale>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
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
    if (argc > 1) {
        const char* load[] = {"loadfile", argv[1], nullptr};
        mpv_command(mpv, load);
        for (;;) {
            const mpv_event* event = mpv_wait_event(mpv, 10.0);
            if (event->event_id == MPV_EVENT_END_FILE || event->event_id == MPV_EVENT_NONE)
                break;
        }
    }
    const int status = app.exec();
    mpv_terminate_destroy(mpv);
    return status;
}
