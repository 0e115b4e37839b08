#include "listctrlcl.h"

#include "cellfont.h"
#include "headerctrlcl.h"
#include "listcelldelegate.h"

#include <QKeyEvent>
#include <QMouseEvent>

CListCtrlCl::CListCtrlCl(QWidget* parent)
    : QTableView(parent), m_model(new ReportListModel(this)), m_header(new CHeaderCtrlCl(this))
{
    setHorizontalHeader(m_header);
    setModel(m_model);
    setItemDelegate(new ListCellDelegate(this, this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the list for the next control, as a report list does; the arrow keys move
    // between rows.
    setTabKeyNavigation(false);
    setShowGrid(true);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_header->setSectionResizeMode(QHeaderView::Interactive);
    m_header->setStretchLastSection(false);
}

int CListCtrlCl::InsertColumn(int column, const QString& title, int format, int width)
{
    QChar code = u'1';
    if (format == FormatLeft)
        code = u'0';
    else if (format == FormatRight)
        code = u'2';
    m_header->appendColumn(title, code);
    const int inserted = m_model->insertColumnTitle(column, title);
    m_header->resizeSection(inserted, width);
    return inserted;
}

void CListCtrlCl::SetColumnBackground(int column, const QColor& colour)
{
    m_columnBackgrounds.append({column, colour});
    viewport()->update();
}

void CListCtrlCl::SetCellBackground(int row, int column, const QColor& colour)
{
    m_cellBackgrounds.append({row, column, colour});
    viewport()->update();
}

void CListCtrlCl::SetColumnTextColour(int column, const QColor& colour)
{
    m_columnTextColours.append({column, colour});
    viewport()->update();
}

void CListCtrlCl::SetCellTextColour(int row, int column, const QColor& colour)
{
    m_cellTextColours.append({row, column, colour});
    viewport()->update();
}

void CListCtrlCl::SetDefaultTextColour(const QColor& colour)
{
    m_defaultTextColour = colour;
    viewport()->update();
}

void CListCtrlCl::SetRowHeight(int pixels)
{
    m_rowHeight = pixels;
    if (pixels > 0) {
        verticalHeader()->setMinimumSectionSize(1);
        verticalHeader()->setDefaultSectionSize(pixels);
    }
}

void CListCtrlCl::SetCellFont(int height, int width)
{
    m_cellFontHeight = height;
    m_cellFontWidth = width;
    viewport()->update();
}

void CListCtrlCl::SetHeaderHeightFactor(double factor)
{
    m_header->setHeightFactor(factor);
    updateGeometries();
}

void CListCtrlCl::SetHeaderFont(int height, int width)
{
    m_header->setTitleFont(height, width);
}

void CListCtrlCl::SetHeaderTextColour(const QColor& colour)
{
    m_header->setTextColour(colour);
}

std::optional<QColor> CListCtrlCl::cellBackground(int row, int column) const
{
    if (auto cell = find(m_cellBackgrounds, row, column))
        return cell;
    return find(m_columnBackgrounds, column);
}

QColor CListCtrlCl::cellTextColour(int row, int column) const
{
    if (auto cell = find(m_cellTextColours, row, column))
        return *cell;
    return find(m_columnTextColours, column).value_or(m_defaultTextColour);
}

QFont CListCtrlCl::cellFont() const
{
    return CellFont::make(m_cellFontHeight, m_cellFontWidth);
}

int CListCtrlCl::selectionMark() const
{
    return currentIndex().isValid() ? currentIndex().row() : -1;
}

void CListCtrlCl::mousePressEvent(QMouseEvent* event)
{
    QTableView::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        emit rowClicked(indexAt(event->position().toPoint()).row());
}

void CListCtrlCl::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTableView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        emit rowDoubleClicked(indexAt(event->position().toPoint()).row());
}

std::optional<QColor> CListCtrlCl::find(const QList<ColumnColour>& list, int column)
{
    for (const ColumnColour& entry : list)
        if (entry.column == column)
            return entry.colour;
    return std::nullopt;
}

std::optional<QColor> CListCtrlCl::find(const QList<CellColour>& list, int row, int column)
{
    for (const CellColour& entry : list)
        if (entry.row == row && entry.column == column)
            return entry.colour;
    return std::nullopt;
}

void CListCtrlCl::keyPressEvent(QKeyEvent* event)
{
    // Ctrl+Tab moves on like Tab (the view would otherwise keep it).
    if ((event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) &&
        (event->modifiers() & Qt::ControlModifier)) {
        const bool back =
            event->key() == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier);
        if (focusNextPrevChild(!back))
            return;
    }
    QTableView::keyPressEvent(event);
}
