#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>

#include <cstdio>

using namespace Qt::Literals::StringLiterals;

// Build-time helper: writes the program icon into a hicolor tree, one PNG per standard size
// not larger than the source picture (a blown-up icon looks worse than a missing size).
// usage: tavolet-iconscale SOURCE.png OUTDIR
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fputs("usage: tavolet-iconscale SOURCE.png OUTDIR\n", stderr);
        return 2;
    }
    const QImage source(args.at(1));
    if (source.isNull()) {
        std::fprintf(stderr, "tavolet-iconscale: cannot read %s\n", qPrintable(args.at(1)));
        return 1;
    }
    const int largest = qMax(source.width(), source.height());
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
        if (size > largest)
            break;
        const QString dir = args.at(2) + u"/%1x%1/apps"_s.arg(size);
        QImage icon = source.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        if (icon.size() != QSize(size, size)) {
            // Centre a non-square picture on a transparent square.
            QImage square(size, size, QImage::Format_ARGB32_Premultiplied);
            square.fill(Qt::transparent);
            QPainter painter(&square);
            painter.drawImage((size - icon.width()) / 2, (size - icon.height()) / 2, icon);
            painter.end();
            icon = square;
        }
        if (!QDir().mkpath(dir) || !icon.save(dir + u"/tavolet.png"_s, "PNG")) {
            std::fprintf(stderr, "tavolet-iconscale: cannot write %s\n", qPrintable(dir));
            return 1;
        }
    }
    return 0;
}
