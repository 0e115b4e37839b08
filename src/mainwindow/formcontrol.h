#pragma once

#include "dialogunits.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QWidget>

// Puts a control of the form at its place, given in dialog units, and names it after its
// control id ("idc1001") so that the stylesheet and tests can find it. Id 0 names nothing.
template <typename W>
W* placeControl(W* widget, int id, const DialogUnits& units, int x, int y, int width, int height)
{
    if (id != 0)
        widget->setObjectName(QStringLiteral("idc%1").arg(id));
    QRect rect = units.rect(x, y, width, height);
    // Check boxes and radio buttons of this style draw a larger mark than the form was made
    // for; they grow to the right rather than cut their caption.
    if constexpr (std::is_base_of_v<QAbstractButton, W>) {
        if (!qobject_cast<QPushButton*>(widget))
            rect.setWidth(std::max(rect.width(), widget->sizeHint().width()));
    }
    widget->setGeometry(rect);
    return widget;
}
