// The twelve toolbar buttons, flat icons on a 32 x 32 grid, in toolbar order: add, modify,
// delete, today, week, month, all, mail, homepage, help, exit, clock.
#include "artwork.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace {

const QColor kOutline(70, 84, 102);
const QColor kMask(255, 0, 255);
const QColor kFace(240, 240, 240);

QPen outline(qreal width = 1.2)
{
    return QPen(kOutline, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void document(QPainter& p)
{
    QPainterPath page;
    page.moveTo(6.5, 3.5);
    page.lineTo(19.5, 3.5);
    page.lineTo(25.5, 9.5);
    page.lineTo(25.5, 28.5);
    page.lineTo(6.5, 28.5);
    page.closeSubpath();
    QLinearGradient g(0, 3, 0, 29);
    g.setColorAt(0, Qt::white);
    g.setColorAt(1, QColor(226, 232, 240));
    p.setPen(outline());
    p.setBrush(g);
    p.drawPath(page);
    QPainterPath fold;
    fold.moveTo(19.5, 3.5);
    fold.lineTo(19.5, 9.5);
    fold.lineTo(25.5, 9.5);
    p.setBrush(QColor(205, 214, 226));
    p.drawPath(fold);
    p.setPen(QPen(QColor(150, 165, 185), 1.4, Qt::SolidLine, Qt::FlatCap));
    for (qreal y : {13.0, 17.0, 21.0})
        p.drawLine(QPointF(10, y), QPointF(y > 15 ? 17 : 22, y));
}

void badge(QPainter& p, const QColor& colour)
{
    QRadialGradient g(QPointF(21, 20), 9);
    g.setColorAt(0, colour.lighter(135));
    g.setColorAt(1, colour);
    p.setPen(QPen(colour.darker(140), 1.0));
    p.setBrush(g);
    p.drawEllipse(QPointF(23, 23), 7.5, 7.5);
    p.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap));
}

void addIcon(QPainter& p)
{
    document(p);
    badge(p, QColor(46, 158, 62));
    p.drawLine(QPointF(23, 19), QPointF(23, 27));
    p.drawLine(QPointF(19, 23), QPointF(27, 23));
}

void modifyIcon(QPainter& p)
{
    document(p);
    p.save();
    p.translate(20, 19);
    p.rotate(45);
    p.setPen(QPen(QColor(120, 70, 10), 1.0));
    p.setBrush(QColor(246, 176, 40));
    p.drawRect(QRectF(-2.8, -11, 5.6, 15));
    p.setBrush(QColor(230, 120, 120));
    p.drawRect(QRectF(-2.8, -13.5, 5.6, 2.5));
    QPainterPath tip;
    tip.moveTo(-2.8, 4);
    tip.lineTo(2.8, 4);
    tip.lineTo(0, 9);
    tip.closeSubpath();
    p.setBrush(QColor(245, 222, 180));
    p.drawPath(tip);
    p.setBrush(QColor(60, 60, 60));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(0, 8), 0.9, 1.2);
    p.restore();
}

void deleteIcon(QPainter& p)
{
    document(p);
    badge(p, QColor(214, 52, 43));
    p.drawLine(QPointF(20, 20), QPointF(26, 26));
    p.drawLine(QPointF(26, 20), QPointF(20, 26));
}

void calendar(QPainter& p, const QString& number)
{
    const QRectF body(4.5, 6.5, 23, 22);
    p.setPen(outline());
    p.setBrush(Qt::white);
    p.drawRoundedRect(body, 2.5, 2.5);
    QPainterPath header;
    header.addRoundedRect(QRectF(4.5, 6.5, 23, 7), 2.5, 2.5);
    header.addRect(QRectF(4.5, 10.5, 23, 3));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(220, 60, 50));
    p.drawPath(header.simplified());
    p.setPen(outline());
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(body, 2.5, 2.5);
    p.setPen(QPen(QColor(90, 100, 115), 2.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(10.5, 4), QPointF(10.5, 9));
    p.drawLine(QPointF(21.5, 4), QPointF(21.5, 9));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(number.size() > 1 ? 11 : 13);
    p.setFont(font);
    p.setPen(QColor(32, 96, 200));
    p.drawText(QRectF(4.5, 13.5, 23, 15), Qt::AlignCenter, number);
}

void allIcon(QPainter& p)
{
    p.setPen(outline());
    p.setBrush(QColor(214, 224, 238));
    p.drawRoundedRect(QRectF(8.5, 3.5, 19, 23), 2, 2);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(4.5, 6.5, 19, 23), 2, 2);
    for (int i = 0; i < 4; ++i) {
        const qreal y = 11.5 + i * 4.6;
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(32, 130, 220));
        p.drawEllipse(QPointF(8.5, y), 1.5, 1.5);
        p.setPen(QPen(QColor(120, 135, 155), 1.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(11.5, y), QPointF(20, y));
    }
}

void mailIcon(QPainter& p)
{
    const QRectF body(3.5, 8.5, 25, 17);
    QLinearGradient g(0, 8, 0, 26);
    g.setColorAt(0, QColor(255, 250, 235));
    g.setColorAt(1, QColor(238, 226, 196));
    p.setPen(outline());
    p.setBrush(g);
    p.drawRoundedRect(body, 1.5, 1.5);
    p.setPen(QPen(QColor(160, 130, 80), 1.1));
    p.drawLine(QPointF(4, 25), QPointF(13, 17));
    p.drawLine(QPointF(28, 25), QPointF(19, 17));
    QPainterPath flap;
    flap.moveTo(4, 9.3);
    flap.lineTo(16, 19);
    flap.lineTo(28, 9.3);
    p.setPen(outline(1.3));
    p.setBrush(QColor(250, 240, 214));
    p.drawPath(flap);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(214, 52, 43));
    p.drawEllipse(QPointF(16, 18.6), 2.2, 2.2);
}

void homeIcon(QPainter& p)
{
    p.setPen(outline());
    p.setBrush(QColor(250, 246, 236));
    p.drawRect(QRectF(8.5, 14.5, 15, 13));
    p.setBrush(QColor(150, 92, 50));
    p.drawRect(QRectF(14, 19.5, 5, 8));
    p.setBrush(QColor(120, 190, 240));
    p.drawRect(QRectF(10.5, 17, 3, 3));
    QPainterPath roof;
    roof.moveTo(3.5, 16);
    roof.lineTo(16, 4);
    roof.lineTo(28.5, 16);
    roof.lineTo(25.5, 16);
    roof.lineTo(16, 7.5);
    roof.lineTo(6.5, 16);
    roof.closeSubpath();
    p.setBrush(QColor(214, 52, 43));
    p.drawPath(roof);
    p.setBrush(QColor(110, 110, 120));
    p.drawRect(QRectF(21.5, 6, 3, 5));
}

void helpIcon(QPainter& p)
{
    QRadialGradient g(QPointF(12, 10), 18);
    g.setColorAt(0, QColor(90, 170, 250));
    g.setColorAt(1, QColor(20, 96, 200));
    p.setPen(QPen(QColor(14, 70, 150), 1.0));
    p.setBrush(g);
    p.drawEllipse(QPointF(16, 16), 12.5, 12.5);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(19);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(3.5, 4, 25, 24), Qt::AlignCenter, QStringLiteral("?"));
}

void exitIcon(QPainter& p)
{
    QRadialGradient g(QPointF(12, 10), 18);
    g.setColorAt(0, QColor(245, 110, 95));
    g.setColorAt(1, QColor(196, 38, 30));
    p.setPen(QPen(QColor(140, 26, 20), 1.0));
    p.setBrush(g);
    p.drawEllipse(QPointF(16, 16), 12.5, 12.5);
    p.setPen(QPen(Qt::white, 2.6, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(9, 9.5, 14, 14), 55 * 16, -290 * 16);
    p.drawLine(QPointF(16, 7.5), QPointF(16, 15.5));
}

void clockIcon(QPainter& p)
{
    p.setPen(QPen(QColor(30, 90, 170), 2.2));
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(16, 16), 12, 12);
    p.setPen(QPen(QColor(90, 100, 115), 1.2, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 12; ++i) {
        p.save();
        p.translate(16, 16);
        p.rotate(i * 30);
        p.drawLine(QPointF(0, -9.5), QPointF(0, i % 3 == 0 ? -7.2 : -8.4));
        p.restore();
    }
    p.setPen(QPen(QColor(40, 40, 48), 2.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(16, 16), QPointF(16, 9));
    p.drawLine(QPointF(16, 16), QPointF(21, 18.5));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(214, 52, 43));
    p.drawEllipse(QPointF(16, 16), 1.6, 1.6);
}

const std::function<void(QPainter&)> kButtons[12] = {
    addIcon,
    modifyIcon,
    deleteIcon,
    [](QPainter& p) { calendar(p, QStringLiteral("1")); },
    [](QPainter& p) { calendar(p, QStringLiteral("7")); },
    [](QPainter& p) { calendar(p, QStringLiteral("31")); },
    allIcon,
    mailIcon,
    homeIcon,
    helpIcon,
    exitIcon,
    clockIcon,
};

} // namespace

QImage toolbarStrip(bool hot, int scale)
{
    QImage art(384 * scale, 32 * scale, QImage::Format_ARGB32_Premultiplied);
    art.fill(Qt::transparent);
    QPainter p(&art);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    for (int i = 0; i < 12; ++i) {
        p.save();
        p.scale(scale, scale);
        p.translate(i * 32, 0);
        p.setClipRect(QRect(0, 0, 32, 32));
        kButtons[i](p);
        p.restore();
    }
    p.end();
    // A masked strip has no partial transparency: blend the soft edges into the usual toolbar
    // face and mark everything else with the mask colour (read from the bottom-left pixel).
    QImage strip(art.size(), QImage::Format_RGB32);
    for (int y = 0; y < art.height(); ++y) {
        for (int x = 0; x < art.width(); ++x) {
            const QColor c = art.pixelColor(x, y);
            if (c.alpha() < 96) {
                strip.setPixelColor(x, y, kMask);
                continue;
            }
            const qreal a = c.alphaF();
            QColor out(qRound(c.red() * a + kFace.red() * (1 - a)),
                       qRound(c.green() * a + kFace.green() * (1 - a)),
                       qRound(c.blue() * a + kFace.blue() * (1 - a)));
            if (hot)
                out = QColor::fromHsvF(out.hsvHueF(), qMin(1.0, out.hsvSaturationF() * 1.15),
                                       qMin(1.0, out.valueF() * 1.12 + 0.03));
            if (out == kMask)
                out = QColor(254, 0, 254);
            strip.setPixelColor(x, y, out);
        }
    }
    strip.setPixelColor(0, strip.height() - 1, kMask);
    return strip;
}
