#pragma once

#include <QFont>

namespace CellFont {

// The list's "宋体" font of a given pixel height; a width other than 0 narrows or widens the
// glyphs relative to the face's natural width at that height.
QFont make(int height, int width);

} // namespace CellFont
