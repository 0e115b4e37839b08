#include "headerctrlcl.h"

#include "cellfont.h"

#include <QPainter>

#include <algorithm>

CHeaderCtrlCl::CHeaderCtrlCl(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void CHeaderCtrlCl::appendColumn(const QString& title, QChar alignmentCode)
{
    m_titles.append(title);
    m_alignmentCodes.append(alignmentCode);
    viewport()->update();
}

void CHeaderCtrlCl::setHeightFactor(double factor)
{
    m_heightFactor = factor;
    updateGeometry();
}

void CHeaderCtrlCl::setTitleFont(int height, int width)
{
    m_fontHeight = height;
    m_fontWidth = width;
    viewport()->update();
}

void CHeaderCtrlCl::setTextColour(const QColor& colour)
{
    m_textColour = colour;
    viewport()->update();
}

QChar CHeaderCtrlCl::alignmentCode(int column) const
{
    return column >= 0 && column < m_alignmentCodes.size() ? m_alignmentCodes.at(column)
                                                           : QChar(u'1');
}

QFont CHeaderCtrlCl::titleFont() const
{
    return CellFont::make(m_fontHeight, m_fontWidth);
}

QColor CHeaderCtrlCl::gradientColour(const QColor& start, int step, int k)
{
    const int down = step * k;
    return QColor(std::max(0, start.red() - down), std::max(0, start.green() - down),
                  std::max(0, start.blue() - down));
}

void CHeaderCtrlCl::paintGradient(QPainter& painter, const QRect& rect, const QColor& start,
                                  int step)
{
    for (int y = rect.top(), k = 0; y <= rect.bottom(); ++y, ++k)
        painter.fillRect(QRect(QPoint(rect.left() + 1, y), QPoint(rect.right(), y)),
                         gradientColour(start, step, k));
}

Qt::Alignment CHeaderCtrlCl::alignmentFor(QChar code)
{
    if (code == u'0')
        return Qt::AlignLeft;
    if (code == u'2')
        return Qt::AlignRight;
    return Qt::AlignHCenter;
}

QSize CHeaderCtrlCl::sizeHint() const
{
    QSize size = QHeaderView::sizeHint();
    size.setHeight(static_cast<int>(size.height() * m_heightFactor));
    return size;
}

void CHeaderCtrlCl::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    painter->save();
    paintGradient(*painter, rect, m_gradientStart, m_gradientStep);
    const QChar code = alignmentCode(logicalIndex);
    QRect textRect = rect;
    if (code == u'0')
        textRect.setLeft(textRect.left() + 3);
    else if (code == u'2')
        textRect.setRight(textRect.right() - 3);
    painter->setFont(titleFont());
    painter->setPen(m_textColour);
    painter->drawText(textRect, int(alignmentFor(code) | Qt::AlignVCenter | Qt::TextSingleLine),
                      m_titles.value(logicalIndex));
    painter->restore();
}

void CHeaderCtrlCl::paintEvent(QPaintEvent* event)
{
    QHeaderView::paintEvent(event);
    if (count() == 0)
        return;
    // The strip right of the last item shown carries the same gradient as the items.
    int visual = count() - 1;
    while (visual > 0 && isSectionHidden(logicalIndex(visual)))
        --visual;
    const int last = logicalIndex(visual);
    if (isSectionHidden(last))
        return;
    const int right = sectionViewportPosition(last) + sectionSize(last);
    if (right >= viewport()->width())
        return;
    QPainter painter(viewport());
    paintGradient(painter, QRect(right, 0, viewport()->width() - right, viewport()->height()),
                  m_gradientStart, m_gradientStep);
}
