#pragma once

#include <QFont>
#include <QRect>
#include <QStringList>

// Converts dialog-template units into pixels, for the main form and the dialogs alike: one
// horizontal unit is a quarter of the dialog font's average character width, one vertical unit
// an eighth of its height. The forms were laid out for 9-point "宋体", a square CJK face whose
// half-width glyphs are half an em wide, so the base units come from the font's em: whichever
// CJK face stands in on Linux, the forms keep their proportions. Pixels here are
// device-independent; on high-DPI screens Qt scales them and renders at the screen's resolution.
class DialogUnits
{
public:
    explicit DialogUnits(const QFont& font);

    // 9 points, "宋体", with the CJK faces of a Linux desktop as fallbacks.
    static QFont dialogFont();
    // "宋体" and the faces that stand in for it, best first.
    static QStringList songFamilies();

    int x(int units) const;
    int y(int units) const;
    QRect rect(int x, int y, int width, int height) const;

private:
    int m_baseX = 6;
    int m_baseY = 12;
};
