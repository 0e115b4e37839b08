#include "listcelldelegate.h"

#include "headerctrlcl.h"
#include "listctrlcl.h"

#include <QPainter>

ListCellDelegate::ListCellDelegate(const CListCtrlCl* list, QObject* parent)
    : QStyledItemDelegate(parent), m_list(list)
{}

void ListCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const
{
    const int row = index.row();
    const int column = index.column();
    const QRect rect = option.rect;
    painter->save();
    QColor fill = option.palette.color(QPalette::Base);
    if (option.state & QStyle::State_Selected)
        fill = option.palette.color(QPalette::Active, QPalette::Highlight);
    else if (auto background = m_list->cellBackground(row, column))
        fill = *background;
    painter->fillRect(rect, fill);

    const QChar code = m_list->headerCtrl()->alignmentCode(column);
    // Two pixels keep the text off the grid line.
    const QRect textRect = rect.adjusted(2, 0, -2, 0);
    painter->setClipRect(rect);
    painter->setFont(m_list->cellFont());
    painter->setPen(m_list->cellTextColour(row, column));
    painter->drawText(
        textRect, int(CHeaderCtrlCl::alignmentFor(code) | Qt::AlignVCenter | Qt::TextSingleLine),
        index.data(Qt::DisplayRole).toString());
    painter->restore();
}

QSize ListCellDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    if (m_list->fixedRowHeight() > 0)
        size.setHeight(m_list->fixedRowHeight());
    return size;
}
