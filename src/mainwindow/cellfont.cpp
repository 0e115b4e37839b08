#include "cellfont.h"

#include "dialogunits.h"

#include <QStringList>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

QFont CellFont::make(int height, int width)
{
    QFont font;
    font.setFamilies(DialogUnits::songFamilies());
    font.setPixelSize(std::max(1, height));
    // A half-width glyph of a square CJK face is half the height wide.
    if (width > 0 && height > 0)
        font.setStretch(std::clamp(width * 200 / height, 1, 4000));
    return font;
}
