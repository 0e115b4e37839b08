#pragma once

#include "formunits.h"

#include <QWidget>

// Puts a control of the form at its place, given in dialog units, and names it after its
// control id ("idc1001") so that the stylesheet and tests can find it. Id 0 names nothing.
template <typename W>
W* placeControl(W* widget, int id, const FormUnits& units, int x, int y, int width, int height)
{
    if (id != 0)
        widget->setObjectName(QStringLiteral("idc%1").arg(id));
    widget->setGeometry(units.toPixels(x, y, width, height));
    return widget;
}
