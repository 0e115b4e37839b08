#include "truecolortoolbar.h"

#include "resourcelookup.h"

#include <QAction>
#include <QIcon>
#include <QPixmap>

using namespace Qt::Literals::StringLiterals;

namespace {

const char* const kCommandProperty = "tavoletCommandId";

void addPicture(QIcon& icon, const QList<QPixmap>& pictures, int index, QIcon::Mode mode)
{
    if (index < pictures.size())
        icon.addPixmap(pictures.at(index), mode);
}

QList<QPixmap> pixmapsOf(QList<QImage> images, qreal devicePixelRatio)
{
    QList<QPixmap> pixmaps;
    pixmaps.reserve(images.size());
    for (QImage& image : images) {
        image.setDevicePixelRatio(devicePixelRatio);
        pixmaps.append(QPixmap::fromImage(std::move(image)));
    }
    return pixmaps;
}

} // namespace

CTrueColorToolBar::CTrueColorToolBar(const QString& title, QWidget* parent)
    : QToolBar(title, parent)
{
    setIconSize(QSize(32, 32));
    setToolButtonStyle(Qt::ToolButtonIconOnly);
}

QAction* CTrueColorToolBar::addCommand(int commandId, const QString& prompt,
                                       std::function<void()> handler)
{
    const QStringList lines = prompt.split(u'\n');
    auto* action = addAction(lines.value(1, lines.value(0)));
    action->setStatusTip(lines.value(0));
    action->setToolTip(lines.value(1, lines.value(0)));
    action->setProperty(kCommandProperty, commandId);
    if (handler)
        connect(action, &QAction::triggered, this, [handler = std::move(handler)] { handler(); });
    else
        action->setEnabled(false);
    applyIcons();
    return action;
}

QAction* CTrueColorToolBar::commandAction(int commandId) const
{
    for (QAction* action : actions()) {
        if (action->property(kCommandProperty).toInt() == commandId && !action->isSeparator())
            return action;
    }
    return nullptr;
}

bool CTrueColorToolBar::SetTrueColorImages(int buttonWidth, int normalBitmap, int hotBitmap,
                                           int disabledBitmap)
{
    bool ok = loadPictures(buttonWidth, normalBitmap, &m_normal) &&
              loadPictures(buttonWidth, hotBitmap, &m_hot) &&
              (disabledBitmap == 0 || loadPictures(buttonWidth, disabledBitmap, &m_disabled));
    applyIcons();
    return ok;
}

QString CTrueColorToolBar::stripPath(int bitmap, bool doubleDensity)
{
    return FindResource(
        u"bitmaps/toolbar-%1%2.png"_s.arg(bitmap).arg(doubleDensity ? u"@2x"_s : QString()));
}

QRgb CTrueColorToolBar::maskColour(const QImage& strip)
{
    if (strip.isNull())
        return 0;
    return strip.pixel(0, strip.height() - 1) | 0xff000000u;
}

QList<QImage> CTrueColorToolBar::sliceStrip(const QImage& strip, int buttonWidth)
{
    QList<QImage> result;
    if (strip.isNull() || buttonWidth <= 0)
        return result;
    const QRgb mask = maskColour(strip);
    QImage image = strip.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if ((line[x] | 0xff000000u) == mask)
                line[x] = 0;
        }
    }
    const int count = image.width() / buttonWidth;
    for (int i = 0; i < count; ++i)
        result.append(image.copy(i * buttonWidth, 0, buttonWidth, image.height()));
    return result;
}

bool CTrueColorToolBar::loadPictures(int buttonWidth, int bitmap, Pictures* out) const
{
    // A strip that is not shipped is no picture: nothing to load (and no empty file name
    // handed to the image reader).
    const QString path = stripPath(bitmap);
    const QImage strip = path.isEmpty() ? QImage() : QImage(path);
    if (strip.isNull() || strip.width() < buttonWidth)
        return false;
    out->normal = pixmapsOf(sliceStrip(strip, buttonWidth), 1.0);
    // A double-size strip, where shipped, keeps the buttons sharp on high-density screens.
    const QString densePath = stripPath(bitmap, true);
    if (!densePath.isEmpty())
        out->dense = pixmapsOf(sliceStrip(QImage(densePath), buttonWidth * 2), 2.0);
    return true;
}

void CTrueColorToolBar::applyIcons()
{
    int index = 0;
    for (QAction* action : actions()) {
        if (action->isSeparator() || !action->property(kCommandProperty).isValid())
            continue;
        QIcon icon;
        addPicture(icon, m_normal.normal, index, QIcon::Normal);
        addPicture(icon, m_normal.dense, index, QIcon::Normal);
        addPicture(icon, m_hot.normal, index, QIcon::Active);
        addPicture(icon, m_hot.dense, index, QIcon::Active);
        addPicture(icon, m_disabled.normal, index, QIcon::Disabled);
        addPicture(icon, m_disabled.dense, index, QIcon::Disabled);
        if (!icon.isNull())
            action->setIcon(icon);
        ++index;
    }
}
