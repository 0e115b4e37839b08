#include "tavoletapp.h"

#include <QApplication>

#include <clocale>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // The player library reads numbers in the C locale.
    std::setlocale(LC_NUMERIC, "C");
    CTavoletApp tavolet;
    if (!tavolet.InitInstance())
        return 1;
    return app.exec();
}
