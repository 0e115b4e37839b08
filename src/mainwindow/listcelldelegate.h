#pragma once

#include <QStyledItemDelegate>

class CListCtrlCl;

// Paints one cell of a CListCtrlCl: highlight or column/cell background, the text on one line
// in the list's cell font and colour, aligned as its column and centred vertically.
class ListCellDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
public:
    ListCellDelegate(const CListCtrlCl* list, QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    const CListCtrlCl* m_list;
};
