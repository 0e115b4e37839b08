#include "announcecommand.h"
#include "consolecommand.h"
#include "dumpcommand.h"
#include "importholidayscommand.h"
#include "logcommand.h"
#include "plancommand.h"
#include "zonescommand.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace {

void printUsage()
{
    std::fputs(
        "用法 usage: tavolet-cli dump [--data DIR]\n"
        "       tavolet-cli plan [--data DIR] --from \"YYYY-MM-DD HH:MM:SS\" "
        "--to \"YYYY-MM-DD HH:MM:SS\" [--zone NAME]\n"
        "       tavolet-cli import-holidays FILE [--data DIR] [--dry-run]\n"
        "       tavolet-cli log [--data DIR] [--day YYYY-MM-DD]\n"
        "       tavolet-cli zones [--data DIR]\n"
        "       tavolet-cli zones set ZONE [ROOM...|本机] | remove ZONE | volume ZONE PERCENT"
        " [--data DIR]\n"
        "       tavolet-cli zones assign TASK ZONE...|全校 [--data DIR]\n"
        "       tavolet-cli console enable [--port P] [--listen ADDR] [--http] "
        "--password-file FILE [--data DIR]\n"
        "       tavolet-cli console disable [--data DIR]\n"
        "       tavolet-cli console token add|remove NAME [--data DIR]\n"
        "       tavolet-cli announce --text TEXT | --file FILE [--zone ZONE]... "
        "[--no-chime] [--times N] [--detach] [--data DIR]\n"
        "       tavolet-cli emergency start [--file FILE | --text TEXT] [--data DIR]\n"
        "       tavolet-cli emergency stop [--data DIR]\n",
        stderr);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        printUsage();
        return 2;
    }
    const QString command = args.takeFirst();
    if (command == u"dump")
        return runDump(args);
    if (command == u"plan")
        return runPlan(args);
    if (command == u"import-holidays")
        return runImportHolidays(args);
    if (command == u"zones")
        return runZones(args);
    if (command == u"log")
        return runLog(args);
    if (command == u"console")
        return runConsole(args);
    if (command == u"announce")
        return runAnnounce(args);
    if (command == u"emergency")
        return runEmergency(args);
    printUsage();
    return 2;
}
