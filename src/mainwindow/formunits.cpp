#include "formunits.h"

#include <QFontInfo>
#include <QGuiApplication>
#include <QScreen>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

// Rounds a * b / c to the nearest integer, as MulDiv does.
int mulDiv(int a, int b, int c)
{
    return static_cast<int>(std::lround(static_cast<double>(a) * b / c));
}

} // namespace

FormUnits::FormUnits(const QFont& font)
{
    double em = font.pixelSize();
    if (em <= 0) {
        double dpi = 96.0;
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            dpi = screen->logicalDotsPerInchY();
        em = font.pointSizeF() * dpi / 72.0;
    }
    m_baseY = std::max(1, static_cast<int>(std::lround(em)));
    m_baseX = std::max(1, static_cast<int>(std::lround(em / 2.0)));
}

QFont FormUnits::formFont()
{
    QFont font;
    font.setFamilies({u"SimSun"_s, u"宋体"_s, u"WenQuanYi Micro Hei"_s, u"Noto Sans CJK SC"_s});
    font.setPointSize(9);
    return font;
}

int FormUnits::toPixelsX(int dluX) const
{
    return mulDiv(dluX, m_baseX, 4);
}

int FormUnits::toPixelsY(int dluY) const
{
    return mulDiv(dluY, m_baseY, 8);
}

QRect FormUnits::toPixels(int x, int y, int width, int height) const
{
    const int left = toPixelsX(x);
    const int top = toPixelsY(y);
    return QRect(left, top, toPixelsX(x + width) - left, toPixelsY(y + height) - top);
}
