// The program icon: a clock face on a blue tile with an orange play badge (timed playback).
// The tray variant drops the tile, since trays have their own background.
#include "artwork.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

namespace {

// Geometry on a 256 grid, shared by the raster and the SVG forms.
constexpr qreal kFaceX = 114, kFaceY = 116, kFaceR = 78;
constexpr qreal kBadgeX = 184, kBadgeY = 186, kBadgeR = 50;

QPointF hand(qreal angleDeg, qreal length)
{
    const qreal a = qDegreesToRadians(angleDeg - 90);
    return {kFaceX + length * std::cos(a), kFaceY + length * std::sin(a)};
}

QPolygonF playTriangle()
{
    return QPolygonF({QPointF(kBadgeX - 16, kBadgeY - 24), QPointF(kBadgeX + 26, kBadgeY),
                      QPointF(kBadgeX - 16, kBadgeY + 24)});
}

} // namespace

QImage programIcon(int size, bool tray)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 256.0, size / 256.0);
    const bool small = size <= 24;
    const QColor ring(16, 74, 153);
    if (!tray) {
        QLinearGradient tile(0, 16, 0, 240);
        tile.setColorAt(0, QColor(64, 156, 240));
        tile.setColorAt(1, QColor(22, 92, 190));
        p.setPen(Qt::NoPen);
        p.setBrush(tile);
        p.drawRoundedRect(QRectF(12, 12, 232, 232), 50, 50);
    }
    QRadialGradient face(QPointF(kFaceX - 20, kFaceY - 24), kFaceR * 1.3);
    face.setColorAt(0, Qt::white);
    face.setColorAt(1, QColor(222, 232, 244));
    p.setPen(QPen(tray ? ring : QColor(12, 56, 120), small ? 16 : 10));
    p.setBrush(face);
    p.drawEllipse(QPointF(kFaceX, kFaceY), kFaceR, kFaceR);
    if (!small) {
        p.setPen(QPen(QColor(70, 84, 102), 7, Qt::SolidLine, Qt::RoundCap));
        for (int i = 0; i < 12; ++i) {
            const qreal outer = 62, inner = i % 3 == 0 ? 48 : 55;
            p.drawLine(hand(i * 30, inner), hand(i * 30, outer));
        }
    }
    p.setPen(QPen(QColor(34, 40, 52), small ? 18 : 12, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(kFaceX, kFaceY), hand(-60, 36));
    p.setPen(QPen(QColor(34, 40, 52), small ? 14 : 9, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(kFaceX, kFaceY), hand(60, 54));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(214, 52, 43));
    p.drawEllipse(QPointF(kFaceX, kFaceY), 8, 8);
    QLinearGradient badge(0, kBadgeY - kBadgeR, 0, kBadgeY + kBadgeR);
    badge.setColorAt(0, QColor(255, 170, 40));
    badge.setColorAt(1, QColor(238, 110, 10));
    p.setPen(QPen(Qt::white, small ? 14 : 9));
    p.setBrush(badge);
    p.drawEllipse(QPointF(kBadgeX, kBadgeY), kBadgeR, kBadgeR);
    p.setPen(QPen(Qt::white, 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::white);
    p.drawPolygon(playTriangle());
    return image;
}

QString programIconSvg()
{
    auto num = [](qreal v) {
        return QString::number(v, 'f', 1);
    };
    QString ticks;
    for (int i = 0; i < 12; ++i) {
        const QPointF a = hand(i * 30, i % 3 == 0 ? 48 : 55), b = hand(i * 30, 62);
        ticks += QStringLiteral("    <line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\"/>\n")
                     .arg(num(a.x()), num(a.y()), num(b.x()), num(b.y()));
    }
    const QPointF hour = hand(-60, 36), minute = hand(60, 54);
    const QPolygonF tri = playTriangle();
    QString svg = QStringLiteral(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" "
        "viewBox=\"0 0 256 256\">\n"
        "  <defs>\n"
        "    <linearGradient id=\"tile\" x1=\"0\" y1=\"16\" x2=\"0\" y2=\"240\" "
        "gradientUnits=\"userSpaceOnUse\">\n"
        "      <stop offset=\"0\" stop-color=\"#409cf0\"/><stop offset=\"1\" "
        "stop-color=\"#165cbe\"/>\n"
        "    </linearGradient>\n"
        "    <radialGradient id=\"face\" cx=\"94\" cy=\"92\" r=\"101\" "
        "gradientUnits=\"userSpaceOnUse\">\n"
        "      <stop offset=\"0\" stop-color=\"#ffffff\"/><stop offset=\"1\" "
        "stop-color=\"#dee8f4\"/>\n"
        "    </radialGradient>\n"
        "    <linearGradient id=\"badge\" x1=\"0\" y1=\"136\" x2=\"0\" y2=\"236\" "
        "gradientUnits=\"userSpaceOnUse\">\n"
        "      <stop offset=\"0\" stop-color=\"#ffaa28\"/><stop offset=\"1\" "
        "stop-color=\"#ee6e0a\"/>\n"
        "    </linearGradient>\n"
        "  </defs>\n"
        "  <rect x=\"12\" y=\"12\" width=\"232\" height=\"232\" rx=\"50\" fill=\"url(#tile)\"/>\n"
        "  <circle cx=\"%1\" cy=\"%2\" r=\"%3\" fill=\"url(#face)\" stroke=\"#0c3878\" "
        "stroke-width=\"10\"/>\n"
        "  <g stroke=\"#465466\" stroke-width=\"7\" stroke-linecap=\"round\">\n%4  </g>\n"
        "  <g stroke=\"#222834\" stroke-linecap=\"round\">\n"
        "    <line x1=\"%1\" y1=\"%2\" x2=\"%5\" y2=\"%6\" stroke-width=\"12\"/>\n"
        "    <line x1=\"%1\" y1=\"%2\" x2=\"%7\" y2=\"%8\" stroke-width=\"9\"/>\n"
        "  </g>\n"
        "  <circle cx=\"%1\" cy=\"%2\" r=\"8\" fill=\"#d6342b\"/>\n");
    svg = svg.arg(num(kFaceX), num(kFaceY), num(kFaceR), ticks, num(hour.x()), num(hour.y()),
                  num(minute.x()), num(minute.y()));
    svg += QStringLiteral("  <circle cx=\"%1\" cy=\"%2\" r=\"%3\" fill=\"url(#badge)\" "
                          "stroke=\"#ffffff\" stroke-width=\"9\"/>\n")
               .arg(num(kBadgeX), num(kBadgeY), num(kBadgeR));
    svg += QStringLiteral("  <polygon points=\"%1,%2 %3,%4 %5,%6\" fill=\"#ffffff\" "
                          "stroke=\"#ffffff\" stroke-width=\"6\" stroke-linejoin=\"round\"/>\n")
               .arg(num(tri[0].x()), num(tri[0].y()), num(tri[1].x()), num(tri[1].y()),
                    num(tri[2].x()), num(tri[2].y()));
    svg += QStringLiteral("</svg>\n");
    return svg;
}
