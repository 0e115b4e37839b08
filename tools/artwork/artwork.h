#pragma once

#include <QImage>
#include <QString>

// Clock picture 0..12 (digits, colon, blank, dash) at 13 x 23 times scale.
QImage ledPicture(int index, int scale);
// Toolbar strip of twelve 32 x 32 buttons times scale; hot is the hovered look.
QImage toolbarStrip(bool hot, int scale);
// The program icon at size x size; the tray variant has no tile behind it.
QImage programIcon(int size, bool tray);
// The program icon as SVG markup.
QString programIconSvg();
