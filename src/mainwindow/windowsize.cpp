#include "windowsize.h"

#include "ini/atomicfile.h"

#include <QDir>
#include <QFile>

using namespace Qt::Literals::StringLiterals;

namespace {
// Far beyond any screen; a larger number is a damaged file, not a size.
constexpr int kLargest = 20000;
} // namespace

QString WindowSize::fileName()
{
    return u"window.conf"_s;
}

WindowSize WindowSize::read(const QString& dataDir)
{
    WindowSize result;
    QFile file(QDir(dataDir).filePath(fileName()));
    if (!file.open(QIODevice::ReadOnly))
        return result;
    int width = 0;
    int height = 0;
    // A few short lines; anything longer is not ours.
    const QList<QByteArray> lines = file.read(4096).split('\n');
    for (const QByteArray& raw : lines) {
        const QByteArray line = raw.trimmed();
        const qsizetype eq = line.indexOf('=');
        if (eq <= 0)
            continue;
        const QByteArray key = line.left(eq).trimmed();
        const QByteArray value = line.mid(eq + 1).trimmed();
        bool ok = false;
        const int number = value.toInt(&ok);
        if (!ok)
            continue;
        if (key == "width")
            width = number;
        else if (key == "height")
            height = number;
        else if (key == "maximized")
            result.maximized = number == 1;
    }
    if (width > 0 && height > 0 && width <= kLargest && height <= kLargest)
        result.size = QSize(width, height);
    return result;
}

bool WindowSize::write(const QString& dataDir) const
{
    if (!size.isValid())
        return false;
    const QByteArray bytes = "width=" + QByteArray::number(size.width()) +
                             "\nheight=" + QByteArray::number(size.height()) +
                             "\nmaximized=" + QByteArray::number(maximized ? 1 : 0) + "\n";
    return writeFileAtomically(QDir(dataDir).filePath(fileName()), bytes);
}
