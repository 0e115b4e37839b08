// Seven-segment digit pictures of the clock: red segments on black, unlit segments as a faint
// ghost so that the display reads like a real LED panel.
#include "artwork.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// Segments a..g as hexagons in a 13 x 23 box.
QPainterPath segmentPath(int index)
{
    const qreal t = 2.2, l = 2.0, r = 11.0, top = 1.6, mid = 11.5, bottom = 21.4;
    auto horizontal = [&](qreal y) {
        QPainterPath p;
        p.moveTo(l + 0.6, y);
        p.lineTo(l + 0.6 + t / 2, y - t / 2);
        p.lineTo(r - 0.6 - t / 2, y - t / 2);
        p.lineTo(r - 0.6, y);
        p.lineTo(r - 0.6 - t / 2, y + t / 2);
        p.lineTo(l + 0.6 + t / 2, y + t / 2);
        p.closeSubpath();
        return p;
    };
    auto vertical = [&](qreal x, qreal y0, qreal y1) {
        QPainterPath p;
        p.moveTo(x, y0 + 0.6);
        p.lineTo(x + t / 2, y0 + 0.6 + t / 2);
        p.lineTo(x + t / 2, y1 - 0.6 - t / 2);
        p.lineTo(x, y1 - 0.6);
        p.lineTo(x - t / 2, y1 - 0.6 - t / 2);
        p.lineTo(x - t / 2, y0 + 0.6 + t / 2);
        p.closeSubpath();
        return p;
    };
    switch (index) {
    case 0:
        return horizontal(top);
    case 1:
        return vertical(r, top, mid);
    case 2:
        return vertical(r, mid, bottom);
    case 3:
        return horizontal(bottom);
    case 4:
        return vertical(l, mid, bottom);
    case 5:
        return vertical(l, top, mid);
    default:
        return horizontal(mid);
    }
}

constexpr unsigned kDigitSegments[10] = {0x3f, 0x06, 0x5b, 0x4f, 0x66,
                                         0x6d, 0x7d, 0x07, 0x7f, 0x6f};

} // namespace

QImage ledPicture(int index, int scale)
{
    QImage image(13 * scale, 23 * scale, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale, scale);
    p.setPen(Qt::NoPen);
    const QColor lit(255, 36, 24);
    const QColor ghost(48, 6, 4);
    if (index <= 9) {
        for (int s = 0; s < 7; ++s) {
            p.setBrush((kDigitSegments[index] >> s) & 1 ? lit : ghost);
            p.drawPath(segmentPath(s));
        }
    } else if (index == 10) {
        p.setBrush(lit);
        p.drawEllipse(QPointF(6.5, 7.5), 1.5, 1.5);
        p.drawEllipse(QPointF(6.5, 15.5), 1.5, 1.5);
    } else if (index == 12) {
        p.setBrush(lit);
        p.drawPath(segmentPath(6));
    }
    return image;
}
