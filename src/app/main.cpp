#include "tavoletapp.h"

#include <QApplication>

#include <clocale>
#include <malloc.h>

int main(int argc, char* argv[])
{
    // The player's decoder and output threads would each get an allocator arena of their
    // own, which grows with every item played and is never given back. The program runs for
    // months: two arenas keep its memory flat.
    mallopt(M_ARENA_MAX, 2);
    QApplication app(argc, argv);
    // The player library reads numbers in the C locale.
    std::setlocale(LC_NUMERIC, "C");
    CTavoletApp tavolet;
    if (!tavolet.InitInstance())
        return 1;
    return app.exec();
}
