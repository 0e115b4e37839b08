#pragma once

#include "reportlistmodel.h"

#include <QColor>
#include <QTableView>

#include <optional>

class CHeaderCtrlCl;

// Report list that paints every cell itself: per-column and per-cell backgrounds and text
// colours, a fixed row height, a cell font of its own, and a gradient header (CHeaderCtrlCl).
// Colour lookups take the first entry added that matches; entries are never removed.
class CListCtrlCl final : public QTableView
{
    Q_OBJECT
public:
    // Column formats, as the list view's column format flags.
    enum Format
    {
        FormatLeft = 0,
        FormatRight = 1,
        FormatCentre = 2
    };

    explicit CListCtrlCl(QWidget* parent = nullptr);

    CHeaderCtrlCl* headerCtrl() const { return m_header; }
    ReportListModel* items() const { return m_model; }

    int InsertColumn(int column, const QString& title, int format, int width);
    void SetColumnBackground(int column, const QColor& colour);
    void SetCellBackground(int row, int column, const QColor& colour);
    void SetColumnTextColour(int column, const QColor& colour);
    void SetCellTextColour(int row, int column, const QColor& colour);
    void SetDefaultTextColour(const QColor& colour);
    void SetRowHeight(int pixels);
    void SetCellFont(int height, int width);
    void SetHeaderHeightFactor(double factor);
    void SetHeaderFont(int height, int width);
    void SetHeaderTextColour(const QColor& colour);

    // The background a cell is filled with when not selected (none: the list's own background),
    // and the colour its text is drawn in, selected or not.
    std::optional<QColor> cellBackground(int row, int column) const;
    QColor cellTextColour(int row, int column) const;
    QFont cellFont() const;
    int fixedRowHeight() const { return m_rowHeight; }
    // The row that last received the selection anchor, by mouse or keyboard; -1 when none.
    int selectionMark() const;

signals:
    // A press of the left button in the list, with the row under it or -1.
    void rowClicked(int row);
    void rowDoubleClicked(int row);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct ColumnColour
    {
        int column;
        QColor colour;
    };
    struct CellColour
    {
        int row;
        int column;
        QColor colour;
    };
    static std::optional<QColor> find(const QList<ColumnColour>& list, int column);
    static std::optional<QColor> find(const QList<CellColour>& list, int row, int column);

    ReportListModel* m_model;
    CHeaderCtrlCl* m_header;
    QList<ColumnColour> m_columnBackgrounds;
    QList<CellColour> m_cellBackgrounds;
    QList<ColumnColour> m_columnTextColours;
    QList<CellColour> m_cellTextColours;
    QColor m_defaultTextColour{0, 0, 0};
    int m_rowHeight = 0;
    int m_cellFontHeight = 12;
    int m_cellFontWidth = 0;
};
