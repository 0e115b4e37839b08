#include "statuspane.h"

#include <QPainter>
#include <QRegularExpression>
#include <QStyle>

using namespace Qt::Literals::StringLiterals;

StatusPane::StatusPane(Cut cut, QWidget* parent) : QLabel(parent), m_cut(cut)
{
    setTextFormat(Qt::PlainText);
}

int StatusPane::neededWidth() const
{
    return fontMetrics().horizontalAdvance(text()) + 2 * frameWidth() + 2 * margin() + indent() + 2;
}

QSize StatusPane::minimumSizeHint() const
{
    return {minimumWidth(), QLabel::minimumSizeHint().height()};
}

QString StatusPane::shownText() const
{
    return fitted(contentsRect().width() - 2 * margin());
}

QString StatusPane::fitted(int width) const
{
    const QFontMetrics metrics = fontMetrics();
    const QString whole = text();
    if (metrics.horizontalAdvance(whole) <= width)
        return whole;
    if (m_cut == Cut::TaskName) {
        static const QRegularExpression next(u"^(下一个：\\S+ )(.+)(（[^（）]*）)$"_s);
        const QRegularExpressionMatch parts = next.match(whole);
        if (parts.hasMatch()) {
            const QString frame = parts.captured(1) + parts.captured(3);
            const int room = width - metrics.horizontalAdvance(frame);
            if (room > metrics.horizontalAdvance(u"……"_s))
                return parts.captured(1) +
                       metrics.elidedText(parts.captured(2), Qt::ElideMiddle, room) +
                       parts.captured(3);
        }
    }
    return metrics.elidedText(whole, Qt::ElideRight, width);
}

void StatusPane::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    drawFrame(&painter);
    const QRect room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const QString shown = fitted(room.width());
    style()->drawItemText(&painter, room, Qt::AlignLeft | Qt::AlignVCenter, palette(), isEnabled(),
                          shown, foregroundRole());
    setToolTip(shown == text() ? QString() : text());
}
