// Writes the program's pictures into the resource folder given as the only argument.
#include "artwork.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>

namespace {

bool save(const QImage& image, const QString& path)
{
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-artwork RESOURCE_DIR\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    out.mkpath(QStringLiteral("bitmaps"));
    out.mkpath(QStringLiteral("icons"));
    bool ok = true;
    const char* const names[] = {"0", "1", "2", "3",     "4",     "5",   "6",
                                 "7", "8", "9", "colon", "blank", "dash"};
    for (int i = 0; i < 13; ++i) {
        const QString stem =
            out.filePath(QStringLiteral("bitmaps/led-%1").arg(QLatin1StringView(names[i])));
        ok &= save(ledPicture(i, 1), stem + QStringLiteral(".png"));
        ok &= save(ledPicture(i, 2), stem + QStringLiteral("@2x.png"));
    }
    for (const auto& [id, hot] : {std::pair{133, false}, std::pair{211, true}}) {
        const QString stem = out.filePath(QStringLiteral("bitmaps/toolbar-%1").arg(id));
        ok &= save(toolbarStrip(hot, 1), stem + QStringLiteral(".png"));
        ok &= save(toolbarStrip(hot, 2), stem + QStringLiteral("@2x.png"));
    }
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        ok &= save(programIcon(size, false),
                   out.filePath(QStringLiteral("icons/tavolet-%1.png").arg(size)));
    for (int size : {16, 22, 24, 32, 48})
        ok &= save(programIcon(size, true),
                   out.filePath(QStringLiteral("icons/tray-%1.png").arg(size)));
    QFile svg(out.filePath(QStringLiteral("icons/tavolet.svg")));
    ok &= svg.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
          svg.write(programIconSvg().toUtf8()) > 0;
    return ok ? 0 : 1;
}
