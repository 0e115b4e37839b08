#include "dialogunits.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {
// a * b / c rounded to the nearest integer, as MulDiv does.
int mulDiv(int a, int b, int c)
{
    return static_cast<int>(std::lround(static_cast<double>(a) * b / c));
}
} // namespace

DialogUnits::DialogUnits(const QFont& font)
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

QStringList DialogUnits::songFamilies()
{
    // A Song face first, as the forms ask for, then the sans faces every CJK desktop has. Of
    // the free Song faces, AR PL SungtiL GB (the simplified Chinese set) comes first: its
    // outlines take a quarter of the room of the Unicode Ming collection, and the font file's
    // pages that drawing touches count in the program's resident memory. A character it lacks
    // comes from the faces after it. The package brings one of the Song faces.
    return {u"SimSun"_s,
            u"宋体"_s,
            u"AR PL SungtiL GB"_s,
            u"AR PL UMing CN"_s,
            u"Noto Serif CJK SC"_s,
            u"WenQuanYi Micro Hei"_s,
            u"Noto Sans CJK SC"_s};
}

QFont DialogUnits::dialogFont()
{
    QFont font;
    font.setFamilies(songFamilies());
    font.setPointSize(9);
    return font;
}

int DialogUnits::x(int units) const
{
    return mulDiv(units, m_baseX, 4);
}

int DialogUnits::y(int units) const
{
    return mulDiv(units, m_baseY, 8);
}

QRect DialogUnits::rect(int x, int y, int width, int height) const
{
    const int left = this->x(x);
    const int top = this->y(y);
    return {left, top, this->x(x + width) - left, this->y(y + height) - top};
}
