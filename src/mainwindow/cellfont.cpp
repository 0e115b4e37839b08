#include "cellfont.h"

#include <QStringList>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

QFont CellFont::make(int height, int width)
{
    QFont font;
    font.setFamilies({u"SimSun"_s, u"宋体"_s, u"WenQuanYi Micro Hei"_s, u"Noto Sans CJK SC"_s});
    font.setPixelSize(std::max(1, height));
    // A half-width glyph of a square CJK face is half the height wide.
    if (width > 0 && height > 0)
        font.setStretch(std::clamp(width * 200 / height, 1, 4000));
    return font;
}
