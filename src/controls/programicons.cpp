#include "programicons.h"

#include "resourcelookup.h"

using namespace Qt::Literals::StringLiterals;

namespace {

QIcon iconFrom(const QString& stem, std::initializer_list<int> sizes)
{
    QIcon icon;
    for (int size : sizes) {
        const QString path = FindResource(u"icons/%1-%2.png"_s.arg(stem).arg(size));
        if (!path.isEmpty())
            icon.addFile(path, QSize(size, size));
    }
    return icon;
}

} // namespace

QIcon ProgramIcon()
{
    return iconFrom(u"tavolet"_s, {16, 24, 32, 48, 64, 128, 256});
}

QIcon TrayIcon()
{
    QIcon icon = iconFrom(u"tray"_s, {16, 22, 24, 32, 48});
    return icon.isNull() ? ProgramIcon() : icon;
}
