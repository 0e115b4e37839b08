#pragma once

#include <QFont>
#include <QRect>

// Converts the form's dialog units to pixels. One horizontal unit is a quarter of the dialog
// font's average character width, one vertical unit an eighth of its height. The form was laid
// out for a square CJK font whose half-width glyphs are half an em wide, so the base units are
// taken from the font's em: whichever CJK face substitutes, the form keeps its proportions.
// Pixels here are device-independent; on high-DPI screens Qt scales them and renders fonts and
// lines at the screen's own resolution.
class FormUnits
{
public:
    explicit FormUnits(const QFont& font);

    // The form's font: 9 points, "宋体", with the CJK faces of a Linux desktop as fallbacks.
    static QFont formFont();

    int baseX() const { return m_baseX; }
    int baseY() const { return m_baseY; }
    int toPixelsX(int dluX) const;
    int toPixelsY(int dluY) const;
    QRect toPixels(int x, int y, int width, int height) const;

private:
    int m_baseX;
    int m_baseY;
};
